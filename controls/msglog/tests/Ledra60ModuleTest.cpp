// Ledra60.so as other modules meet it: registered into a private registry,
// created by ProgID and CLSID, called by DISPID only.

#include "controls/msglog/DLedra60List.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/ObjectMap.h"
#include "platform/automation/WidgetControl.h"
#include "platform/registry/Registry.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/VersionInfo.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace mox;
using namespace mox::msglog;

namespace {

// Loads the message-log module from the binary directory at run time and drives it through its
// registration functions, the registry and dispatch calls. The fixture registers the module's
// classes before a test body runs; the bodies then look the classes up or create objects from
// them. The private registry is a member of the fixture, so it exists before SetUp registers
// anything and is still there when TearDown closes the library. Objects the module made have to be
// released before that point, because their code lives in the loaded library.
const std::string kModule = std::string(MOX_BIN_DIR) + "/Ledra60.so";

// Gives "<missing>" when the read fails, so an absent key shows plainly in a failure message and
// can itself be the expected result, as after unregistering.
std::string classes(const std::string& key, const std::string& name = "")
{
    std::string v;
    return reg::regGetString(reg::HKEY_CLASSES_ROOT, key, name, v) ? v : "<missing>";
}

// Snapshot of a directory, file name to raw bytes. The sorted map makes two snapshots comparable
// with ==, although a directory iterator yields its entries in no particular order. Subdirectories
// are not descended into.
std::map<std::string, std::string> hiveFiles(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files[e.path().filename().string()] = s.str();
    }
    return files;
}

class Ledra60ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the symbols while loading, so a function the module lacks fails here
        // with the text of dlerror and not in the middle of a test.
        handle = dlopen(kModule.c_str(), RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        registerServer = reinterpret_cast<com::DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<com::DllUnregisterServerFn>(dlsym(handle, "DllUnregisterServer"));
        ASSERT_TRUE(registerServer && unregisterServer);
        ASSERT_EQ(registerServer(), com::S_OK);
    }
    void TearDown() override
    {
        // TearDown runs after a failed SetUp too, and then the handle may still be null.
        if (handle)
            dlclose(handle);
    }

    mox::testing::ScopedRegistry registry;
    void* handle = nullptr;
    com::DllRegisterServerFn registerServer = nullptr;
    com::DllUnregisterServerFn unregisterServer = nullptr;
};

TEST_F(Ledra60ModuleTest, RegistersItsClasses)
{
    EXPECT_EQ(classes("Ledra60.MsgLog\\CurVer"), "Ledra60.MsgLog.1");
    EXPECT_EQ(classes("Ledra60.MsgLog"), "MsgLog Class");
    // The ProgID without a version and the versioned one have to lead to the same CLSID, the one
    // clients compile in.
    com::Guid viaCurVer, direct;
    ASSERT_EQ(com::clsidFromProgId("Ledra60.MsgLog", viaCurVer), com::S_OK);
    ASSERT_EQ(com::clsidFromProgId("Ledra60.MsgLog.1", direct), com::S_OK);
    EXPECT_EQ(viaCurVer, direct);
    EXPECT_EQ(direct, CLSID_MsgLog);
    const std::string clsidKey = "CLSID\\" + CLSID_MsgLog.toString();
    EXPECT_EQ(classes(clsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(classes("LEDRA60.Ledra60ListCtrl.1"), "Ledra60List Control");

    // Unregistering and registering again leaves the same registry.
    const auto before = hiveFiles(registry.path());
    EXPECT_EQ(unregisterServer(), com::S_OK);
    EXPECT_EQ(classes("Ledra60.MsgLog"), "<missing>");
    EXPECT_EQ(registerServer(), com::S_OK);
    // Compares the stored bytes, so a value left over from unregistering or a changed order inside
    // a file fails as well.
    EXPECT_EQ(hiveFiles(registry.path()), before);
}

TEST_F(Ledra60ModuleTest, LogAndListCreatedByProgIdAndClsidWorkTogether)
{
    com::ComPtr<com::IDispatch> log;
    ASSERT_EQ(com::createInstance("Ledra60.MsgLog", log), com::S_OK) << com::lastErrorText();
    com::ComPtr<com::IWidgetControl> control;
    ASSERT_EQ(com::createInstance(CLSID_Ledra60List, control), com::S_OK) << com::lastErrorText();
    QWidget host;
    ASSERT_NE(control->CreateWidget(&host), nullptr);

    ASSERT_EQ(com::invoke(log, IMsgLog::AttachList, com::ComPtr<com::IUnknown>(control.get())), com::S_OK);
    mox::testing::ScopedTempDir dir("ledra60");
    // The folder "missing" is not created, so the open fails. File still returns S_OK; the failure
    // arrives as the first message, the warning counted and read back below.
    const std::string bad = (dir.path() / "missing" / "mox.log").string();
    EXPECT_EQ(com::invoke(log, IMsgLog::File, bad, "0600"), com::S_OK);
    // The two-line text comes back from GetSplitted in two parts, "Fehler" and "in Regel", and the
    // character 3 with it.
    EXPECT_EQ(com::invoke(log, IMsgLog::AddTMS, short(3), "Fehler\nin Regel", short(1), short(3), 9L, 1L), com::S_OK);

    short level = 0;
    long errors = 0, warnings = 0;
    com::invoke(log, IMsgLog::Statistics, &level, &errors, &warnings);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 1) << "the file that cannot be opened";

    long first = 0;
    // Index 0 is the first message, the warning about the file. GetSplitted takes the record
    // handle GetMsg60 returns, not the index.
    com::invoke(log, IMsgLog::GetMsg60, 0L, &first);
    short type = 0, chr = 0;
    std::string msg, err;
    com::invoke(log, IMsgLog::GetSplitted, first, &type, &msg, &err, &chr);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(msg, "Logfile [" + bad + "] kann nicht geöffnet werden.") << "text of the module's language library";

    long selected = 0;
    com::invoke(log, IMsgLog::GetMsg60, -1L, &selected);
    com::invoke(log, IMsgLog::GetSplitted, selected, &type, &msg, &err, &chr);
    EXPECT_EQ(msg, "Fehler");
    EXPECT_EQ(err, "in Regel");
    EXPECT_EQ(chr, 3);

    long on = 0;
    // Logging stays on for "0600" although its file could not be opened.
    com::getProperty(log, IMsgLog::Logging, on, "0600");
    EXPECT_EQ(on, 1);

    // The module's handle names the module file.
    com::Variant handles;
    com::invoke(log, IMsgLog::GetModuleHandles, &handles);
    EXPECT_EQ(handles.vt(), com::VT_I4);

    // The log gives up the list before the references go, and host is destroyed after them at the
    // end of the scope.
    com::invoke(log, IMsgLog::DetachList);
    log.reset();
    control.reset();
}

TEST_F(Ledra60ModuleTest, PropertyPageShowsItsPlaceholderText)
{
    EXPECT_EQ(classes("LEDRA60.Ledra60ListPropPage.1"), "Ledra60List Property Page");
    com::ComPtr<com::IWidgetControl> page;
    ASSERT_EQ(com::createInstance("LEDRA60.Ledra60ListPropPage.1", page), com::S_OK) << com::lastErrorText();
    QWidget host;
    QWidget* widget = page->CreateWidget(&host);
    ASSERT_NE(widget, nullptr);
    auto* label = widget->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "ZU ERLEDIGEN: Steuerelemente zum Bearbeiten der Eigenschaften von "
                                           "Ledra60List Control in dieses Dialogfeld platzieren.");
    // Released by hand because host is declared later and would otherwise be destroyed before the
    // page's reference goes.
    page.reset();
}

TEST_F(Ledra60ModuleTest, CarriesVersionInformation)
{
    // The checks ask whether version data can be read from the module and from its language
    // library; the values themselves are not compared.
    res::VersionInfo info;
    ASSERT_TRUE(res::versionInfoOfFile(kModule, info));
    ASSERT_TRUE(res::versionInfoOfFile(std::string(MOX_BIN_DIR) + "/Ledra60DEU.res", info));
}

} // namespace
