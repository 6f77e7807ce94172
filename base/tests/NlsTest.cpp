/*
 * Drives the language manager vCNls through its public calls and checks the texts, exceptions and
 * listener events that come out. A test registers a library by base path with addResource, reads
 * texts through the handle it gets back, and may switch the language in between; the file looked
 * for is base path plus language code plus ".res". The manager is one shared instance, so the
 * fixture releases it after each test and the next one begins without libraries or language. The
 * language is read from the registry at the first registration, so a test that wants another one
 * must write the registry value before addResource.
 */
#include "base/Nls.h"
#include "base/NlsMessageWindow.h"
#include "base/NlsResource.h"
#include "base/NlsThrow.h"
#include "base/tests/NlsTestSupport.h"

#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Quorin;
using namespace nlstest;

namespace {

// Members are built in the order written, so the manager exists before the scoped registry; that
// works because creating it leaves the language empty. TearDown runs before the members are
// destroyed, so the manager is released while the listener it may point to still exists.
class NlsManager : public ::testing::Test {
protected:
    void TearDown() override { vCNls::releaseInstance(); }

    vCNls* nls = vCNls::Instance(false);
    HINSTANCE none = nullptr;
    mox::testing::ScopedRegistry registry;
    RecordingListener listener;

    // Returns by value, since out ends with the call. The default parameter "x" makes a text with
    // a placeholder come back filled in, not raw.
    CQString text(vCNlsText* handle, std::uint32_t id, const CQString& p1 = "x")
    {
        CQString out;
        return nls->readNlsText(out, handle, id, p1);
    }
};

// The caller names E, and F is deduced. An exception of another type passes through and fails the
// test in the framework. The tag is the throwing method plus a number, which tells two throws of
// one method apart.
template <class E, class F>
void expectThrow(F f, std::int32_t code, const std::string& tag)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << tag;
    } catch (const E& e) {
        EXPECT_EQ(e.getErrorCode(), code) << tag;
        EXPECT_EQ(e.getMethod(), tag);
    }
}

} // namespace

TEST_F(NlsManager, ReadsTextsOfARegisteredLibraryWithParameters)
{
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    CQString out, code;
    // Nothing is set in the registry, so the language falls back to DEU.
    EXPECT_EQ(nls->getLanguage(code), "DEU");
    EXPECT_EQ(nls->readNlsText(out, texts, 1, "a.dxf"), "Datei a.dxf fehlt");
    EXPECT_EQ(nls->readNlsText(out, texts, 1), "Datei #1# fehlt"); // raw, placeholder kept
    EXPECT_EQ(nls->readNlsText(out, texts, 4, "x"), "Größe");
    EXPECT_EQ(nls->readNlsText(out, texts, 5, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"), "a b c d e f g h i j");
    // Here the text itself is passed in place of a handle and an ID, and it goes through the same
    // kind of substitution.
    EXPECT_EQ(nls->readNlsText(out, "Datei %1 fehlt", 0, "b.dxf"), "Datei b.dxf fehlt");
    // IDs are positions in the list of registered libraries and count from 0.
    EXPECT_EQ(nls->getResourceId(texts), 0u);
    EXPECT_EQ(nls->getResourceHandle(0u), texts);
    EXPECT_EQ(nls->getResourceHandle(basePath("NlsTest")), texts);
    EXPECT_NE(nls->getModuleHandle(texts), nullptr);
}

TEST_F(NlsManager, MissingTextIdThrowsLoadString)
{
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    try {
        text(texts, 999);
        FAIL() << "no exception";
    } catch (const vCNlsException::OperatingSystemException& e) {
        EXPECT_EQ(e.getErrorText(), "::LoadString");
        EXPECT_EQ(e.getMethod(), "vCNlsResource::loadNlsText 1");
        EXPECT_EQ(e.getErrorCode(), vCNlsResource::ErrorResourceNameNotFound);
    }
    // 0x10000 is the first ID that does not fit into 16 bits. Cut down to 16 bits it would turn
    // into 0, so it has to fail and not read some other text.
    EXPECT_THROW(text(texts, 0x10000), vCNlsException::OperatingSystemException);
}

TEST_F(NlsManager, SameBasePathIsCountedAndReleasedInOrder)
{
    vCNlsText* first = nls->addResource(basePath("NlsTest"), none);
    // The second registration of the same path returns the same handle and raises its count to 2,
    // so two releases are needed.
    EXPECT_EQ(nls->addResource(basePath("NlsTest"), none), first);
    vCNlsText* second = nls->addResource(basePath("NlsSecond"), none);
    ASSERT_EQ(nls->getResourceId(second), 1u);

    nls->releaseResource(first); // only lowers the count
    EXPECT_EQ(nls->getResourceId(first), 0u);
    EXPECT_EQ(text(first, 6), "Sprache: Deutsch");
    // The count reaches 0 and the entry goes. The second library moves up from ID 1 to ID 0, so an
    // ID must not be kept across a release.
    nls->releaseResource(first);
    EXPECT_EQ(nls->getResourceId(second), 0u);
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceId(first); }, 2, "vCNls::getResourceId 2");
    // Reading a text looks up the handle first, so it ends in the same getResourceId exception.
    expectThrow<vCNlsException::ResourceNotFound>([&] { text(first, 6); }, 2, "vCNls::getResourceId 2");
}

// The codes tell the cases apart: 1 means that nothing is registered, 2 that no entry matches, and
// 3 that an index is out of range, whether the list is empty or not.
TEST_F(NlsManager, LookupsOfUnknownHandlesAndPathsThrow)
{
    int foreign = 0;
    auto* stranger = reinterpret_cast<vCNlsText*>(&foreign); // never dereferenced
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceHandle(0u); }, 3, "vCNls::getResourceHandle 3");
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceHandle(CQString("x")); }, 1,
                                                  "vCNls::getResourceHandle 1");
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceId(stranger); }, 1, "vCNls::getResourceId 1");
    CQString code;
    expectThrow<vCNlsException::AttributeNotAvailable>([&] { nls->getLanguage(code); }, 2, "vCNls::getLanguage 2");

    // With one library registered the same stranger now gives code 2 instead of 1. getModuleHandle
    // reports the tag of getResourceId because it finds the handle through it.
    nls->addResource(basePath("NlsTest"), none);
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceId(stranger); }, 2, "vCNls::getResourceId 2");
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getModuleHandle(stranger); }, 2, "vCNls::getResourceId 2");
    // Base paths compare with letter case.
    std::string other = basePath("NlsTest");
    // Turns the last letter of "NlsTest" around, so the path ends in "NlsTesT" and differs in case
    // alone.
    other.back() = 'T';
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceHandle(other); }, 2,
                                                  "vCNls::getResourceHandle 2");
    expectThrow<vCNlsException::ResourceNotFound>([&] { nls->getResourceHandle(1u); }, 3, "vCNls::getResourceHandle 3");
}

TEST_F(NlsManager, LanguageThreadStartsOnlyWithTheCreatingCall)
{
    // The instance already exists from the fixture, so the flag has no effect: same pointer, no
    // thread and an empty window name.
    EXPECT_EQ(vCNls::Instance(true), nls);
    EXPECT_EQ(vCNls::languageWindowName(), "");
    vCNls::releaseInstance();
    // The released pointer is stale, so the member takes the new instance.
    nls = vCNls::Instance(true);
    const std::string name = vCNls::languageWindowName();
    // rfind with position 0 tests for a prefix: process 4711 gives a name that starts with
    // "vCNls4711_".
    EXPECT_EQ(name.rfind("vCNls" + std::to_string(getpid()) + "_", 0), 0u) << name;
    CQString code;
    EXPECT_THROW(nls->getLanguage(code), vCNlsException::AttributeNotAvailable); // fresh, empty language
    // TearDown releases once more after this, so releaseInstance has to accept that no instance is
    // left.
    vCNls::releaseInstance(); // ends the thread
    EXPECT_EQ(vCNls::languageWindowName(), "");
    for (const std::string& window : vCNlsMessageWindow::windowsOfProcess(getpid()))
        EXPECT_NE(window, name);
}

TEST_F(NlsManager, RegistryLanguageSelectsTheLibrary)
{
    setRegistryLanguage("ENG");
    nls->registerListener(&listener);
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    EXPECT_EQ(text(texts, 1, "a.dxf"), "File a.dxf is missing");
    // The one event comes from reading the language at the first registration; loading the library
    // afterwards adds none.
    EXPECT_EQ(listener.events, std::vector<std::string>{"changed"});
}

TEST_F(NlsManager, ChangeSwitchesEveryLibraryAndNotifiesEachListenerOnce)
{
    RecordingListener other;
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    nls->registerListener(&listener);
    nls->registerListener(&other);
    nls->changeLanguage("ENG");
    EXPECT_EQ(text(texts, 6), "Language: English");
    // Checked before the calls of requestLanguage below, because a further change would add
    // further events.
    EXPECT_EQ(listener.events, std::vector<std::string>{"changed"});
    EXPECT_EQ(other.events, std::vector<std::string>{"changed"});
    nls->requestLanguage("DEU", 0, ""); // any mode but 1 does nothing
    EXPECT_EQ(text(texts, 6), "Language: English");
    nls->requestLanguage("DEU", 1, "");
    EXPECT_EQ(text(texts, 6), "Sprache: Deutsch");
}

// A change is all or nothing. NlsTest does have an English library, yet it stays German because
// NlsSecond has none, and the listener hears the path that failed instead of "changed".
TEST_F(NlsManager, MissingFileOfOneLibraryStopsTheWholeChange)
{
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    nls->addResource(basePath("NlsSecond"), none); // has no English library
    nls->registerListener(&listener);
    nls->changeLanguage("ENG");
    CQString code;
    EXPECT_EQ(nls->getLanguage(code), "DEU");
    EXPECT_EQ(text(texts, 6), "Sprache: Deutsch");
    EXPECT_EQ(listener.events, std::vector<std::string>{"missing DEU ENG " + basePath("NlsSecondENG.res")});
}

TEST_F(NlsManager, RefusesLanguageCodesThatAreNoCodes)
{
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    nls->registerListener(&listener);
    // The entries are wrong in length or hold something other than a plain letter. The last one
    // looks like three letters but is four bytes, since its first letter takes two in UTF-8.
    for (const char* bad : {"../../etc/passwd", "EN/", "/ENG", "ENGL", "EN", "", "E1G", "EN.", "ENG\n", "\xC3\x84NG"}) {
        listener.events.clear();
        nls->changeLanguage(bad);
        CQString code;
        EXPECT_EQ(nls->getLanguage(code), "DEU") << bad;
        // The path at the end of the event is empty: the code is refused before a file name is
        // made from it.
        EXPECT_EQ(listener.events, std::vector<std::string>{"missing DEU " + std::string(bad) + " "}) << bad;
    }
    EXPECT_EQ(text(texts, 6), "Sprache: Deutsch");
}

TEST_F(NlsManager, BadRegistryLanguageBuildsNoPathAndFallsBackToTheProgram)
{
    setRegistryLanguage("../NlsTestENG");
    nls->registerListener(&listener);
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    // Two events: first the refused change, with no previous language, then the library that
    // cannot be loaded while the language is still empty, so all three fields are blank. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"missing  ../NlsTestENG ", "missing   "}));
    EXPECT_EQ(text(texts, 1, "x"), "Eingebauter Text x"); // the program's built-in text
}

TEST_F(NlsManager, ReadsTheRegistryLanguage)
{
    EXPECT_EQ(vCNls::readRegistryLanguage(), "DEU"); // no key
    // Creates the key through another value, so that the key exists and "Language" does not.
    mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Other", "x");
    EXPECT_EQ(vCNls::readRegistryLanguage(), "DEU"); // key without the value
    setRegistryLanguage("ENG");
    EXPECT_EQ(vCNls::readRegistryLanguage(), "ENG");
    setRegistryLanguage("");
    EXPECT_EQ(vCNls::readRegistryLanguage(), "");
}

TEST_F(NlsManager, ListenersSurviveThrowsAndUnregistering)
{
    // Throws an int and not a std::exception, so the manager must catch whatever a listener throws
    // for the others to be told.
    struct Throwing : vCNlsListener {
        void updateLanguageChanged(vCNls*) override { throw 1; }
    } throwing;
    // Changes the listener list while the manager is walking through it: it takes out itself and
    // one that is still to be called.
    struct Leaving : vCNlsListener {
        vCNlsListener* alsoRemove = nullptr;
        int calls = 0;
        void updateLanguageChanged(vCNls* n) override
        {
            ++calls;
            n->unregisterListener(this);
            n->unregisterListener(alsoRemove);
        }
    } leaving;
    RecordingListener removed;
    leaving.alsoRemove = &removed;

    // The order matters: the throwing listener comes first so that the rest prove the walk goes
    // on, and the leaving one stands before the one it removes.
    nls->registerListener(&throwing);
    nls->registerListener(&leaving);
    nls->registerListener(&removed); // taken out by the one before it
    nls->registerListener(&listener);
    nls->registerListener(&listener); // twice: hears twice
    nls->changeLanguage("DEU");
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_TRUE(removed.events.empty());
    EXPECT_EQ(listener.events.size(), 2u);

    nls->unregisterListener(&listener); // removes both entries
    // Of the five registrations just the throwing one is left now, so neither count may move.
    nls->changeLanguage("DEU");
    EXPECT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(leaving.calls, 1);
}

TEST_F(NlsManager, MissingLibraryFileGivesTheBuiltInTexts)
{
    nls->registerListener(&listener);
    vCNlsText* texts = nls->addResource(basePath("NlsAbsent"), none);
    // The first registration reads the language (a change without libraries), then misses the file.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"changed", "missing DEU DEU " + basePath("NlsAbsentDEU.res")}));
    EXPECT_EQ(text(texts, 1, "x"), "Eingebauter Text x");
    // The handle is valid although no library is loaded behind it; the null module shows that
    // texts come from the program.
    EXPECT_EQ(nls->getModuleHandle(texts), nullptr);
    // The 2 in the tag marks the failed read from the program's own texts; a text missing in a
    // loaded library gives 1.
    expectThrow<vCNlsException::OperatingSystemException>(
        [&] { text(texts, 2); }, vCNlsResource::ErrorResourceNameNotFound, "vCNlsResource::loadNlsText 2");
}

TEST_F(NlsManager, DamagedLibraryIsRefusedWithoutCrash)
{
    mox::testing::ScopedTempDir dir("mox-nls");
    const std::string good = basePath("NlsTestDEU.res");
    const auto size = std::filesystem::file_size(good);
    struct Damage {
        const char* name;
        std::uintmax_t keep; // bytes of the good library kept
        const char* tail; // bytes appended
    };
    // Half a library, its first 20 bytes, and bytes that were never one.
    const Damage cases[] = {{"Cut", size / 2, ""}, {"Header", 20, ""}, {"Garbage", 0, "MZ\x90not a library"}};
    for (const Damage& d : cases) {
        std::ifstream in(good, std::ios::binary);
        std::string bytes(d.keep, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(d.keep));
        // The file name carries "DEU", so addResource finds it under the base path without it,
        // such as "CutDEU.res" for "Cut". The temporary stream is closed at the end of the
        // statement, so the bytes are on disk before the library is opened.
        std::ofstream((dir / d.name).string() + "DEU.res", std::ios::binary) << bytes << d.tail;
    }
    // With the version check a damaged library has no readable version: refused.
    for (const Damage& d : cases)
        EXPECT_THROW(nls->addResource((dir / d.name).string(), none), vCNlsException::OperatingSystemException)
            << d.name;
    // Without the check it is not loaded, and texts come from the program.
    // The switch is module-wide: it is back on for the tests after this one.
    struct CheckBackOn {
        vCNls* nls;
        ~CheckBackOn()
        {
            // Runs at the end of the test body, also when an exception leaves it early, and so
            // before TearDown releases the manager that nls points to.
            nls->setVersionCheck(true);
            vCNlsResource::setVersionCheck(true);
        }
    } restore{nls};
    vCNls::switchOffVersionCheck();
    for (const Damage& d : cases) {
        vCNlsText* texts = nls->addResource((dir / d.name).string(), none);
        EXPECT_EQ(nls->getModuleHandle(texts), nullptr) << d.name;
        EXPECT_EQ(text(texts, 1, "y"), "Eingebauter Text y") << d.name;
    }
}
