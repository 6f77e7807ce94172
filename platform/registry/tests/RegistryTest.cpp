/*
 * Drives the registry functions against real hive files in a directory of the test's own. A test
 * either writes through the functions and then inspects the file, or writes the file by hand and
 * then reads through the functions, so both directions of the text form are covered. The directory
 * comes from the environment and is looked up again at each call; tests that point it elsewhere
 * must set it back before they end. The second half covers files that must be refused, by owner,
 * mode, link or content, and several processes writing one hive, where children report only
 * through their exit codes.
 */
#include "platform/registry/Registry.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/SharedFolderTrace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <vector>

using namespace mox::reg;
using mox::testing::ScopedRegistry;
using mox::testing::ScopedTempDir;
using namespace std::string_view_literals;

namespace {

using mox::testing::readFile;

// Binary mode keeps line ends and zero bytes as given. The stream is a temporary, so the file is
// complete and closed when the statement ends. An existing file is emptied and refilled in place,
// keeping its inode and mode.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// size goes in as the room in name and comes back as the length without the terminator. A failure
// gives an empty string; rc, when passed, tells which error it was.
std::string enumKeyName(HKEY key, DWORD index, LONG* rc = nullptr)
{
    char name[256];
    DWORD size = sizeof name;
    LONG r = regEnumKey(key, index, name, &size);
    if (rc)
        *rc = r;
    return r == ERROR_SUCCESS ? std::string(name, size) : std::string();
}

class RegistryTest : public ::testing::Test {
protected:
    ScopedRegistry registry;

    // Uses EXPECT because ASSERT needs a function that returns void, so a test goes on after a
    // failed create. The caller closes the key.
    HKEY create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = 0;
        EXPECT_EQ(regCreateKey(root, path, access, &key), ERROR_SUCCESS) << path;
        return key;
    }
    std::filesystem::path hive(const char* name) const { return registry.path() / (std::string(name) + ".reg"); }
};

} // namespace

TEST_F(RegistryTest, WritesTheRegeditFormAndReadsItBack)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Quorin");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "", "default"));
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "Path", "C:\\a \"b\"\r\nc"));
    ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, "Software\\Quorin", "N", 42));
    EXPECT_EQ(regCloseKey(key), ERROR_SUCCESS);

    // The parent Software gets a section of its own although nothing was set in it. @ stands for
    // the default value, backslashes, quotes and line breaks are escaped, and 42 is written as
    // eight hex digits, 0000002a.
    EXPECT_EQ(readFile(hive("HKEY_CURRENT_USER")), "Windows Registry Editor Version 5.00\n"
                                                   "\n[HKEY_CURRENT_USER\\Software]\n"
                                                   "\n[HKEY_CURRENT_USER\\Software\\Quorin]\n"
                                                   "@=\"default\"\n"
                                                   "\"Path\"=\"C:\\\\a \\\"b\\\"\\r\\nc\"\n"
                                                   "\"N\"=dword:0000002a\n");
    EXPECT_FALSE(std::filesystem::exists(hive("HKEY_LOCAL_MACHINE")));

    std::string text;
    DWORD number = 0;
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "Path", text));
    EXPECT_EQ(text, "C:\\a \"b\"\r\nc");
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "", text));
    EXPECT_EQ(text, "default");
    ASSERT_TRUE(regGetDword(HKEY_CURRENT_USER, "Software\\Quorin", "N", number));
    EXPECT_EQ(number, 42u);
    // Wrong type or other hive: not found.
    EXPECT_FALSE(regGetDword(HKEY_CURRENT_USER, "Software\\Quorin", "Path", number));
    EXPECT_FALSE(regGetString(HKEY_LOCAL_MACHINE, "Software\\Quorin", "Path", text));
}

TEST_F(RegistryTest, ReadsHandWrittenFiles)
{
    // What an editor may leave behind: a byte order mark, CR LF line ends, a comment line, blanks
    // around the equals sign, a sub-key listed before its parent, and a section name in other
    // case. None of it may change what is read.
    writeFile(hive("HKEY_CLASSES_ROOT"), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                                         "; a comment\r\n"
                                         "\r\n"
                                         "[HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32]\r\n"
                                         "@=\"/opt/a.so\"\r\n"
                                         "\"ThreadingModel\" = \"Apartment\"\r\n"
                                         "[hkey_classes_root\\clsid\\{1}]\r\n"
                                         "@=\"first\"\r\n"
                                         "@=\"second\"\r\n"
                                         "\"Big\"=dword:FFFFFFFF\r\n"
                                         "\"Lines\"=\"a\\r\\nb\\rc\"\r\n");
    std::string text;
    ASSERT_TRUE(regGetString(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32", "", text)) << regLastErrorText();
    EXPECT_EQ(text, "/opt/a.so");
    ASSERT_TRUE(regGetString(HKEY_CLASSES_ROOT, "clsid\\{1}\\inprocserver32", "threadingmodel", text));
    EXPECT_EQ(text, "Apartment");
    ASSERT_TRUE(regGetString(HKEY_CLASSES_ROOT, "CLSID\\{1}", "", text));
    // The default value is set twice in that section, and the later line wins.
    EXPECT_EQ(text, "second");
    DWORD number = 0;
    ASSERT_TRUE(regGetDword(HKEY_CLASSES_ROOT, "CLSID\\{1}", "big", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    // The escapes of a line break inside a text.
    ASSERT_TRUE(regGetString(HKEY_CLASSES_ROOT, "CLSID\\{1}", "Lines", text));
    EXPECT_EQ(text, "a\r\nb\rc");
}

// Many siblings under one parent and many values in one key: a section met
// again in other case, and a value name given twice, still land on the one
// key and value they name.
TEST_F(RegistryTest, ReadsAHiveOfManySiblingKeysAndValues)
{
    // At this size a linear search through the siblings for each section would add up to about 200
    // million name comparisons.
    const int n = 20000;
    std::string text = "Windows Registry Editor Version 5.00\n";
    for (int i = 0; i < n; ++i)
        text +=
            "[HKEY_CURRENT_USER\\Software\\Many\\Key" + std::to_string(i) + "]\n\"V\"=\"" + std::to_string(i) + "\"\n";
    // Extra is the one new name in this section: KEY7 is Key7 again, and v replaces the data of
    // its V. The number of sub-keys therefore stays n.
    text += "[HKEY_CURRENT_USER\\SOFTWARE\\many\\KEY7]\n\"v\"=\"again\"\n\"Extra\"=dword:00000007\n";
    text += "[HKEY_CURRENT_USER\\Software\\Values]\n";
    for (int i = 0; i < n; ++i)
        text += "\"N" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    text += "\"n5\"=\"last\"\n";
    writeFile(hive("HKEY_CURRENT_USER"), text);

    std::string value;
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Many\\Key19999", "V", value)) << regLastErrorText();
    EXPECT_EQ(value, "19999");
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Many\\Key7", "V", value));
    EXPECT_EQ(value, "again");
    DWORD number = 0;
    ASSERT_TRUE(regGetDword(HKEY_CURRENT_USER, "Software\\Many\\Key7", "extra", number));
    EXPECT_EQ(number, 7u);
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Values", "N5", value));
    EXPECT_EQ(value, "last");
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Values", "N12345", value));
    EXPECT_EQ(value, "12345");

    HKEY many = 0, values = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\Many", KEY_READ, &many), ERROR_SUCCESS);
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\Values", KEY_READ, &values), ERROR_SUCCESS);
    DWORD subKeys = 0, valueCount = 0;
    ASSERT_EQ(regQueryInfoKey(many, &subKeys, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, DWORD(n));
    ASSERT_EQ(regQueryInfoKey(values, nullptr, nullptr, &valueCount, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(valueCount, DWORD(n));
    EXPECT_EQ(enumKeyName(many, 7), "Key7"); // keeps the case and place it was created with
    regCloseKey(many);
    regCloseKey(values);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirCase)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\MixedCase");
    bool created = true;
    HKEY again = 0;
    // created is preset to true, so the false below must come from the call, which opened the
    // existing key.
    ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase", KEY_READ, &again, &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "software\\MIXEDCASE", "ValueName", "1"));
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\MixedCase", "VALUENAME", "2"));

    HKEY software = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "software", KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_EQ(enumKeyName(software, 0), "MixedCase");
    char name[32];
    DWORD nameSize = sizeof name;
    unsigned char data[8];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(regEnumValue(again, 0, name, &nameSize, &type, data, &dataSize), ERROR_SUCCESS);
    // The second write changed the data but kept the spelling of the first one.
    EXPECT_STREQ(name, "ValueName");
    EXPECT_STREQ(reinterpret_cast<char*>(data), "2");
    DWORD values = 0;
    ASSERT_EQ(regQueryInfoKey(again, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
    for (HKEY k : {key, again, software})
        regCloseKey(k);
}

TEST_F(RegistryTest, EnumeratesInCreationOrder)
{
    HKEY key = create(HKEY_LOCAL_MACHINE, "Order");
    // Neither sorted nor reverse sorted, so an enumeration that sorts either way would be noticed.
    const char* names[] = {"zeta", "Alpha", "mid", "beta"};
    for (const char* name : names) {
        HKEY sub = create(key, name);
        regCloseKey(sub);
        ASSERT_EQ(regSetValue(key, name, REG_SZ, reinterpret_cast<const unsigned char*>(name), DWORD(strlen(name) + 1)),
                  ERROR_SUCCESS);
    }
    for (DWORD i = 0; i < 4; ++i) {
        EXPECT_EQ(enumKeyName(key, i), names[i]);
        char name[16];
        DWORD size = sizeof name;
        ASSERT_EQ(regEnumValue(key, i, name, &size, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_STREQ(name, names[i]);
    }
    LONG rc = 0;
    // Indexes 0 to 3 are taken, so 4 is the first one past the end. The error code, not the empty
    // string, shows that the enumeration is over.
    enumKeyName(key, 4, &rc);
    EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
    regCloseKey(key);
}

TEST_F(RegistryTest, ReportsSizesAndShortBuffers)
{
    HKEY key = create(HKEY_CURRENT_USER, "Sizes\\LongerName");
    regCloseKey(key);
    key = create(HKEY_CURRENT_USER, "Sizes");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Sizes", "Text", "hello"));
    ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, "Sizes", "A", 7));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    // The lengths reported here leave out terminators: 10 for LongerName, 4 for Text and 5 for
    // hello, which is longer than the 4 bytes of the number. A buffer made from them needs one
    // byte more, as CRegistryValue::Allocate provides.
    ASSERT_EQ(regQueryInfoKey(key, &subKeys, &maxSubKey, &values, &maxName, &maxData), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(maxSubKey, 10u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 4u);
    EXPECT_EQ(maxData, 5u);

    DWORD type = 0, size = 0;
    // With no data buffer the call just reports the size, here 6 because a query counts the
    // terminator.
    ASSERT_EQ(regQueryValue(key, "text", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    unsigned char small[3];
    size = sizeof small;
    // A buffer that is too small is an error, yet size still reports the 6 bytes needed, so a
    // caller can allocate and ask again.
    EXPECT_EQ(regQueryValue(key, "Text", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    unsigned char number[4];
    size = sizeof number;
    ASSERT_EQ(regQueryValue(key, "A", &type, number, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    DWORD n = 0;
    std::memcpy(&n, number, 4);
    EXPECT_EQ(n, 7u);

    char name[4];
    size = sizeof name;
    EXPECT_EQ(regEnumKey(key, 0, name, &size), ERROR_MORE_DATA);
    // Names follow the same rule: 11 is LongerName with its terminator, while a successful call
    // returns the length without it.
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(regQueryValue(key, "Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regQueryValue(key, "Text", &type, small, nullptr), ERROR_INVALID_PARAMETER);
    regCloseKey(key);
}

TEST_F(RegistryTest, RefusesBadHandlesAndMissingAccess)
{
    HKEY closed = create(HKEY_CURRENT_USER, "Closed");
    ASSERT_EQ(regCloseKey(closed), ERROR_SUCCESS);
    HKEY out = 0;
    // Zero, a handle already closed and values that name neither an open key nor a supported root
    // all have to give the same answer in each call below.
    for (HKEY bad : {HKEY(0), closed, HKEY(12345678), HKEY_USERS, HKEY(0x80000004u)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(regOpenKey(bad, "x", KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(regCreateKey(bad, "x", KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(regQueryValue(bad, "", nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(regSetValue(bad, "", REG_SZ, reinterpret_cast<const unsigned char*>(""), 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(regDeleteKey(bad, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(regCloseKey(bad), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(regSetString(HKEY_USERS, "Software", "x", "y"));
    EXPECT_EQ(regCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS); // roots are never closed

    // Rights belong to the handle, not to the key: reader and writer are open on the same key,
    // reader cannot change it, and writer, opened without read access, cannot query the value it
    // has just set.
    HKEY reader = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Closed", KEY_READ, &reader), ERROR_SUCCESS);
    const auto* text = reinterpret_cast<const unsigned char*>("v");
    EXPECT_EQ(regSetValue(reader, "v", REG_SZ, text, 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(regCreateKey(reader, "Sub", KEY_READ, &out), ERROR_ACCESS_DENIED);
    EXPECT_EQ(regDeleteKey(reader, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(regDeleteValue(reader, "v"), ERROR_ACCESS_DENIED);
    HKEY writer = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Closed", KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(regSetValue(writer, "v", REG_SZ, text, 2), ERROR_SUCCESS);
    EXPECT_EQ(regQueryValue(writer, "v", nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(regQueryValue(reader, "v", nullptr, nullptr, nullptr), ERROR_SUCCESS);
    regCloseKey(reader);
    regCloseKey(writer);
}

TEST_F(RegistryTest, RejectsBadArguments)
{
    HKEY key = create(HKEY_CURRENT_USER, "Args");
    const unsigned char four[4] = {1, 2, 3, 4};
    EXPECT_EQ(regSetValue(key, "bin", 3, four, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(regSetValue(key, "short", REG_DWORD, four, 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(regSetValue(key, "null", REG_SZ, nullptr, 5), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(regOpenKey(key, "", KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    HKEY out = 0;
    // A key name is written inside a one-line section header, where a line break would split it.
    EXPECT_EQ(regCreateKey(key, "line\nbreak", KEY_READ, &out), ERROR_INVALID_PARAMETER);
    // These 600 nested names go beyond the depth the registry accepts. DeepHive meets a depth
    // limit from the other side, when a file is read.
    std::string tooDeep;
    for (int i = 0; i < 600; ++i)
        tooDeep += "k\\";
    EXPECT_EQ(regCreateKey(key, tooDeep.c_str(), KEY_READ, &out), ERROR_INVALID_PARAMETER);
    // A terminator inside the data ends the text.
    const unsigned char inner[] = {'a', 'b', 0, 'c', 0};
    ASSERT_EQ(regSetValue(key, "t", REG_SZ, inner, sizeof inner), ERROR_SUCCESS);
    std::string text;
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Args", "t", text));
    EXPECT_EQ(text, "ab");
    regCloseKey(key);
}

TEST_F(RegistryTest, DeletesKeysValuesAndTrees)
{
    HKEY key = create(HKEY_CURRENT_USER, "Del\\A\\B");
    HKEY a = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Del\\A", KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Del\\A", "v", "x"));
    EXPECT_EQ(regDeleteValue(a, "V"), ERROR_SUCCESS);
    EXPECT_EQ(regDeleteValue(a, "V"), ERROR_FILE_NOT_FOUND);
    // regDeleteKey removes a single key and refuses one with sub-keys; regDeleteTree further down
    // takes the whole branch.
    EXPECT_EQ(regDeleteKey(HKEY_CURRENT_USER, "Del\\A"), ERROR_ACCESS_DENIED); // still has B
    EXPECT_EQ(regDeleteKey(a, "b"), ERROR_SUCCESS);
    EXPECT_EQ(regDeleteKey(a, "b"), ERROR_FILE_NOT_FOUND);
    // The handle of the deleted key answers "not found", as does a new create below it.
    EXPECT_EQ(regQueryValue(key, "", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    HKEY out = 0;
    EXPECT_EQ(regCreateKey(key, "C", KEY_ALL_ACCESS, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regCloseKey(key), ERROR_SUCCESS);

    key = create(HKEY_CURRENT_USER, "Del\\A\\B\\C");
    EXPECT_FALSE(regDeleteTree(HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(regDeleteTree(HKEY_CURRENT_USER, "Del\\Missing"));
    EXPECT_TRUE(regDeleteTree(HKEY_CURRENT_USER, "DEL\\a"));
    EXPECT_EQ(regQueryValue(a, "", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regQueryValue(key, "", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Del\\A", KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Del", KEY_READ, &out), ERROR_SUCCESS);
    // A null sub-key means the key of the handle itself, here a root, and a root cannot be
    // deleted.
    EXPECT_EQ(regDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
    for (HKEY k : {key, a, out})
        regCloseKey(k);
}

TEST_F(RegistryTest, SeesChangesMadeBehindItsBack)
{
    ASSERT_TRUE(regSetString(HKEY_LOCAL_MACHINE, "Software\\Quorin", "v", "old"));
    HKEY key = 0;
    ASSERT_EQ(regOpenKey(HKEY_LOCAL_MACHINE, "Software\\Quorin", KEY_READ, &key), ERROR_SUCCESS);
    // The file is rewritten while key is open, and without the version line, which a hive may
    // lack.
    writeFile(hive("HKEY_LOCAL_MACHINE"), "[HKEY_LOCAL_MACHINE\\Software\\Quorin]\n\"v\"=\"new\"\n");
    char data[8];
    DWORD size = sizeof data;
    // The open handle has to find its key in the file as it is now, not answer from the state at
    // the time it was opened.
    ASSERT_EQ(regQueryValue(key, "v", nullptr, reinterpret_cast<unsigned char*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, "new");
    // Removed by someone else: the open handle fails cleanly.
    writeFile(hive("HKEY_LOCAL_MACHINE"), "");
    EXPECT_EQ(regQueryValue(key, "v", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    regCloseKey(key);
}

// A reader keeps the last parsed hive; every change of the file's text, made
// in place with the same size or left damaged, still reaches the next read.
TEST_F(RegistryTest, EveryChangeOfTheTextReachesTheNextRead)
{
    // why is printed when a step fails; found and value tell what the next read must return, with
    // value null when nothing may be found.
    struct Step {
        const char* why;
        std::string text;
        bool found;
        const char* value;
    };
    const std::string head = "[HKEY_CURRENT_USER\\Software\\Quorin]\n";
    // Order matters: each step runs against what the one before left behind. The damaged text
    // comes right after a good one, so answering from the kept hive would show as a wrong bbb, and
    // the mended text equals the kept one.
    const Step steps[] = {
        {"first read", head + "\"v\"=\"aaa\"\n", true, "aaa"},
        {"same text again", head + "\"v\"=\"aaa\"\n", true, "aaa"},
        {"same size, other text", head + "\"v\"=\"bbb\"\n", true, "bbb"},
        {"damaged: never the kept hive", head + "\"v\"=\"bbb\n", false, nullptr},
        {"mended to the kept text", head + "\"v\"=\"bbb\"\n", true, "bbb"},
        {"key gone", "[HKEY_CURRENT_USER\\Software]\n", false, nullptr},
        {"empty file", "", false, nullptr},
    };
    const auto file = hive("HKEY_CURRENT_USER");
    for (const Step& step : steps) {
        // Written in place (same inode), as an editor might.
        std::ofstream(file, std::ios::binary) << step.text;
        std::string text;
        EXPECT_EQ(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text), step.found) << step.why;
        if (step.value) {
            EXPECT_EQ(text, step.value) << step.why;
        }
        HKEY key = 0;
        // Opening must agree with reading: both fail for a damaged file and for a key that is
        // gone.
        EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\Quorin", KEY_READ, &key) == ERROR_SUCCESS, step.found)
            << step.why;
        if (key)
            regCloseKey(key);
    }
}

// A hive whose file has rested: a change in place of the same size, a
// replacement of the same size and a mode that lets others write it all
// reach the next read.
TEST_F(RegistryTest, ARestedHiveStillShowsEveryChange)
{
    const std::string head = "[HKEY_CURRENT_USER\\Software\\Quorin]\n";
    const auto file = hive("HKEY_CURRENT_USER");
    // Content and mode are both set before the wait, since chmod also moves the file's change
    // time.
    writeFile(file, head + "\"v\"=\"aaa\"\n");
    ::chmod(file.c_str(), 0644);
    // Older than the file system clock's coarsest tick by a margin.
    ::sleep(3);
    std::string text;
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text));
    EXPECT_EQ(text, "aaa");
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text));
    EXPECT_EQ(text, "aaa");

    // Opening with in and out neither truncates nor replaces the file; the new text has the same
    // length, so neither size nor inode gives the change away.
    std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << head + "\"v\"=\"bbb\"\n";
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text));
    EXPECT_EQ(text, "bbb") << "rewritten in place";

    const auto other = file.parent_path() / "other.reg";
    writeFile(other, head + "\"v\"=\"ccc\"\n");
    std::filesystem::rename(other, file);
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text));
    EXPECT_EQ(text, "ccc") << "replaced";

    ::chmod(file.c_str(), 0666);
    // Only the mode has changed here, so the check of who may write has to take effect even when
    // the text is already known.
    EXPECT_FALSE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text)) << "writable by others";
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text));
}

// Setting a value to what it holds leaves the hive file as it is; another
// value is written.
TEST_F(RegistryTest, SettingTheSameValueLeavesTheFile)
{
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", "same"));
    ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, "Software\\Quorin", "n", 7));
    const auto file = hive("HKEY_CURRENT_USER");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", "same"));
    EXPECT_TRUE(regSetDword(HKEY_CURRENT_USER, "Software\\Quorin", "n", 7));
    EXPECT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "V", "same")) << "names compare without case";
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The call with V must not have brought its own spelling into the file.
    EXPECT_EQ(readFile(file).find("\"V\""), std::string::npos);

    // Nor does it wait for the hive's lock, which another writer may hold.
    {
        const std::string lockFile = file.string() + ".lock";
        // A flock belongs to the open file, not to the process, so a second open of the lock file
        // by the setter would wait even within this one process.
        const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        auto same = std::async(std::launch::async,
                               [] { return regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", "same"); });
        // The wait is bounded so that a blocked setter fails the test instead of hanging it. The
        // lock has to be released before same.get(), which would otherwise wait for ever on such a
        // setter.
        const bool answered = same.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        ::close(held); // lets a setter that waits go on
        EXPECT_TRUE(answered) << "the same value waited for the hive's lock";
        EXPECT_TRUE(same.get());
    }

    EXPECT_TRUE(regSetDword(HKEY_CURRENT_USER, "Software\\Quorin", "n", 8));
    EXPECT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", "1"));
    DWORD n = 0;
    std::string text;
    EXPECT_TRUE(regGetDword(HKEY_CURRENT_USER, "Software\\Quorin", "n", n));
    EXPECT_EQ(n, 8u);
    // The same text as a number is another value.
    EXPECT_FALSE(regGetDword(HKEY_CURRENT_USER, "Software\\Quorin", "v", n));
    EXPECT_TRUE(regGetString(HKEY_CURRENT_USER, "Software\\Quorin", "v", text));
    EXPECT_EQ(text, "1");
}

TEST_F(RegistryTest, FollowsTheDirectorySettingAtEveryCall)
{
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "K", "v", "outer"));
    {
        // While inner lives, the setting points to its directory; when it goes out of scope the
        // outer one is back, although the setting was changed once more in between.
        ScopedRegistry inner;
        EXPECT_EQ(registryDirectory(), inner.str());
        std::string text;
        EXPECT_FALSE(regGetString(HKEY_CURRENT_USER, "K", "v", text));
        // A directory that does not exist yet is made by the first write.
        setenv("QUORIN_REGISTRY", (inner.path() / "a" / "b").c_str(), 1);
        ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "K", "v", "nested"));
        EXPECT_TRUE(std::filesystem::exists(inner.path() / "a" / "b" / "HKEY_CURRENT_USER.reg"));
    }
    EXPECT_EQ(registryDirectory(), registry.str());
    std::string text;
    ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, "K", "v", text));
    EXPECT_EQ(text, "outer");

    // Without QUORIN_REGISTRY: the XDG configuration directory.
    ScopedTempDir config;
    // The setting must be present here, because std::string cannot be built from null.
    // XDG_CONFIG_HOME may be missing; it is then stored as empty, and an empty one is restored as
    // unset.
    std::string saved = std::getenv("QUORIN_REGISTRY");
    std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    unsetenv("QUORIN_REGISTRY");
    setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    EXPECT_EQ(registryDirectory(), config.str() + "/quorin/registry");
    setenv("QUORIN_REGISTRY", saved.c_str(), 1);
    if (savedXdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

TEST_F(RegistryTest, ReportsAWriteThatFails)
{
    // The registry directory lies below a plain file, so nothing can be made there.
    writeFile(registry.path() / "file", "x");
    setenv("QUORIN_REGISTRY", (registry.path() / "file" / "registry").c_str(), 1);
    EXPECT_FALSE(regSetString(HKEY_CURRENT_USER, "K", "v", "x"));
    HKEY key = 0;
    EXPECT_EQ(regCreateKey(HKEY_CURRENT_USER, "K", KEY_ALL_ACCESS, &key), ERROR_CANTWRITE);
    // The message names the directory and what went wrong with it, while the return code just says
    // that writing failed.
    EXPECT_NE(regLastErrorText().find("file/registry: cannot be created"), std::string::npos) << regLastErrorText();
    setenv("QUORIN_REGISTRY", registry.str().c_str(), 1);
}

// ---------------------------------------------------------------- hives another user could change

// Whoever can write a hive chooses the modules this user's programs load: a
// hive of another user, one that group or others may write, or a link in its
// place is refused with the reason, read never and written never.
TEST_F(RegistryTest, RefusesHivesThatAnotherUserCouldHavePlanted)
{
    // The text itself is a valid hive, so a refusal has to come from the file's owner, mode or
    // type.
    const std::string planted = "[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n@=\"/tmp/evil.so\"\n";
    const auto hive = registry.path() / "HKEY_CLASSES_ROOT.reg";
    // Reads first and checks the reason, then tries a write; the order keeps the read's message
    // from being replaced by the write's.
    auto refused = [&](const char* reason) {
        std::string text;
        EXPECT_FALSE(regGetString(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", "", text)) << reason;
        EXPECT_NE(regLastErrorText().find(reason), std::string::npos) << regLastErrorText();
        EXPECT_FALSE(regSetString(HKEY_CLASSES_ROOT, "K", "v", "x")) << reason;
    };

    writeFile(hive, planted);
    ASSERT_EQ(::chmod(hive.c_str(), 0666), 0);
    refused("mode 0666 lets other users change it");
    EXPECT_EQ(readFile(hive), planted);

    // A link in the hive's place, even to a file of the user's own.
    ScopedTempDir elsewhere;
    const auto target = elsewhere.path() / "own.reg";
    writeFile(target, planted);
    std::filesystem::remove(hive);
    std::filesystem::create_symlink(target, hive);
    refused("is a symbolic link");
    // Nothing was written through the link to its target either.
    EXPECT_EQ(readFile(target), planted);
    std::filesystem::remove(hive);

    // A new registry folder is the user's alone; a new hive is not
    // writable by others, whatever the umask.
    const auto fresh = registry.path() / "fresh" / "registry";
    setenv("QUORIN_REGISTRY", fresh.c_str(), 1);
    // With umask 002 a plain create with 0666 would give 0664, writable by the group. The test
    // expects 0644 and, for the folder, 0700, so the modes cannot depend on the umask alone. The
    // umask is process-wide and is put back right after the write.
    const mode_t old = ::umask(002);
    EXPECT_TRUE(regSetString(HKEY_CURRENT_USER, "K", "v", "x")) << regLastErrorText();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((fresh / "HKEY_CURRENT_USER.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    std::string text;
    EXPECT_TRUE(regGetString(HKEY_CURRENT_USER, "K", "v", text));
    setenv("QUORIN_REGISTRY", registry.str().c_str(), 1);

    // The checks above have run by now; the rest needs chown to another user, which takes root, so
    // other runs end here as skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a hive of another user needs root to make (chown)";
    writeFile(hive, planted);
    ASSERT_EQ(::chown(hive.c_str(), 65534, 65534), 0);
    refused("belongs to user 65534");
    EXPECT_EQ(readFile(hive), planted);
    // Nor may another user own the hive's lock file, which they could hold for ever.
    std::filesystem::remove(hive);
    const auto lock = registry.path() / "HKEY_CURRENT_USER.reg.lock";
    writeFile(lock, "");
    ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(regSetString(HKEY_CURRENT_USER, "K", "v", "x"));
    EXPECT_NE(regLastErrorText().find("belongs to user 65534"), std::string::npos) << regLastErrorText();
}

// A container with an arbitrary user id: no HOME, no password entry and no
// XDG or registry setting. The registry never falls back to a shared folder:
// it reads none (it names no folder and says why) and makes nothing in one,
// whatever another user has put there.
TEST(RegistryFolder, WithoutAHomeTheRegistryFailsInsteadOfUsingASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a step as a user id without a password entry";
    const auto before = mox::testing::sharedFolderTrace(54321);
    // The child gives up its user id and its environment for good, which the test process must not
    // do. It leaves with _exit, so the parent's buffers and exit handlers do not run twice.
    const pid_t child = ::fork();
    if (child == 0) {
        for (const char* name : {"QUORIN_REGISTRY", "XDG_CONFIG_HOME", "HOME"})
            unsetenv(name);
        // The group must change first, because after setuid the process no longer has the right to
        // change it. Codes 10 to 13 tell the parent which step failed.
        if (::setgid(54321) != 0 || ::setuid(54321) != 0)
            ::_exit(10);
        if (!registryDirectory().empty())
            ::_exit(11);
        std::string text;
        // Both the read and the write have to fail; the message checked next is the one left by
        // the write.
        if (regGetString(HKEY_CLASSES_ROOT, "CLSID", "", text) || regSetString(HKEY_CURRENT_USER, "K", "v", "x"))
            ::_exit(12);
        if (regLastErrorText().find("no registry folder") == std::string::npos)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(mox::testing::sharedFolderTrace(54321), before);
}

// ---------------------------------------------------------------- damaged hives

struct BadHive {
    const char* name;
    // A view carries its own length, so the NulByte entry keeps the bytes behind the zero.
    std::string_view text;
    int line; // where the error is reported
};

class DamagedHive : public ::testing::TestWithParam<BadHive> {
protected:
    ScopedRegistry registry;
};

// One bad line blocks the whole hive for reading and writing, and the file is kept byte for byte
// so that it can still be mended.
TEST_P(DamagedHive, FailsEveryCallAndIsNeverOverwritten)
{
    const auto file = registry.path() / "HKEY_CURRENT_USER.reg";
    const std::string text(GetParam().text);
    writeFile(file, text);

    HKEY key = 0;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software", KEY_READ, &key), ERROR_BADDB);
    const std::string where = file.string() + ":" + std::to_string(GetParam().line) + ":";
    // rfind at position 0 asks whether the message starts with the file, the line and a colon.
    EXPECT_EQ(regLastErrorText().rfind(where, 0), 0u) << regLastErrorText();
    EXPECT_EQ(regCreateKey(HKEY_CURRENT_USER, "Software\\New", KEY_ALL_ACCESS, &key), ERROR_BADDB);
    // Even a value directly on the root, outside the damaged section, is refused: a rewrite from a
    // partly read hive would lose the rest.
    EXPECT_EQ(regSetValue(HKEY_CURRENT_USER, "v", REG_SZ, reinterpret_cast<const unsigned char*>("x"), 2), ERROR_BADDB);
    EXPECT_EQ(regDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_BADDB);
    EXPECT_FALSE(regSetString(HKEY_CURRENT_USER, "Software", "v", "x"));
    EXPECT_FALSE(regDeleteTree(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(readFile(file), text);

    // The other hives go on working.
    EXPECT_TRUE(regSetString(HKEY_LOCAL_MACHINE, "Software", "v", "x"));
    // The successful write has cleared the text, so the earlier failures leave no message behind.
    EXPECT_EQ(regLastErrorText(), "");
}

// The line is counted from 1 and includes blank ones: OtherRoot has two before its section and so
// reports 3. Near misses of valid forms are listed too: LongDword has nine digits instead of
// eight, UnknownEscape a single backslash before temp, InnerCarriageReturn a return that is not at
// the line's end. The sv suffix on NulByte keeps the zero byte and what follows.
INSTANTIATE_TEST_SUITE_P(
    Registry, DamagedHive,
    ::testing::Values(BadHive{"UnclosedQuote", "[HKEY_CURRENT_USER\\Software]\n\"v\"=\"no end\n", 2},
                      BadHive{"UnclosedSection", "[HKEY_CURRENT_USER\\Software\n", 1},
                      BadHive{"OtherRoot", "\n\n[HKEY_LOCAL_MACHINE\\Software]\n", 3},
                      BadHive{"ValueOutsideKey", "\"v\"=\"before any key\"\n", 1},
                      BadHive{"BinaryValue", "[HKEY_CURRENT_USER\\Software]\n\"v\"=hex:01,02\n", 2},
                      BadHive{"LongDword", "[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:123456789\n", 2},
                      BadHive{"UnknownEscape", "[HKEY_CURRENT_USER\\Software]\n\"v\"=\"C:\\temp\"\n", 2},
                      BadHive{"TrailingText", "[HKEY_CURRENT_USER\\Software]\n\"v\"=\"x\" trailing\n", 2},
                      BadHive{"UnquotedName", "[HKEY_CURRENT_USER\\Software]\nv=\"x\"\n", 2},
                      BadHive{"EmptyKeyName", "[HKEY_CURRENT_USER\\\\Software]\n", 1},
                      BadHive{"NulByte", "[HKEY_CURRENT_USER\\Software\\\0]\n"sv, 1},
                      BadHive{"InnerCarriageReturn", "[HKEY_CURRENT_USER\\Software]\n\"a\rb\"=\"x\"\r\n", 2},
                      BadHive{"MissingEquals", "[HKEY_CURRENT_USER\\Software]\n@\"x\"\n", 2}),
    [](const ::testing::TestParamInfo<BadHive>& info) { return std::string(info.param.name); });

TEST(DeepHive, IsRefusedWithoutExhaustingTheStack)
{
    ScopedRegistry registry;
    std::string text = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 100000; ++i)
        text += "\\k";
    writeFile(registry.path() / "HKEY_CURRENT_USER.reg", text + "]\n");
    HKEY key = 0;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "k", KEY_READ, &key), ERROR_BADDB);
    EXPECT_NE(regLastErrorText().find(":1: keys nested deeper"), std::string::npos) << regLastErrorText();
}

// ---------------------------------------------------------------- processes

// Several processes write distinct keys of one hive at the same time; the
// hive lock and the re-read before each change must keep every one of them.
TEST(RegistryProcesses, ConcurrentWritersLoseNothing)
{
    ScopedRegistry registry;
    constexpr int kProcesses = 6;
    constexpr int kKeys = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Forked children do not see one another's memory, so just the lock and the file keep
        // their writes apart.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                std::string path = "Software\\Load\\P" + std::to_string(p) + "K" + std::to_string(k);
                // The call stands before && so that it runs even after an earlier failure, and ok
                // stays false once it has been false.
                ok = regSetString(HKEY_CURRENT_USER, path, "Writer", std::to_string(p)) && ok;
                // All children also change the one key Software\Load, each its own value in it, so
                // a write based on an outdated read would drop a value of another child.
                ok = regSetDword(HKEY_CURRENT_USER, "Software\\Load", "P" + std::to_string(p), DWORD(k)) && ok;
            }
            // _exit ends the child here; returning would run the rest of the test in it as well.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY load = 0;
    ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\Load", KEY_READ, &load), ERROR_SUCCESS);
    DWORD subKeys = 0, values = 0;
    ASSERT_EQ(regQueryInfoKey(load, &subKeys, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    // 6 processes with 60 keys each make 360 sub-keys, while each process kept overwriting a
    // single value, which leaves 6.
    EXPECT_EQ(subKeys, DWORD(kProcesses * kKeys));
    EXPECT_EQ(values, DWORD(kProcesses));
    regCloseKey(load);
    for (int p = 0; p < kProcesses; ++p) {
        DWORD last = 0;
        EXPECT_TRUE(regGetDword(HKEY_CURRENT_USER, "Software\\Load", "P" + std::to_string(p), last));
        // k runs up to 59 and a process writes in order, so its value must end there.
        EXPECT_EQ(last, DWORD(kKeys - 1));
        for (int k = 0; k < kKeys; ++k) {
            std::string writer;
            std::string path = "Software\\Load\\P" + std::to_string(p) + "K" + std::to_string(k);
            ASSERT_TRUE(regGetString(HKEY_CURRENT_USER, path, "Writer", writer)) << path;
            EXPECT_EQ(writer, std::to_string(p));
        }
    }
}
