// The language protocol in-process: the module's resources are pointed at a
// copy of MoxIf60.so in a temporary directory, beside which a language library
// may or may not lie.

#include "postproc/NlsSupportObj.h"

#include "base/Nls.h"
#include "base/NlsMessageWindow.h"
#include "base/tests/LanguageWindows.h"
#include "platform/registry/Registry.h"
#include "platform/system/OwnModule.h"
#include "postproc/NlsClient.h"

#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace mox::postproc {
namespace {

namespace fs = std::filesystem;

// ModuleResources is one object for the whole process, so the fixture redirects it before each
// test and puts it back afterwards.
class NlsSupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The build directory has a MoxIf60DEU.res of its own. A copy in a fresh directory lets
        // each test decide which libraries lie beside the module.
        fs::copy_file(fs::path(MOX_BIN_DIR) / "MoxIf60.so", dir.path() / "MoxIf60.so");
        ModuleResources::Instance().SetModulePath((dir.path() / "MoxIf60.so").string());
    }
    void TearDown() override
    {
        // Deactivating comes first, while the temporary directory still exists; then the path goes
        // back, so the next user of the resources does not look into a deleted directory.
        nls->Activate(0);
        ModuleResources::Instance().SetModulePath(sys::OwnModulePath());
    }
    // The German library with string 118 changed, so its texts are told apart from the module's.
    std::string writeLibrary(const std::string& code = "DEU", const std::string& text118 = "MPR - Kopfoptionen")
    {
        res::ResourceFile library;
        EXPECT_TRUE(library.load(std::string(MOX_BIN_DIR) + "/MoxIf60DEU.res"));
        // The text is stored under 0x407 whatever the code, so an "ENG" library differs from the
        // German one only in its file name and this string.
        EXPECT_TRUE(res::setString(library, IDS_OPTION_MPRHEADER, 0x407, text118));
        const std::string path = (dir.path() / ("MoxIf60" + code + ".res")).string();
        EXPECT_TRUE(library.save(path));
        return path;
    }
    long handle()
    {
        long h = 0;
        EXPECT_EQ(nls->GetLanguageModuleHandle(&h), com::S_OK);
        return h;
    }
    std::string text118() { return ModuleResources::Instance().LoadString(IDS_OPTION_MPRHEADER).value_or("<none>"); }

    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"moxif-nls"};
    com::ComPtr<CNlsSupportObj> nls = CNlsSupportObj::create();
    // Computed while the fixture is constructed, before SetUp copies the module, so the handle
    // must be obtainable without the file. It uses dir, which therefore has to be declared above
    // it.
    const long own = modules::moduleHandleOfPath((dir.path() / "MoxIf60.so").string());
};

TEST_F(NlsSupportTest, ActivateTakesTextsFromTheLibraryUntilDeactivated)
{
    const std::string library = writeLibrary();
    EXPECT_EQ(text118(), "MPR - Headeroptionen");
    EXPECT_EQ(handle(), own);

    EXPECT_EQ(nls->Activate(1), com::S_OK);
    EXPECT_EQ(text118(), "MPR - Kopfoptionen");
    EXPECT_EQ(handle(), modules::moduleHandleOfPath(library));
    // Texts the library has unchanged still come from it.
    EXPECT_EQ(ModuleResources::Instance().LoadString(IDS_MSG_NOPROFILE), "Kein Profil geladen ...");

    EXPECT_EQ(nls->Activate(0), com::S_OK);
    EXPECT_EQ(text118(), "MPR - Headeroptionen");
    EXPECT_EQ(handle(), own);
}

// Records each notification, so a test can check how many came as well as their values.
struct LanguageListener : CRegisteredItem {
    void Notify(std::int32_t a, std::int32_t b) override { heard.push_back({a, b}); }
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
};

TEST_F(NlsSupportTest, LanguageChangeSwitchesTheTextsAndTellsTheRegisteredObjects)
{
    writeLibrary();
    const std::string english = writeLibrary("ENG", "MPR header options");
    LanguageListener listener;
    // The list holds a pointer to a local object, so the listener is removed again at the end of
    // the test, before it is destroyed.
    CNlsClient::Instances().add(&listener, nullptr);

    ASSERT_EQ(nls->Activate(1), com::S_OK);
    ASSERT_EQ(nls->Activate(1), com::S_OK); // activated twice, told once
    EXPECT_EQ(text118(), "MPR - Kopfoptionen");
    // Called directly, the switch is finished on return: text and handle are already the English
    // ones.
    Quorin::vCNls::Instance(false)->changeLanguage("ENG");
    EXPECT_EQ(text118(), "MPR header options");
    EXPECT_EQ(handle(), modules::moduleHandleOfPath(english));
    // The listener was registered before both activations, so a single pair shows that only the
    // language change is reported.
    EXPECT_EQ(listener.heard, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));

    // A language without a library changes nothing.
    Quorin::vCNls::Instance(false)->changeLanguage("FRA");
    // The last library found stays in use; there is no return to the module's own texts.
    EXPECT_EQ(text118(), "MPR header options");
    CNlsClient::Instances().remove(&listener);
}

// "CHANGE_LANGUAGE" arrives on the language thread; the switch runs on the
// thread that activated the language support, in its event loop.
TEST_F(NlsSupportTest, ChangeLanguageMessageSwitchesOnTheActivatingThread)
{
    writeLibrary();
    writeLibrary("ENG", "MPR header options");
    ASSERT_EQ(nls->Activate(1), com::S_OK);
    ASSERT_EQ(text118(), "MPR - Kopfoptionen");

    // The message below is sent with nothing but the process id, so the new language has to be in
    // the registry beforehand.
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "ENG"));
    // The windows belong to another thread; a message sent before they exist would reach nobody.
    ASSERT_TRUE(nlstest::waitForLanguageWindows(getpid()));
    ASSERT_EQ(Quorin::vCNlsMessageWindow::sendChangeLanguage(getpid()), 1);
    // Gives the language thread time to receive the message. The text must still be the old one,
    // as this thread has not processed events yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(text118(), "MPR - Kopfoptionen"); // not before the event loop runs
    // Runs at most 200 rounds of up to 50 ms, about ten seconds, and stops once the text has
    // changed. The limit turns a lost message into a failed check instead of an endless wait.
    for (int i = 0; i < 200 && text118() != "MPR header options"; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(text118(), "MPR header options");
}

TEST_F(NlsSupportTest, WithoutALibraryTheModuleKeepsItsOwnTexts)
{
    // A missing library is no error for the caller: Activate still returns S_OK, and texts and
    // handle remain the module's.
    EXPECT_EQ(nls->Activate(1), com::S_OK);
    EXPECT_EQ(text118(), "MPR - Headeroptionen");
    EXPECT_EQ(handle(), own);
    EXPECT_FALSE(ModuleResources::Instance().UsesLibrary());
}

TEST_F(NlsSupportTest, DamagedLibraryIsNotUsed)
{
    // The file has the right name but no valid content, so it is found and then fails to load. The
    // outcome must equal that of a missing library.
    std::FILE* f = std::fopen((dir.path() / "MoxIf60DEU.res").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("no resources", f);
    std::fclose(f);
    EXPECT_EQ(nls->Activate(1), com::S_OK);
    EXPECT_EQ(text118(), "MPR - Headeroptionen");
    EXPECT_EQ(handle(), own);
}

// TearDown relies on this too: it deactivates after each test, including those that never
// activated or have already deactivated.
TEST_F(NlsSupportTest, DeactivateWithoutActivateIsHarmless)
{
    EXPECT_EQ(nls->Activate(0), com::S_OK);
    EXPECT_EQ(handle(), own);
    EXPECT_EQ(text118(), "MPR - Headeroptionen");
}

} // namespace
} // namespace mox::postproc
