// Registration of every component module, key by key as the modules'
// descriptions give them: the type library from the module's resources, its
// interfaces, the classes and the keys that control containers read. After
// unregistration nothing of the module is left. A damaged type library
// resource fails registration before anything is written.

#include "modkit/ModuleExports.h"
#include "modkit/TypeLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceFile.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace mox;

const std::string kBin = MOX_BIN_DIR;

// A value under HKEY_CLASSES_ROOT: "%MODULE%" and "%DIR%" stand for the
// module's path and directory; a null value only asks for the key, "-" for
// its absence.
struct Key {
    std::string key;
    // The empty string names the key's default value. A null name skips the value check, and a row
    // with a name needs a value as well, because expand builds a string from it.
    const char* name;
    const char* value;
};

struct ModuleCase {
    const char* file;
    // A selection, not the full list: keys that no row names go unnoticed after registration, but
    // the comparison after unregistration still finds them if they are left behind.
    std::vector<Key> keys;
    std::vector<int> toolboxBitmaps; // bitmaps the module carries for its controls, 16 by 15
};

// These strings must stay above kModules: its rows keep c_str() pointers into them, and objects of
// one source file are initialised in the order of their definition.
const std::string kArborLib = "{6271153B-B573-4BC4-91A8-AB06E30BA048}";
const std::string kArborCtrl = "CLSID\\{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C01}";
const std::string kLedraLib = "{3C1B1AE9-F913-4162-9E21-A6165F4DD50B}";
const std::string kLedraList = "CLSID\\{25A1DC76-A956-47E3-A1B4-CDFB5D6CBCEB}";
const std::string kFiguraLib = "{34A8A775-2E8D-40B0-B329-63FA76E7629D}";
const std::string kCadInfo = "CLSID\\{9C7A65CD-5E24-4BE5-8D8A-FB4EC6CF41D7}";
const std::string kMoxIfLib = "{6B40A482-B1C8-4EFE-9F53-85AC623817BB}";
const std::string kEdProfile = "CLSID\\{9310ABEA-1914-4AFA-8B02-7B5CC57828D4}";

// The number after "%MODULE%, " in a ToolboxBitmap32 row is a bitmap id and has to appear in the
// module's bitmap list too, as 107 does for Figura60; nothing compares the two. A bitmap may be
// listed without a row, like 157.
const ModuleCase kModules[] = {
    {"Arbor60.so",
     {
         {"TypeLib\\" + kArborLib + "\\1.0", "", "Arbor60 ActiveX-Steuerelement-Modul"},
         {"TypeLib\\" + kArborLib + "\\1.0\\0\\linux64", "", "%MODULE%"},
         {"TypeLib\\" + kArborLib + "\\1.0\\FLAGS", "", "0"},
         {"TypeLib\\" + kArborLib + "\\1.0\\HELPDIR", "", "%DIR%"},
         {"Interface\\{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C10}", "", "_DArbor60"},
         {"Interface\\{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C10}\\TypeLib", "", kArborLib.c_str()},
         {"Interface\\{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C10}\\TypeLib", "Version", "1.0"},
         {"Interface\\{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C11}", "", "_DArbor60Events"},
         {kArborCtrl, "", "Arbor60 Control"},
         {kArborCtrl + "\\Control", nullptr, nullptr},
         {kArborCtrl + "\\Insertable", nullptr, "-"},
         {kArborCtrl + "\\ToolboxBitmap32", "", "%MODULE%, 1"},
         {kArborCtrl + "\\MiscStatus", "", "0"},
         {kArborCtrl + "\\MiscStatus\\1", "", "131473"},
         {kArborCtrl + "\\Version", "", "1.0"},
         {kArborCtrl + "\\TypeLib", "", kArborLib.c_str()},
         {"CLSID\\{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C02}\\TypeLib", "", kArborLib.c_str()},
     },
     {1}},
    {"Ledra60.so",
     {
         {"TypeLib\\" + kLedraLib + "\\1.0", "", "Ledra60 ActiveX-Steuerelement-Modul"},
         {"TypeLib\\" + kLedraLib + "\\1.0\\0\\linux64", "", "%MODULE%"},
         {"Interface\\{4762B3FA-E337-4514-996E-E2A413C40F43}", "", "_DLedra60List"},
         {"Interface\\{F997DC72-AAAC-4ACD-9C91-8B4E378EE42D}", "", "_DLedra60ListEvents"},
         {"Interface\\{39B8E9B3-22A6-4040-9E42-CD24C026EDAE}", "", "IMsgLog"},
         {"Interface\\{39B8E9B3-22A6-4040-9E42-CD24C026EDAE}\\TypeLib", "", kLedraLib.c_str()},
         {kLedraList, "", "Ledra60List Control"},
         {kLedraList + "\\Control", nullptr, nullptr},
         {kLedraList + "\\Insertable", nullptr, "-"},
         {kLedraList + "\\ToolboxBitmap32", "", "%MODULE%, 1"},
         {kLedraList + "\\MiscStatus", "", "0"},
         {kLedraList + "\\MiscStatus\\1", "", "131473"},
         {kLedraList + "\\Version", "", "1.0"},
         {kLedraList + "\\TypeLib", "", kLedraLib.c_str()},
         {"CLSID\\{540D6DC2-9758-4D0E-9350-1F6137EEFDB7}\\TypeLib", "", kLedraLib.c_str()},
         {"Ledra60.MsgLog\\CurVer", "", "Ledra60.MsgLog.1"},
     },
     {1}},
    {"Figura60.so",
     {
         {"TypeLib\\" + kFiguraLib + "\\1.0\\0\\linux64", "", "%MODULE%"},
         {kCadInfo + "\\Control", nullptr, nullptr},
         {kCadInfo + "\\Insertable", nullptr, nullptr},
         {kCadInfo + "\\ToolboxBitmap32", "", "%MODULE%, 107"},
         {kCadInfo + "\\MiscStatus", "", "0"},
         {kCadInfo + "\\MiscStatus\\1", "", "131473"},
         {kCadInfo + "\\Version", "", "1.0"},
         {kCadInfo + "\\TypeLib", "", kFiguraLib.c_str()},
         {"FIGURA60.CadView60Ctrl.1", "", "CadView60 Control"},
     },
     {1, 107}},
    {"MoxIf60.so",
     {
         {"TypeLib\\" + kMoxIfLib + "\\1.0", "", "MoxIF60 1.0 Typbibliothek"},
         {kEdProfile + "\\Insertable", nullptr, nullptr},
         {kEdProfile + "\\ToolboxBitmap32", "", "%MODULE%, 102"},
         {kEdProfile + "\\MiscStatus\\1", "", "131473"},
     },
     {102, 157}},
};

// The keys of the classes root, as the hive file lists them.
std::set<std::string> classesRootKeys(const mox::testing::ScopedRegistry& registry)
{
    std::set<std::string> keys;
    const std::filesystem::path hive = registry.path() / "HKEY_CLASSES_ROOT.reg";
    // No hive file means no keys. The damaged library cases count on this, as they expect an empty
    // set.
    if (!std::filesystem::exists(hive))
        return keys;
    // The added line break lets the search for "\n[" find a key on the very first line of the file
    // as well.
    const std::string text = "\n" + mox::testing::readFile(hive);
    std::size_t from = 0;
    while ((from = text.find("\n[", from)) != std::string::npos) {
        const std::size_t end = text.find(']', from);
        // The position is that of the line break, so two characters are skipped: in "\n[A]" from
        // is 0 and end is 3, which gives one character from index 2, "A". A key name that contains
        // "]" would be cut there.
        keys.insert(text.substr(from + 2, end - from - 2));
        from = end;
    }
    return keys;
}

std::string expand(std::string text, const std::string& module)
{
    // Each round searches from the start again until the token is gone, so a module path must not
    // itself contain a token, or the loop would not end. With /opt/x/Figura60.so, "%MODULE%, 107"
    // becomes "/opt/x/Figura60.so, 107", and "%DIR%" becomes "/opt/x" without a closing slash.
    for (auto [token, value] : {std::pair<std::string, std::string>{"%MODULE%", module},
                                {"%DIR%", std::filesystem::path(module).parent_path().string()}})
        for (std::size_t at; (at = text.find(token)) != std::string::npos;)
            text.replace(at, token.size(), value);
    return text;
}

// Holds no state; it only ties the test body to the module table. Each module's run makes its own
// scoped registry in the body.
class ModuleRegistration : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleRegistration, RegistersWhatItsDescriptionGivesAndLeavesNothingBehind)
{
    const ModuleCase& m = GetParam();
    mox::testing::ScopedRegistry registry;
    // The same resolved path goes to regsvr and into the expected values, so a symbolic link in
    // the build directory cannot make them differ. canonical throws when the module file does not
    // exist.
    const std::string module = std::filesystem::canonical(kBin + "/" + m.file).string();
    // Taken before registration, as the state that unregistration has to bring back.
    const std::set<std::string> before = classesRootKeys(registry);

    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", module}), 0);
    // Case of the CadView60 control, whose class identifier the test reads from its ProgID.
    std::string cadView;
    // The body runs for every module, and one that does not register this ProgID skips the block.
    if (reg::regGetString(reg::HKEY_CLASSES_ROOT, "FIGURA60.CadView60Ctrl.1\\CLSID", "", cadView)) {
        const std::string key = "CLSID\\" + cadView;
        std::string v;
        EXPECT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, key + "\\ToolboxBitmap32", "", v) && v == module + ", 1")
            << v;
        EXPECT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, key + "\\MiscStatus\\1", "", v) && v == "655761") << v;
        EXPECT_FALSE(reg::regKeyExists(reg::HKEY_CLASSES_ROOT, key + "\\Insertable"));
    }
    for (const Key& k : m.keys) {
        const bool absent = k.value && std::string(k.value) == "-";
        // Presence is checked for every row, and for a "-" row this is the whole check. These are
        // EXPECTs, so one run reports all the wrong keys of a module rather than the first.
        EXPECT_EQ(reg::regKeyExists(reg::HKEY_CLASSES_ROOT, k.key), !absent) << k.key;
        if (!k.name || absent)
            continue;
        std::string value;
        EXPECT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, k.key, k.name, value)) << k.key;
        EXPECT_EQ(value, expand(k.value, module)) << k.key << " " << k.name;
    }
    // The toolbox bitmaps that the keys name are in the module.
    res::ResourceFile own;
    ASSERT_TRUE(res::loadEmbeddedResources(module, own));
    for (int id : m.toolboxBitmaps) {
        const res::ResourceEntry* e = own.find(res::ResType::Bitmap, res::ResId(std::uint16_t(id)));
        ASSERT_NE(e, nullptr) << m.file << " bitmap " << id;
        // The checks below read up to index 9, so a short resource must end the test here. Twelve
        // bytes cover the header's size, width and height fields of four bytes each.
        ASSERT_GE(e->data.size(), 12u);
        // A bitmap resource starts with its info header, without a file header, so the width
        // stands at offset 4 and the height at offset 8, low byte first. Only the low 16 bits are
        // put together: bytes 16 and 0 give 16. A top-down bitmap, whose height is stored as -15,
        // would give 65521 and fail.
        EXPECT_EQ(e->data[4] | e->data[5] << 8, 16) << "width of bitmap " << id;
        EXPECT_EQ(e->data[8] | e->data[9] << 8, 15) << "height of bitmap " << id;
    }

    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", "-u", module}), 0);
    std::set<std::string> after = classesRootKeys(registry);
    // Empty roots may stay.
    for (const char* root : {"HKEY_CLASSES_ROOT\\CLSID", "HKEY_CLASSES_ROOT\\TypeLib", "HKEY_CLASSES_ROOT\\Interface"})
        after.erase(root);
    // Equality works both ways: it finds keys left behind and also keys that were there before and
    // that unregistration took along.
    EXPECT_EQ(after, before);
}

// Test names may hold only letters, digits and underscores, so the cut has to end before the dot:
// "Arbor60.so" gives "Arbor60" and "Figura60.so" gives "Figura6". A new module needs at least
// seven characters before its dot and a beginning that no other module shares.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleRegistration, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 7); });

// A type library resource that does not read fails registration with
// SELFREG_E_TYPELIB, and nothing at all is written.
TEST(ModuleRegistration, DamagedTypeLibraryWritesNothing)
{
    static constexpr com::Guid libid{"{28895D1D-A60F-4F8A-9A86-8023C907C2E5}"};
    static constexpr com::Guid clsid{"{28895D1D-A60F-4F8A-9A86-8023C907C2E6}"};
    // The class has no creator, as the test only registers it and makes no object.
    const com::ClassEntry classes[] = {
        {clsid, "Test.Control.1", "Test.Control", "Test Control", nullptr, com::kClassControl}};
    // Only the class identifier is given, yet the ToolboxBitmap32 value expected at the end of the
    // test names bitmap 1.
    const kit::ControlKeys controls[] = {{clsid}};
    const kit::ModuleInfo module{.classes = classes, .typeLibrary = &libid, .controls = controls};
    // Ends with a line break, so that a damaged case can append one bad line as a declaration of
    // its own. The lines before it read well, which shows that a single bad line refuses the whole
    // library.
    const std::string good = "library TESTLib " + libid.toString()
                             + " 1.0 Test-Modul\n"
                               "dispinterface _DTest {28895D1D-A60F-4F8A-9A86-8023C907C2E7} Test\n";
    // The cases fail at different points. "another library" is the one whose text parses: its GUID
    // ends in C2E8, while the module names C2E5. The cut coclass lacks its GUID, and version 2.0
    // is not the one that parse accepts. The binary case passes its length of 8, since a string
    // built from the bare literal would stop at the first zero; its last zero is trimmed as
    // padding, but the inner ones remain and refuse it.
    const struct {
        const char* reason;
        std::string text;
    } damaged[] = {
        {"no type library", ""},
        {"a GUID that does not read", "library TESTLib {28895D1D-A60F} 1.0 Test-Modul\n"},
        {"another library", "library TESTLib {28895D1D-A60F-4F8A-9A86-8023C907C2E8} 1.0 Test-Modul\n"},
        {"an unknown declaration", good + "typedef x\n"},
        {"a cut declaration", good + "coclass Test\n"},
        {"another version", "library TESTLib " + libid.toString() + " 2.0 Test-Modul\n"},
        {"binary data", std::string("MSFT\0\0\x02\0", 8)},
    };
    for (const auto& d : damaged) {
        // A registry for each case, so that keys written by one could not be blamed on the next.
        mox::testing::ScopedRegistry registry;
        res::ResourceFile resources;
        // An empty text adds no resource at all, which tests the missing library rather than an
        // empty one. Type and id must be those that TypeLibrary::fromResources looks for.
        if (!d.text.empty())
            resources.setData(res::ResId::fromText("TYPELIB"), res::ResId(std::uint16_t(1)), 0x407,
                              std::vector<std::uint8_t>(d.text.begin(), d.text.end()));
        EXPECT_EQ(kit::registerServer(module, resources, "/opt/mox/Test.so"), com::SELFREG_E_TYPELIB) << d.reason;
        // The error code alone would not show that the library is checked before the first write;
        // the empty root does.
        EXPECT_TRUE(classesRootKeys(registry).empty()) << d.reason;
    }

    // The sound library registers and goes again completely.
    mox::testing::ScopedRegistry registry;
    res::ResourceFile resources;
    resources.setData(res::ResId::fromText("TYPELIB"), res::ResId(std::uint16_t(1)), 0x407,
                      std::vector<std::uint8_t>(good.begin(), good.end()));
    ASSERT_EQ(kit::registerServer(module, resources, "/opt/mox/Test.so"), com::S_OK);
    std::string value;
    EXPECT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, "TypeLib\\" + libid.toString() + "\\1.0", "", value));
    // The default value of the version key is the help string, the rest of the library line after
    // "1.0".
    EXPECT_EQ(value, "Test-Modul");
    EXPECT_TRUE(
        reg::regGetString(reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid.toString() + "\\ToolboxBitmap32", "", value));
    EXPECT_EQ(value, "/opt/mox/Test.so, 1");
    // The resources are passed again because the interfaces to remove are known only from the type
    // library's entries.
    EXPECT_EQ(kit::unregisterServer(module, resources), com::S_OK);
    std::set<std::string> after = classesRootKeys(registry);
    for (const char* root : {"HKEY_CLASSES_ROOT\\CLSID", "HKEY_CLASSES_ROOT\\TypeLib", "HKEY_CLASSES_ROOT\\Interface"})
        after.erase(root);
    // No earlier state is compared here: apart from the three roots, nothing at all may remain.
    EXPECT_TRUE(after.empty());
}

} // namespace
