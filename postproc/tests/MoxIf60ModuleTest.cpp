// The real module end to end: registered by regsvr into a temporary registry,
// its classes created by ProgID in this process.

#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/registry/Registry.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "postproc/INlsSupport.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Classes.h"
#include "postproc/MoxIf60Ids.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mox::postproc {
namespace {

using namespace mox::reg;

// MOX_BIN_DIR comes from the build as a string literal. The tool, the module and the language
// library are taken from this one directory.
const std::string kBin = MOX_BIN_DIR;

// The tool's path goes in front of the caller's arguments, so regsvr({"-u", module}) runs
// "<bin>/regsvr -u <module>". It runs as a separate process; the tests take 0 as success.
int regsvr(std::vector<std::string> args)
{
    args.insert(args.begin(), kBin + "/regsvr");
    return mox::testing::runProgram(std::move(args));
}

// An empty name reads the key's default value. A failed read becomes "<missing>", so an absent
// value is told apart from one that exists but is empty.
std::string classes(const std::string& key, const std::string& name = "")
{
    std::string value;
    return regGetString(HKEY_CLASSES_ROOT, key, name, value) ? value : "<missing>";
}

bool keyExists(const std::string& key) { return regKeyExists(HKEY_CLASSES_ROOT, key); }

// The registration and the removal loop both walk this list. EveryClassIsCreatedByItsProgId spells
// out its own, so a new class has to be added in both places.
const MoxIf60Class* const kAll[] = {&kEdProfileClass, &kEdContextClass, &kContextClass, &kQueryEntitiesClass,
                                    &kNlsSupportClass};

class MoxIf60ModuleTest : public ::testing::Test {
protected:
    // regsvr writes its entries from another process and the tests read them here, so both must
    // see this temporary registry.
    mox::testing::ScopedRegistry registry;
    // The registered path and the handles are compared with this spelling, hence the canonical
    // form. canonical throws when the file does not exist, so an incomplete build fails before the
    // test body runs.
    const std::string module = std::filesystem::canonical(kBin + "/MoxIf60.so").string();
    const std::string library = std::filesystem::canonical(kBin + "/MoxIf60DEU.res").string();
};

TEST_F(MoxIf60ModuleTest, RegistersItsFiveClassesAndRemovesThemAgain)
{
    ASSERT_EQ(regsvr({module}), 0);
    for (const MoxIf60Class* c : kAll) {
        const std::string clsid = c->clsid.toString();
        const std::string key = "CLSID\\" + clsid;
        // The three names must form a closed ring: both ProgIDs lead to the CLSID, CurVer leads
        // from the version-independent name to the versioned one, and the CLSID key names both.
        EXPECT_EQ(classes(c->progId), c->description);
        EXPECT_EQ(classes(std::string(c->progId) + "\\CLSID"), clsid);
        EXPECT_EQ(classes(std::string(c->versionIndependentProgId) + "\\CLSID"), clsid);
        EXPECT_EQ(classes(std::string(c->versionIndependentProgId) + "\\CurVer"), c->progId);
        EXPECT_EQ(classes(key), c->description);
        EXPECT_EQ(classes(key + "\\ProgID"), c->progId);
        EXPECT_EQ(classes(key + "\\VersionIndependentProgID"), c->versionIndependentProgId);
        EXPECT_EQ(classes(key + "\\InprocServer32"), module);
        EXPECT_EQ(classes(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_TRUE(keyExists(key + "\\Programmable"));
        EXPECT_EQ(classes(key + "\\TypeLib"), LIBID_MOXIF60Lib.toString());
        // Comparing with c->control checks both directions: a control must have the key, and a
        // class that is no control must not have it.
        EXPECT_EQ(keyExists(key + "\\Control"), c->control) << c->progId;
        EXPECT_EQ(keyExists(key + "\\Insertable"), c->control) << c->progId;
        if (c->control) {
            EXPECT_EQ(classes(key + "\\MiscStatus"), "0");
            EXPECT_EQ(classes(key + "\\MiscStatus\\1"), "131473");
            EXPECT_EQ(classes(key + "\\Version"), "1.0");
        }
    }
    // The number after the module path differs between the two classes, so these values are
    // checked outside the loop.
    EXPECT_EQ(classes("CLSID\\" + kEdProfileClass.clsid.toString() + "\\ToolboxBitmap32"), module + ", 102");
    EXPECT_EQ(classes("CLSID\\" + kEdContextClass.clsid.toString() + "\\ToolboxBitmap32"), module + ", 157");

    const std::string typeLib = "TypeLib\\" + LIBID_MOXIF60Lib.toString();
    EXPECT_EQ(classes(typeLib + "\\1.0"), "MoxIF60 1.0 Typbibliothek");
    EXPECT_EQ(classes(typeLib + "\\1.0\\0\\linux64"), module);

    // The removal is checked at the top key of each entry, so a key that was only partly emptied
    // fails as well.
    ASSERT_EQ(regsvr({"-u", module}), 0);
    EXPECT_FALSE(keyExists(typeLib));
    for (const MoxIf60Class* c : kAll) {
        EXPECT_FALSE(keyExists(c->progId));
        EXPECT_FALSE(keyExists(c->versionIndependentProgId));
        EXPECT_FALSE(keyExists("CLSID\\" + c->clsid.toString()));
    }
}

// The handle is followed through a whole cycle: the module before activation, the library while
// active, the module again after Activate(0).
TEST_F(MoxIf60ModuleTest, LanguageSupportByProgIdLoadsTheLanguageLibrary)
{
    ASSERT_EQ(regsvr({module}), 0);
    com::ComPtr<com::IDispatch> nls;
    // Creation yields only an IDispatch, so the calls below go by the member ids of INlsSupport,
    // as an automation client would make them.
    ASSERT_EQ(com::createInstance("MoxIF60.NlsSupport", nls), com::S_OK) << com::lastErrorText();

    long handle = 0;
    EXPECT_EQ(com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &handle), com::S_OK);
    EXPECT_EQ(handle, modules::moduleHandleOfPath(module));

    EXPECT_EQ(com::invoke(nls, INlsSupport::Activate, 1L), com::S_OK);
    EXPECT_EQ(com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &handle), com::S_OK);
    ASSERT_EQ(handle, modules::moduleHandleOfPath(library));
    // The handle names the library; its texts are the module's German ones.
    res::ResourceFile texts;
    // The file is read directly here, not through the object, so the check shows what the library
    // itself contains.
    ASSERT_TRUE(texts.load(library));
    EXPECT_EQ(res::readString(texts, IDS_OPTION_MPRHEADER, 0x407), "MPR - Headeroptionen");

    EXPECT_EQ(com::invoke(nls, INlsSupport::Activate, 0L), com::S_OK);
    EXPECT_EQ(com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &handle), com::S_OK);
    EXPECT_EQ(handle, modules::moduleHandleOfPath(module));
}

TEST_F(MoxIf60ModuleTest, EveryClassIsCreatedByItsProgId)
{
    ASSERT_EQ(regsvr({module}), 0);
    // A failing class does not end the loop, and the message carries its ProgID, so one run
    // reports all classes that cannot be created.
    for (const MoxIf60Class* c :
         {&kEdProfileClass, &kEdContextClass, &kContextClass, &kQueryEntitiesClass, &kNlsSupportClass}) {
        com::ComPtr<com::IDispatch> object;
        EXPECT_EQ(com::createInstance(c->progId, object), com::S_OK) << c->progId << ": " << com::lastErrorText();
        EXPECT_TRUE(object) << c->progId;
    }
}

// Needs no registration: the version data is read from the two files themselves.
TEST_F(MoxIf60ModuleTest, ModuleAndLibraryCarryTheSameVersion)
{
    for (const std::string& file : {module, library}) {
        res::VersionInfo info;
        ASSERT_TRUE(res::versionInfoOfFile(file, info)) << file;
        const auto fixed = info.fixedInfo();
        // Stops here when the file has no fixed version block, because the next check dereferences
        // it.
        ASSERT_TRUE(fixed) << file;
        EXPECT_EQ(fixed->fileVersion(), (std::array<std::uint16_t, 4>{6, 0, 1, 0})) << file;
        EXPECT_EQ(info.stringValue("040704b0", "FileVersion"), "6.0.1.0") << file;
    }
}

} // namespace
} // namespace mox::postproc
