/*
 * Checks registry values on their own first, then keys and values working together on a registry
 * set up for each test. What a key call does depends on the value passed in: an empty value is
 * filled by a read, a text is written, and a value or key entry carries a running enumeration with
 * its open handle. Besides results, the later tests therefore watch which kind the value has
 * afterwards and whether the handle it held has been closed. A key must exist before a default
 * text or a named entry can be written below it, which is why make comes first in several tests.
 */
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace mox::reg;
using mox::testing::ScopedRegistry;

namespace {

class RegistryKeyTest : public ::testing::Test {
protected:
    ScopedRegistry registry;

    // Creates root\path of key and closes the handle again.
    static bool make(const CRegistryKey& key)
    {
        HKEY handle = key.Create();
        // Create returns 0 on failure; closing 0 only yields an error code, so one path serves
        // both outcomes.
        regCloseKey(handle);
        return handle != 0;
    }

    // True when the handle has been closed (a closed handle names nothing).
    static bool isClosed(HKEY key) { return regCloseKey(key) == ERROR_INVALID_HANDLE; }

    static std::vector<std::string> keyNames(const CRegistryKey& key, const char* subKey)
    {
        std::vector<std::string> names;
        CRegistryValue value;
        // The first call starts the enumeration and later ones go on with it, though subKey is
        // passed each time. The call after the last name closes the key, so no clean-up is needed
        // here.
        while (key.EnumKeys(value, subKey))
            names.push_back(value.GetString());
        return names;
    }
};

} // namespace

TEST(RegistryValue, SizesItsBlockInWholeWordsWithRoomForATerminator)
{
    // Each size is the text length plus 4, rounded down to a multiple of 4: three characters and
    // the terminator fill 4 bytes, a fourth character needs 8.
    struct Case {
        const char* text;
        std::size_t size;
    } cases[] = {{"", 4}, {"ab", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {"abcdefgh", 12}};
    for (const Case& c : cases) {
        CRegistryValue value;
        ASSERT_TRUE(value.SetString(c.text));
        EXPECT_EQ(value.BufferSize(), c.size) << c.text;
        EXPECT_STREQ(value.GetString(), c.text);
        EXPECT_EQ(value.GetKind(), CRegistryValue::Text);
    }
    CRegistryValue value;
    EXPECT_EQ(value.GetKind(), CRegistryValue::Empty);
    EXPECT_EQ(value.GetString(), nullptr);
    ASSERT_TRUE(value.SetString("text"));
    // A null text still drops the old one: Clear runs before the null check, so the value ends
    // Empty with no block.
    EXPECT_FALSE(value.SetString(nullptr));
    EXPECT_EQ(value.GetKind(), CRegistryValue::Empty);
    EXPECT_EQ(value.BufferSize(), 0u);
}

TEST(RegistryValue, FindsTextWithOrWithoutCase)
{
    CRegistryValue value;
    EXPECT_EQ(value.Find("mpr", false), -1);
    ASSERT_TRUE(value.SetString("Dxf,MPR"));
    EXPECT_EQ(value.Find("mpr", false), 4);
    EXPECT_EQ(value.Find("mpr", true), -1);
    EXPECT_EQ(value.Find("MPR", true), 4);
    EXPECT_EQ(value.Find("dxf", false), 0);
    EXPECT_EQ(value.Find("", false), -1);
    EXPECT_EQ(value.Find(nullptr, false), -1);
    EXPECT_EQ(value.Find("MPRX", false), -1);
}

TEST(RegistryValue, ReadsTheNthNumber)
{
    CRegistryValue value;
    std::int32_t number = 99;
    EXPECT_FALSE(value.GetNumber(1, number));
    ASSERT_TRUE(value.SetString("10 -20 x+3"));
    // In the n = 4 row the search fails but number keeps 3, the last one read; with n = 0 or -1 it
    // is not assigned and the preset 99 remains.
    struct Case {
        int n;
        bool found;
        std::int32_t number;
    } cases[] = {{0, true, 99}, {1, true, 10}, {2, true, -20}, {3, true, 3}, {4, false, 3}, {-1, false, 99}};
    for (const Case& c : cases) {
        // Preset again in each round so that an untouched output can be told from one left by the
        // row before.
        number = 99;
        EXPECT_EQ(value.GetNumber(c.n, number), c.found) << c.n;
        EXPECT_EQ(number, c.number) << c.n;
    }
    // Beyond 32 bits the number saturates.
    ASSERT_TRUE(value.SetString("99999999999,-99999999999"));
    ASSERT_TRUE(value.GetNumber(1, number));
    EXPECT_EQ(number, INT32_MAX);
    ASSERT_TRUE(value.GetNumber(2, number));
    EXPECT_EQ(number, INT32_MIN);
}

TEST_F(RegistryKeyTest, AcceptsOnlyTheThreeRoots)
{
    CRegistryKey key("Software\\Dorvan", HKEY_CURRENT_USER);
    EXPECT_FALSE(key.SetKey("Other", HKEY_USERS));
    EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
    EXPECT_STREQ(key.GetPath(), "Software\\Dorvan");
    EXPECT_TRUE(key.SetKey("Other", HKEY_LOCAL_MACHINE));
    EXPECT_EQ(key.GetRoot(), HKEY_LOCAL_MACHINE);

    // A key built with a refused root has root 0, and creating, probing and writing through it all
    // fail instead of reaching some default hive.
    CRegistryKey unset("Software", HKEY_USERS);
    EXPECT_EQ(unset.GetRoot(), 0u);
    EXPECT_EQ(unset.Create(), 0u);
    EXPECT_FALSE(unset.Exists());
    CRegistryValue text;
    ASSERT_TRUE(text.SetString("x"));
    EXPECT_FALSE(unset.ReadOrWriteDefault(text));
}

TEST_F(RegistryKeyTest, ReadsAndWritesDefaultValues)
{
    CRegistryKey key("Software\\Dorvan\\Mox", HKEY_CURRENT_USER);
    CRegistryValue value;
    EXPECT_FALSE(key.ReadOrWriteDefault(value, "Settings")); // missing key
    EXPECT_EQ(value.GetKind(), CRegistryValue::Empty);

    // Writing below a sub-key needs the key's own path; writing the key itself makes it.
    ASSERT_TRUE(value.SetString("10 20 300 400"));
    // A value holding text turns the same call into a write, and it keeps its text, so one value
    // serves all three attempts.
    EXPECT_FALSE(key.ReadOrWriteDefault(value, "FMAIN"));
    EXPECT_FALSE(key.Exists());
    EXPECT_TRUE(key.ReadOrWriteDefault(value));
    EXPECT_TRUE(key.ReadOrWriteDefault(value, "FMAIN"));
    EXPECT_TRUE(key.Exists("fmain"));

    CRegistryValue read;
    ASSERT_TRUE(key.ReadOrWriteDefault(read, "FMAIN"));
    EXPECT_STREQ(read.GetString(), "10 20 300 400");
    std::int32_t width = 0;
    EXPECT_TRUE(read.GetNumber(3, width));
    EXPECT_EQ(width, 300);

    // A key with named values but no default value reads as empty text.
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Named", "Long name", "a rather long text"));
    CRegistryValue empty;
    // The block is sized for the longest data in the key, not for the empty default text read
    // here: 18 + 4 rounded down to a multiple of 4 is 20.
    ASSERT_TRUE(key.ReadOrWriteDefault(empty, "Named"));
    EXPECT_EQ(empty.GetKind(), CRegistryValue::Text);
    EXPECT_STREQ(empty.GetString(), "");
    EXPECT_EQ(empty.BufferSize(), 20u); // sized from the longest data (18) + 1

    // A value of another kind is not written.
    CRegistryValue entry;
    ASSERT_TRUE(entry.SetNamedString("n", "t"));
    EXPECT_FALSE(key.ReadOrWriteDefault(entry, "Other"));
}

TEST_F(RegistryKeyTest, FindsAComponentServerPathThroughTheClassRegistry)
{
    // The lookup has two steps: the component's name leads to a class id in its CLSID sub-key, and
    // that id leads to the module path below the CLSID key of the root.
    ASSERT_TRUE(regSetString(HKEY_CLASSES_ROOT, "Quorin.Figura60\\CLSID", "", "{0A1B}"));
    ASSERT_TRUE(regSetString(HKEY_CLASSES_ROOT, "CLSID\\{0A1B}\\InprocServer32", "", "/opt/quorin/Figura60.so"));
    CRegistryKey progId("Quorin.Figura60", HKEY_CLASSES_ROOT);
    ASSERT_TRUE(progId.Exists(nullptr));
    CRegistryValue clsid;
    ASSERT_TRUE(progId.ReadOrWriteDefault(clsid, "CLSID"));
    ASSERT_STREQ(clsid.GetString(), "{0A1B}");

    CRegistryKey classes("CLSID", HKEY_CLASSES_ROOT);
    // Opens one name below the other, starting at the CLSID key, and returns the handle of the
    // last; a null name ends the list.
    HKEY server = classes.OpenPath(KEY_READ, clsid.GetString(), "InprocServer32", nullptr);
    ASSERT_NE(server, 0u);
    CRegistryValue path;
    // ReadDefaultValue closes the handle it is given; isClosed confirms this below by a second
    // close that has to fail.
    ASSERT_TRUE(CRegistryKey::ReadDefaultValue(path, server));
    EXPECT_STREQ(path.GetString(), "/opt/quorin/Figura60.so");
    EXPECT_TRUE(isClosed(server));

    // A missing step fails and leaves nothing open.
    EXPECT_EQ(classes.OpenPath(KEY_READ, "{0A1B}", "LocalServer32"), 0u);
    EXPECT_EQ(classes.OpenPath(KEY_READ, "{FFFF}", "InprocServer32"), 0u);
    CRegistryKey other("Quorin.Missing", HKEY_CLASSES_ROOT);
    CRegistryValue none;
    EXPECT_FALSE(other.ReadOrWriteDefault(none, "CLSID"));
    EXPECT_FALSE(CRegistryKey::ReadDefaultValue(none, 0));
}

TEST_F(RegistryKeyTest, EnumeratesSubKeysAndValues)
{
    CRegistryKey key("Software\\Dorvan\\Mox", HKEY_CURRENT_USER);
    ASSERT_TRUE(make(key));
    for (const char* name : {"Context\\Beta", "Context\\alpha", "Context\\A much longer name"})
        ASSERT_TRUE(key.CreateKey(name));
    // Creation order, not alphabetical. The longest name comes last, so the name area must have
    // been sized for it from the start.
    EXPECT_EQ(keyNames(key, "Context"), (std::vector<std::string>{"Beta", "alpha", "A much longer name"}));

    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context", "Mpr", "/data/mpr"));
    ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context", "Launch", 1));
    CRegistryValue value;
    ASSERT_TRUE(key.EnumValues(value, "Context"));
    const char* name = nullptr;
    const unsigned char* data = nullptr;
    DWORD type = 0;
    ASSERT_TRUE(value.GetValueEntry(name, data, type));
    EXPECT_STREQ(name, "Mpr");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(value.GetString(), "/data/mpr");
    ASSERT_TRUE(key.EnumValues(value));
    ASSERT_TRUE(value.GetValueEntry(name, data, type));
    EXPECT_STREQ(name, "Launch");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value.GetString(), nullptr);
    DWORD launch = 0;
    // The data starts longest name + 1 bytes into the block, which need not be a multiple of 4, so
    // the number is copied out rather than read through a cast pointer.
    std::memcpy(&launch, data, 4);
    EXPECT_EQ(launch, 1u);

    // From the value entry to the sub-keys of the same, still open, key.
    HKEY held = value.GetEnumKey();
    // Changing the kind restarts on the handle already held: InitEnum sees the same key and clears
    // without closing it.
    ASSERT_TRUE(key.EnumKeys(value));
    EXPECT_EQ(value.GetEnumKey(), held);
    const char* keyName = nullptr;
    ASSERT_TRUE(value.GetKeyName(keyName));
    EXPECT_STREQ(keyName, "Beta");
    // Stopping early closes the key.
    value.Reset();
    EXPECT_TRUE(isClosed(held));

    // Running to the end closes the key and empties the value.
    ASSERT_TRUE(key.EnumKeys(value, "Context"));
    // Taken before the loop, since the value forgets its handle when the enumeration ends.
    held = value.GetEnumKey();
    while (key.EnumKeys(value)) {}
    EXPECT_EQ(value.GetKind(), CRegistryValue::Empty);
    EXPECT_TRUE(isClosed(held));
}

TEST_F(RegistryKeyTest, EnumerationEdgeCases)
{
    CRegistryKey key("Software\\Leaf", HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(make(key));
    CRegistryValue value;
    EXPECT_FALSE(key.EnumKeys(value)); // an empty value needs a sub-key name
    EXPECT_FALSE(key.EnumKeys(value, "")); // the key itself has no sub-keys
    EXPECT_EQ(value.GetKind(), CRegistryValue::Empty);
    EXPECT_EQ(value.GetEnumKey(), 0u);
    EXPECT_FALSE(key.EnumValues(value, ""));
    EXPECT_FALSE(key.EnumKeys(value, "Missing"));
    EXPECT_EQ(value.GetKind(), CRegistryValue::Empty);

    // A named entry has no key to enumerate.
    ASSERT_TRUE(value.SetNamedString("n", "t"));
    EXPECT_FALSE(key.EnumKeys(value));
    EXPECT_FALSE(CRegistryKey::EnumNext(value));
    CRegistryValue text;
    ASSERT_TRUE(text.SetString("x"));
    EXPECT_FALSE(CRegistryKey::EnumNext(text));
    EXPECT_STREQ(text.GetString(), "x");
}

TEST_F(RegistryKeyTest, WritesNamedEntries)
{
    CRegistryKey key("Software\\Dorvan\\Mox\\Context", HKEY_CURRENT_USER);
    CRegistryValue entry;
    ASSERT_TRUE(entry.SetNamedString("Mpr", "/data/mpr"));
    EXPECT_EQ(entry.GetEnumKey(), 0u);
    EXPECT_STREQ(entry.GetString(), "/data/mpr");
    EXPECT_FALSE(key.WriteValue(entry, "Default")); // the context key itself is missing
    ASSERT_TRUE(make(key));
    // A successful write leaves the handle of the written key in the entry, which then owns it
    // until Clear(true) below closes it.
    ASSERT_TRUE(key.WriteValue(entry, "Default"));
    HKEY held = entry.GetEnumKey();
    EXPECT_NE(held, 0u);

    std::string text;
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context\\Default", "mpr", text));
    EXPECT_EQ(text, "/data/mpr");
    entry.Clear(true);
    EXPECT_TRUE(isClosed(held));

    // A plain text is no entry: nothing is written.
    CRegistryValue plain;
    ASSERT_TRUE(plain.SetString("x"));
    EXPECT_FALSE(key.WriteValue(plain, "Plain"));
    EXPECT_FALSE(key.Exists("Plain"));

    // An entry of a read-only enumeration cannot write through its key.
    CRegistryValue enumerated;
    ASSERT_TRUE(key.EnumValues(enumerated, "Default"));
    EXPECT_FALSE(key.WriteValue(enumerated, nullptr));
}

TEST_F(RegistryKeyTest, DeletesWholeTrees)
{
    CRegistryKey key("Software\\Dorvan\\Mox\\Context", HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(make(key));
    // Creating the deepest names makes the levels above them too, so Shop\A has sub-keys of its
    // own and the delete has to go down more than one level.
    for (const char* name : {"Shop\\A\\1", "Shop\\A\\2", "Shop\\B", "Office\\X"})
        ASSERT_TRUE(key.CreateKey(name));
    ASSERT_TRUE(regSetString(HKEY_LOCAL_MACHINE, "Software\\Dorvan\\Mox\\Context\\Shop\\A", "v", "x"));

    EXPECT_TRUE(key.DeleteKey("shop"));
    EXPECT_FALSE(key.Exists("Shop"));
    EXPECT_TRUE(key.Exists("Office\\X"));
    EXPECT_FALSE(key.DeleteKey("Shop"));
    // A missing last name deletes nothing, not even Office; with X, which exists, just X goes and
    // Office stays.
    EXPECT_FALSE(key.DeletePath("Office", "Missing"));
    EXPECT_TRUE(key.DeletePath("Office", "X"));
    EXPECT_TRUE(key.Exists("Office"));

    // None: the key itself.
    EXPECT_TRUE(key.DeleteKey(nullptr));
    EXPECT_FALSE(key.Exists());
    CRegistryKey mox("Software\\Dorvan\\Mox", HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(mox.Exists());
    CRegistryKey root("", HKEY_LOCAL_MACHINE);
    // An empty path names the root of the hive, which DeleteKey refuses.
    EXPECT_FALSE(root.DeleteKey(nullptr));
}

TEST_F(RegistryKeyTest, CreatePathNeedsTheKeyAndMakesEachName)
{
    CRegistryKey key("Software\\Quorin", HKEY_CURRENT_USER);
    // CreatePath makes the names it is given but not the key it starts from, hence 0 until make
    // has run.
    EXPECT_EQ(key.CreatePath("A", "B"), 0u);
    EXPECT_FALSE(key.CreateKey("A"));
    ASSERT_TRUE(make(key));
    // The null ends the list, so the fourth name is dropped. The handle returned belongs to B, the
    // last name made, and the caller closes it.
    HKEY last = key.CreatePath("A", "B", nullptr, "ignored");
    ASSERT_NE(last, 0u);
    regCloseKey(last);
    EXPECT_TRUE(key.Exists("A\\B"));
    EXPECT_FALSE(key.Exists("A\\B\\ignored"));
    HKEY opened = key.OpenPath(KEY_READ, "a", "b");
    ASSERT_NE(opened, 0u);
    regCloseKey(opened);
}
