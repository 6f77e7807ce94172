// Contexts: the settings and their registry layout, the context object
// created by ProgID from the real module, path building and the start of the
// CAM program through the MPR file type's shell verbs.

#include "postproc/ContextObj.h"
#include "postproc/ContextQuestions.h"
#include "postproc/ContextSettings.h"
#include "postproc/IContext.h"
#include "postproc/IEdProfile.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/tests/FakeMsgLog.h"

#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace mox::postproc {
namespace {

namespace fs = std::filesystem;
using namespace mox::reg;
using testing::FakeMsgLog;

// Build directory, set by the build, that holds the regsvr program and the module under test.
const std::string kBin = MOX_BIN_DIR;
// Key below HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE. Its unnamed value is the default context, and
// each subkey is one context.
const std::string kContexts = "Software\\Dorvan\\Mox\\Context";

// Values in the order the context editor writes them.
using Values = std::vector<std::pair<std::string, std::string>>;

// Writes a context straight into the registry, without the settings class under test. The unnamed
// value of the context's key is the ask list, the comma-separated settings to be asked on a
// reload. A failed ASSERT leaves just this helper, not the calling test.
void putContext(HKEY root, const std::string& name, const Values& values, const std::string& askList = "")
{
    const std::string key = kContexts + "\\" + name;
    for (const auto& [n, v] : values)
        ASSERT_TRUE(regSetString(root, key, n, v));
    ASSERT_TRUE(regSetString(root, key, "", askList));
}

// The order is relied on elsewhere: launch() replaces element 5, CXL, and the path test the last
// one, NM8.
Values fullContext(const std::string& dxf, const std::string& mpr, const std::string& mel)
{
    return {{"Dxf", dxf}, {"Mpr", mpr}, {"Mel", mel}, {"Ini", "/profile/a.ini"},
            {"CSD", "1"}, {"CXL", "2"}, {"NM8", "0"}};
}

// Answers the questions of a reload without a user.
class ScriptedQuestions : public IContextQuestions {
public:
    bool CanAsk() override { return true; }
    // Records the title, so a test can tell which folder was asked for and how often.
    std::optional<std::string> BrowseFolder(QWidget*, const std::string& title, const std::string&) override
    {
        asked.push_back(title);
        return folder;
    }
    std::optional<std::string> OpenProfile(QWidget*, const std::string&) override { return profile; }
    // Records the registry name of the setting and whether the caller permitted cancelling.
    std::optional<int> AskChoice(QWidget*, const CContextSetting& s, bool allowCancel) override
    {
        asked.push_back(s.RegistryName());
        cancellable = allowCancel;
        return choice;
    }
    // The prepared answers. An empty one stands for a question the user cancelled.
    std::optional<std::string> folder, profile;
    std::optional<int> choice;
    std::vector<std::string> asked;
    bool cancellable = false;
};

// Shared ground of the context tests: a registry of their own, a log that collects messages, and
// the context object as a client program would get it.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main program's key, below which contexts are saved.
        ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox", "", ""));
    }
    // The installed questions are a local object of the test body and are gone by now, so the
    // pointer must not stay behind for the next test.
    void TearDown() override { IContextQuestions::Install(nullptr); }

    // The context object of the real module, created by ProgID, with the log.
    com::ComPtr<com::IDispatch> createContext()
    {
        // The module has to be registered before its ProgID can be found. The flag spares a second
        // run when a test creates more than one context.
        if (!registered) {
            EXPECT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/MoxIf60.so"}), 0);
            registered = true;
        }
        com::ComPtr<com::IDispatch> context;
        EXPECT_EQ(com::createInstance("MoxIF60.Context", context), com::S_OK) << com::lastErrorText();
        // The -1 is neither success nor failure, so the check below can tell an untouched result
        // from a written one.
        long ok = -1;
        EXPECT_EQ(com::invoke(context, IContext::Setup, &ok, com::Variant(), logDisp()), com::S_OK);
        EXPECT_EQ(ok, -1); // no name: the caller's preset stands
        return context;
    }
    // Lends the log without giving up ownership; the fixture keeps it alive for the whole test.
    com::IDispatch* logDisp() { return log.get(); }
    // Reduces the entries to level and text, so a whole log can be compared in one expectation.
    std::vector<std::pair<short, std::string>> logged() const
    {
        std::vector<std::pair<short, std::string>> r;
        for (const auto& e : log->entries)
            r.emplace_back(e.level, e.text);
        return r;
    }

    // Declared first, hence set up before the other members and torn down after them.
    mox::testing::ScopedRegistry registry;
    com::ComPtr<FakeMsgLog> log = FakeMsgLog::create();
    bool registered = false;
};

// A default context turns an unknown name into a warning of level 2: the call still succeeds, and
// the name and paths read afterwards are those of the default.
TEST_F(ContextTest, UnknownNameFallsBackToTheDefaultContext)
{
    putContext(HKEY_CURRENT_USER, "Werk", fullContext("/dxf", "/mpr", "/mel"));
    // Names the default context in the unnamed value of the parent key.
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts, "", "Werk"));
    auto context = createContext();

    long ok = 0;
    com::invoke(context, IContext::SetName, &ok, "Nirgends");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(logged(), (std::vector<std::pair<short, std::string>>{
                            {2, "Kontext [Nirgends] nicht gefunden, statt dessen wird versucht den\n voreingestellten "
                                "Kontext [Werk] zu verwenden."}}));
    std::string name, dxf;
    com::invoke(context, IContext::GetName, &name);
    com::invoke(context, IContext::GetDxfPathname, &dxf);
    EXPECT_EQ(name, "Werk");
    EXPECT_EQ(dxf, "/dxf");
    // The status dialog state comes from CSD, which fullContext sets to "1".
    long on = 0;
    com::invoke(context, IContext::GetStatusDialogActivation, &on);
    EXPECT_EQ(on, 1);

    // A null name selects the default context without a message.
    log->entries.clear();
    com::invoke(context, IContext::SetName, &ok, com::Variant());
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(log->entries.empty());
}

// The error names the context that was not found: "Kein Kontext angegeben"
// would read as if none had been named.
TEST_F(ContextTest, UnknownNameWithoutDefaultFailsNamingIt)
{
    // The context exists, but the parent key has no unnamed value, so there is nothing to fall
    // back to.
    putContext(HKEY_CURRENT_USER, "Werk", fullContext("/dxf", "/mpr", "/mel"));
    auto context = createContext();
    long ok = 1;
    com::invoke(context, IContext::SetName, &ok, "Nirgends");
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(logged(), (std::vector<std::pair<short, std::string>>{{3, "[Nirgends] Kontext nicht gefunden"}}));
    std::string dxf;
    com::invoke(context, IContext::GetDxfPathname, &dxf);
    // After the failure the settings stand at their defaults, where a folder is "." and not empty.
    EXPECT_EQ(dxf, ".");
}

// A name must be one registry key, so separators, dot names and control characters are refused.
// "Werk\Unter" does exist as a key and a default context is set, which shows that the refusal
// comes from the name itself and that no fallback follows.
TEST_F(ContextTest, NamesThatAreNoSingleKeyAreRefused)
{
    putContext(HKEY_CURRENT_USER, "Werk", fullContext("/dxf", "/mpr", "/mel"));
    putContext(HKEY_CURRENT_USER, "Werk\\Unter", fullContext("/x", "/x", "/x"));
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts, "", "Werk"));
    auto context = createContext();
    for (const std::string& bad : std::vector<std::string>{"Werk\\Unter", "../Werk", "a/b", "..",
                                                           std::string("Werk\x01", 5), std::string("\t")}) {
        log->entries.clear();
        // Starts at 1 so that the 0 expected below must have been written by the call.
        long ok = 1;
        com::invoke(context, IContext::SetName, &ok, bad);
        EXPECT_EQ(ok, 0) << bad;
        ASSERT_EQ(log->entries.size(), 1u) << bad;
        EXPECT_EQ(log->entries[0].level, 3);
        EXPECT_NE(log->entries[0].text.find("Ungültiger Kontextname"), std::string::npos);
        // Saving applies the same rule, otherwise a context could be stored that cannot be
        // selected.
        EXPECT_FALSE(CContextSettings().Save(bad, true)) << bad;
    }
    // Spaces, parentheses and dots within a name are allowed.
    EXPECT_TRUE(CContextSettings::IsValidName("Werk 2 (alt).x"));
}

// Both hives hold the context "Beide" in different spellings, and a third spelling selects it:
// names match without regard to case, and the current user's values win. A context present just in
// the local machine's hive is found as well.
TEST_F(ContextTest, CurrentUserIsReadBeforeLocalMachine)
{
    putContext(HKEY_LOCAL_MACHINE, "Beide", fullContext("/lm", "/lm", "/lm"));
    putContext(HKEY_CURRENT_USER, "BEIDE", fullContext("/cu", "/cu", "/cu"));
    putContext(HKEY_LOCAL_MACHINE, "Maschine", fullContext("/nur-lm", "/lm", "/lm"), "Mpr");
    auto context = createContext();
    long ok = 0;
    std::string dxf;
    com::invoke(context, IContext::SetName, &ok, "beide");
    com::invoke(context, IContext::GetDxfPathname, &dxf);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(dxf, "/cu");
    com::invoke(context, IContext::SetName, &ok, "Maschine");
    com::invoke(context, IContext::GetDxfPathname, &dxf);
    EXPECT_EQ(dxf, "/nur-lm");

    // Saved again, the context of the local machine lands in the current user's hive.
    CContextSettings settings;
    // The ask list has to come along from the local machine's hive, as the saved copy is checked
    // for it below.
    ASSERT_TRUE(settings.Load("Maschine", nullptr, nullptr));
    EXPECT_TRUE(settings[CContextSetting::Mpr].IsAsked());
    ASSERT_TRUE(settings.Save("Maschine", false));
    std::string value;
    EXPECT_TRUE(regGetString(HKEY_CURRENT_USER, kContexts + "\\Maschine", "Dxf", value));
    EXPECT_EQ(value, "/nur-lm");
    EXPECT_TRUE(regGetString(HKEY_CURRENT_USER, kContexts + "\\Maschine", "", value));
    EXPECT_EQ(value, "Mpr");
    // Each name is listed once although both contexts now lie in both hives, and "BEIDE" appears
    // in the local machine's spelling.
    EXPECT_EQ(CContextSettings::ListNames(), (std::vector<std::string>{"Beide", "Maschine"}));
}

// The names in the list are matched without regard to case: "mpr" marks Mpr. The entry for Dxf is
// ignored.
TEST_F(ContextTest, AskListMarksOnlyWhatItNamesAndNeverDxf)
{
    putContext(HKEY_CURRENT_USER, "K", fullContext("/d", "/m", "/e"), "Dxf,mpr,NM8");
    CContextSettings s;
    ASSERT_TRUE(s.Load("K", nullptr, nullptr));
    for (int i = 0; i < CContextSetting::kCount; ++i)
        EXPECT_EQ(s[i].IsAsked(), i == CContextSetting::Mpr || i == CContextSetting::NM8) << i;
    // The list is rebuilt from the marks with the settings' own spelling, not returned as it was
    // read.
    EXPECT_EQ(s.AskList(), "Mpr,NM8");
    // Marking Dxf directly has no effect either, so the rule does not depend on the way through
    // the registry.
    s[CContextSetting::Dxf].SetAsked(true);
    EXPECT_FALSE(s[CContextSetting::Dxf].IsAsked());
}

// A reload goes through the settings in order. Dxf comes before the cancelled question and is
// read, Mpr keeps its stored value, and the settings behind it stay at the defaults "." and "0"
// although the registry holds others.
TEST_F(ContextTest, CancelledQuestionOnReloadKeepsLaterDefaultsAndIsIncomplete)
{
    putContext(HKEY_CURRENT_USER, "K", fullContext("/d", "/m", "/e"), "Mpr");
    ScriptedQuestions questions;
    IContextQuestions::Install(&questions);
    // Created in the test program and not through the ProgID, so that it asks the questions
    // installed just above.
    auto context = CContextObj::create();
    long ok = 0;
    context->Setup(&ok, std::string("K"), logDisp());
    ASSERT_EQ(ok, 1);
    EXPECT_TRUE(questions.asked.empty()); // selecting asks nothing

    long complete = 1;
    context->Reload(&complete, nullptr);
    EXPECT_EQ(complete, 0);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"Pfad zu den Makroprogrammen"}));
    // A reference to the live settings; the checks after the second reload read the new values
    // through it.
    const CContextSettings& s = context->Settings();
    EXPECT_EQ(s[CContextSetting::Dxf].Value(), "/d");
    EXPECT_EQ(s[CContextSetting::Mpr].Value(), "/m");
    EXPECT_EQ(s[CContextSetting::Mel].Value(), ".");
    EXPECT_EQ(s[CContextSetting::Ini].Value(), ".");
    EXPECT_EQ(s[CContextSetting::CSD].Value(), "0");

    // Answered, the reload is complete and takes the answer.
    questions.folder = "/anderswo";
    context->Reload(&complete, nullptr);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(s[CContextSetting::Mpr].Value(), "/anderswo");
    EXPECT_EQ(s[CContextSetting::NM8].Value(), "0");
    EXPECT_EQ(s[CContextSetting::CSD].Value(), "1");
}

// CSD is marked to be asked, but nobody can answer. The reload must report that as an error and
// return, not wait in a dialog.
TEST_F(ContextTest, ReloadWithoutADisplayAsksNothingAndIsIncomplete)
{
    putContext(HKEY_CURRENT_USER, "K", fullContext("/d", "/m", "/e"), "CSD");
    auto context = createContext(); // the module's own questions: offscreen nobody answers
    long ok = 0, complete = 1;
    com::invoke(context, IContext::SetName, &ok, "K");
    ASSERT_EQ(ok, 1);
    // The cast gives the null argument the type of an interface pointer, as a caller without a
    // profile editor would pass it.
    EXPECT_EQ(com::invoke(context, IContext::Reload, &complete, static_cast<com::IUnknown*>(nullptr)), com::S_OK);
    EXPECT_EQ(complete, 0);
    ASSERT_EQ(log->entries.size(), 1u);
    EXPECT_EQ(log->entries[0].level, 3);
    EXPECT_NE(log->entries[0].text.find("ohne Bildschirm"), std::string::npos) << log->entries[0].text;

    // Without a current context the reload resets and is complete.
    com::invoke(context, IContext::SetName, &ok, "");
    com::invoke(context, IContext::Reload, &complete, static_cast<com::IUnknown*>(nullptr));
    EXPECT_EQ(complete, 1);
}

// The two members of the profile editor that a reload of the profile setting calls.
struct FakeEdProfileDesc {
    // Carries the identifier of the real interface, so code asking for the profile editor accepts
    // this object.
    static constexpr com::Guid iid = IEdProfile::iid;
    template <class T>
    static constexpr auto table =
        com::dispatchTable<T>(com::method<&T::GetFile>(IEdProfile::GetFile, "GetFile"),
                              com::method<&T::LoadProfileDialog>(IEdProfile::LoadProfileDialog, "LoadProfileDialog"));
};

// Stands in for the profile editor: it notes the file its dialog was started with and answers as
// the test prescribes.
class FakeEdProfile : public com::Object<FakeEdProfile, com::Dispatch<FakeEdProfile, FakeEdProfileDesc>> {
public:
    void GetFile(std::string* file) { *file = loaded; }
    // A cancelled dialog leaves the result untouched, so the caller has to preset it.
    void LoadProfileDialog(std::optional<std::string> initial, long* ok)
    {
        started = initial;
        if (answer)
            *ok = 1;
    }
    bool answer = false;
    std::string loaded = "/profile/geladen.ini";
    // The preset text differs from an empty optional, which means the dialog was opened without a
    // starting file.
    std::optional<std::string> started = "<not called>";
};

// Editing the profile setting opens the editor's dialog when the request carries an editor. An
// empty setting passes no starting file and then takes the name the editor reports; a filled one
// passes its text and keeps it. Cancelling empties the setting and marks the request as cancelled.
TEST_F(ContextTest, ProfileSettingIsAskedThroughTheProfileEditor)
{
    ScriptedQuestions questions;
    IContextQuestions::Install(&questions);
    auto editor = FakeEdProfile::create();
    CContextSettings s;
    CContextSetting& ini = s[CContextSetting::Ini];
    struct Case {
        const char* value;
        bool answer;
        std::optional<std::string> started;
        const char* result;
        bool cancelled;
    };
    const Case cases[] = {
        {"", true, std::nullopt, "/profile/geladen.ini", false}, // empty: takes the loaded file
        {"/p/start", true, "/p/start", "/p/start", false}, // else keeps its text
        {"/p/start", false, "/p/start", "", true}, // cancelled: emptied
    };
    for (const Case& c : cases) {
        ini.SetValue(c.value);
        editor->answer = c.answer;
        // A new request for each case, as a cancelled mark from an earlier one would spoil the
        // comparison.
        ReloadRequest request;
        request.edProfile = editor->identity();
        EXPECT_EQ(ini.Edit(nullptr, &request), c.answer) << c.value;
        EXPECT_EQ(editor->started, c.started);
        EXPECT_EQ(ini.Value(), c.result);
        EXPECT_EQ(request.cancelled, c.cancelled);
    }
    // Without an editor the file dialog answers.
    questions.profile = "/p/gewaehlt.ini";
    EXPECT_TRUE(ini.Edit(nullptr, nullptr));
    EXPECT_EQ(ini.Value(), "/p/gewaehlt.ini");
}

// Edit returns whether the setting changed, not whether the question was answered: repeating the
// answer 0 gives false. The stored text and the shown text differ, with "1" shown as "Ja" and
// empty text as "Nein".
TEST_F(ContextTest, ChoiceSettingsStoreTheirAnswer)
{
    ScriptedQuestions questions;
    IContextQuestions::Install(&questions);
    CContextSettings s;
    CContextSetting& nm8 = s[CContextSetting::NM8];
    questions.choice = 1;
    EXPECT_TRUE(nm8.Edit(nullptr, nullptr));
    // Without a reload request the question is asked without a way to cancel.
    EXPECT_FALSE(questions.cancellable);
    EXPECT_EQ(nm8.Value(), "1");
    EXPECT_EQ(nm8.DisplayValue(), "Ja");
    questions.choice = 0; // "Nein" stores empty text
    EXPECT_TRUE(nm8.Edit(nullptr, nullptr));
    EXPECT_EQ(nm8.Value(), "");
    EXPECT_EQ(nm8.GetNumber(), 0);
    EXPECT_EQ(nm8.DisplayValue(), "Nein");
    EXPECT_FALSE(nm8.Edit(nullptr, nullptr)); // the same answer changes nothing

    // As part of a reload the question may be cancelled, and the missing answer is passed on
    // through the request.
    ReloadRequest request;
    questions.choice.reset();
    EXPECT_FALSE(nm8.Edit(nullptr, &request));
    EXPECT_TRUE(questions.cancellable);
    EXPECT_TRUE(request.cancelled);
}

// GetNumber takes yes, on and true in any spelling as 1 and otherwise reads a leading number: "
// -2x" gives -2, and the text of 5000 nines stops at 1000000000. IsOn is stricter and is not the
// same as a number of 1: " 1" counts as 1 but is not on, and CXL is not on even with "YES".
TEST_F(ContextTest, NumbersAndOnStatesOfSettings)
{
    struct Case {
        int index;
        std::string text; // owns the long text below, which a pointer would outlive
        long number;
        bool on;
    };
    const Case cases[] = {
        {CContextSetting::CSD, "yes", 1, true},
        {CContextSetting::CSD, "On", 1, true},
        {CContextSetting::NM8, "TRUE", 1, true},
        {CContextSetting::NM8, "1", 1, true},
        {CContextSetting::CSD, "off", 0, false},
        {CContextSetting::CSD, "Nein", 0, false},
        {CContextSetting::CXL, "YES", 1, false},
        {CContextSetting::CXL, "  -2x", -2, false},
        {CContextSetting::CXL, "+3", 3, false},
        {CContextSetting::CSD, " 1", 1, false},
        {CContextSetting::CXL, std::string(5000, '9'), 1000000000, false},
        {CContextSetting::CXL, "", 0, false},
    };
    CContextSettings s;
    for (const Case& c : cases) {
        s[c.index].SetValue(c.text);
        EXPECT_EQ(s[c.index].GetNumber(), c.number) << c.text;
        EXPECT_EQ(s[c.index].IsOn(), c.on) << c.text;
    }
}

// The low flag bits choose the extension: 0 mpr, 1 ply, 2 var, 3 ktr. Bit 15 leaves the directory
// out. With nm8 set, names are cut into pieces of eight counted from the end: SCHRANKTUER_LINKS
// has 17 characters and becomes S, CHRANKTU and ER_LINKS. The directory's own parts are cut the
// same way, so AUFTRAEGE2001 gives AUFTR and AEGE2001.
TEST(ContextPath, BuildsOutputPathsFromDrawingPaths)
{
    struct Case {
        const char* drawing;
        const char* directory;
        bool nm8;
        unsigned flags;
        const char* result;
    };
    const Case cases[] = {
        {"/cad/SCHRANKTUER_LINKS.dxf", "/MPR", true, 0, "/MPR/S/CHRANKTU/ER_LINKS.mpr"},
        {"/cad/TUER.dxf", "/MPR", true, 0, "/MPR/TUER.mpr"},
        {"/cad/ABCDEFGH.dxf", "/MPR", true, 0, "/MPR/ABCDEFGH.mpr"},
        {"/cad/TEIL.dxf", "/AUFTRAEGE2001", true, 0, "/AUFTR/AEGE2001/TEIL.mpr"},
        {"/CAD/TUER.DXF", "/MEL", false, 0x8001, "TUER.ply"},
        {"/CAD/TUER.DXF", "/MEL", false, 2, "/MEL/TUER.var"},
        {"/CAD/TUER.DXF", "/MEL/", false, 3, "/MEL/TUER.ktr"},
        {"TUER", ".", false, 0, "./TUER.mpr"},
        {"/a/b.c/TUER.x.dxf", "", false, 0, "/TUER.x.mpr"},
        {"/cad/SCHRANKTUER_LINKS.dxf", "/MPR", true, 0x8000, "S/CHRANKTU/ER_LINKS.mpr"},
        // Dots that are not a whole cut name stay; uncut names are never folders.
        {"/cad/...EVILNAME.dxf", "/MPR", true, 0, "/MPR/.../EVILNAME.mpr"},
        {"/cad/...dxf", "/MPR", true, 0, "/MPR/...mpr"},
        {"/cad/..EVILNAME.dxf", "/MPR", false, 0, "/MPR/..EVILNAME.mpr"},
    };
    for (const Case& c : cases) {
        // The path is input and output at once: it goes in as the drawing and comes back as the
        // output path.
        std::string path = c.drawing;
        EXPECT_TRUE(CContextObj::BuildPathname(path, c.directory, c.nm8, c.flags)) << c.drawing;
        EXPECT_EQ(path, c.result) << c.drawing;
    }
}

// The limit is 259 characters. The first case has 251 for the folder and 9 for "/TEIL.mpr", 260 in
// all. In the second the 236 letters fall into 30 folders, which adds 29 separators. A name such
// as "..EVILNAME" would be cut into ".." and "EVILNAME" and climb out of the output folder.
TEST(ContextPath, PathsThatCannotBeBuiltFailUnchanged)
{
    const std::string longDir = "/" + std::string(250, 'd');
    struct Case {
        std::string drawing;
        std::string directory;
        bool nm8;
        int error;
    };
    const Case cases[] = {
        {"/cad/TEIL.dxf", longDir, false, IDS_CTX_PATHTOOLONG},
        // 247 characters that the cutting grows past the limit.
        {"/cad/TEIL.dxf", "/" + std::string(236, 'e'), true, IDS_CTX_PATHTOOLONG},
        {"/cad/", "/MPR", false, IDS_CTX_PATHNOTITLE},
        {"", "/MPR", false, IDS_CTX_PATHNOTITLE},
        // A cut that leaves "." or ".." in front would lead out of the folder.
        {"/cad/..EVILNAME.dxf", "/MPR", true, IDS_CTX_PATHLEAVES},
        {"/cad/.ABCDEFGH.dxf", "/MPR", true, IDS_CTX_PATHLEAVES},
        {"/cad/..ABCDEFGH12345678.dxf", "/MPR", true, IDS_CTX_PATHLEAVES},
        {"/cad/TEIL.dxf", "/MPR/..ABCDEFGH", true, IDS_CTX_PATHLEAVES},
    };
    for (const Case& c : cases) {
        std::string path = c.drawing;
        int error = 0;
        // Passes bit 14, the request to create folders, so a path is refused in this mode as well.
        EXPECT_FALSE(CContextObj::BuildPathname(path, c.directory, c.nm8, 0x4000, &error)) << c.drawing;
        EXPECT_EQ(path, c.drawing);
        EXPECT_EQ(error, c.error);
    }
    // Exactly at the limit it still fits.
    std::string path = "/cad/T.dxf";
    // The folder takes 253 characters and "/T.mpr" 6, which is exactly 259.
    EXPECT_TRUE(CContextObj::BuildPathname(path, "/" + std::string(252, 'd'), false, 0));
    EXPECT_EQ(path.size(), CContextObj::kMaxPath);
}

// Follows a path from the stored context through the module to the disk: both the output folder
// and the drawing's name are cut, and the folders must exist afterwards so that the file can be
// written at once.
TEST_F(ContextTest, MprPathnameCreatesTheCutFoldersAndFailsCleanly)
{
    // "/tmp/c-XXXXXX": components of at most eight characters stay whole.
    mox::testing::ScopedTempDir dir("c");
    const std::string mpr = dir.str() + "/AUFTRAEGE2001";
    Values values = fullContext("/d", mpr, "/mel");
    // Relies on NM8 being the last entry of fullContext.
    values.back().second = "1"; // NM8
    putContext(HKEY_CURRENT_USER, "K", values);
    auto context = createContext();
    long ok = 0;
    com::invoke(context, IContext::SetName, &ok, "K");

    std::string path = "/cad/SCHRANKTUER_LINKS.dxf";
    EXPECT_EQ(com::invoke(context, IContext::GetMprPathname, &path), com::S_OK);
    EXPECT_EQ(path, dir.str() + "/AUFTR/AEGE2001/S/CHRANKTU/ER_LINKS.mpr");
    EXPECT_TRUE(fs::is_directory(dir.str() + "/AUFTR/AEGE2001/S/CHRANKTU"));

    // The Mel path with its type only builds; it creates no folder without bit 14.
    path = "/cad/TUER.dxf";
    // The type 1 selects the extension ply.
    EXPECT_EQ(com::invoke(context, IContext::GetMelPathname, &path, short(1)), com::S_OK);
    EXPECT_EQ(path, "/mel/TUER.ply");
    EXPECT_FALSE(fs::exists("/mel"));

    // A path that cannot be built comes back empty with an error, never as the drawing.
    path = "/cad/" + std::string(300, 'x') + ".dxf";
    // The 300 characters alone exceed the limit. BuildPathname leaves the drawing's path in place
    // on failure, so the method has to empty it: a caller that ignored the error could otherwise
    // write over the drawing.
    EXPECT_EQ(com::invoke(context, IContext::GetMprPathname, &path), com::E_FAIL);
    EXPECT_EQ(path, "");
    ASSERT_EQ(log->entries.size(), 1u);
    EXPECT_EQ(log->entries[0].level, 3);
    EXPECT_NE(log->entries[0].text.find("länger als 259 Zeichen"), std::string::npos);
}

// A relative MPR folder (the default ".") is taken from the working
// directory, and the path comes back whole: the log names where the file lies.
TEST_F(ContextTest, MprPathnameOfARelativeFolderIsWhole)
{
    mox::testing::ScopedTempDir dir("c");
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end, before the temporary folder is removed.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    putContext(HKEY_CURRENT_USER, "K", fullContext("/d", ".", "/mel"));
    auto context = createContext();
    long ok = 0;
    com::invoke(context, IContext::SetName, &ok, "K");
    std::string path = "/cad/Werkstueck.dxf";
    EXPECT_EQ(com::invoke(context, IContext::GetMprPathname, &path), com::S_OK);
    // Compared in canonical form, because the temporary folder may be reached through a symbolic
    // link while the working directory is reported resolved.
    EXPECT_EQ(path, (fs::canonical(dir.path()) / "Werkstueck.mpr").string());
    fs::current_path(cwd);
}

// Values of 100000 characters stand in two paths and in the ask list. The context still loads and
// returns the long text whole; just building a path from it fails. The CXL text holds format
// directives, which would do harm if it were ever used as a format string, and as it is no number,
// no launch program is named.
TEST_F(ContextTest, HugeRegistryValuesAreReadAndNeverCrash)
{
    const std::string huge(100000, 'h');
    putContext(HKEY_CURRENT_USER, "K", {{"Dxf", huge}, {"Mpr", huge}, {"CXL", "\x7F\xC3\xA4%s%n"}}, huge);
    auto context = createContext();
    long ok = 0;
    com::invoke(context, IContext::SetName, &ok, "K");
    EXPECT_EQ(ok, 1);
    std::string dxf, path = "/cad/a.dxf";
    com::invoke(context, IContext::GetDxfPathname, &dxf);
    EXPECT_EQ(dxf, huge);
    EXPECT_EQ(com::invoke(context, IContext::GetMprPathname, &path), com::E_FAIL);
    std::string launcher;
    com::invoke(context, IContext::GetLaunchApplication, &launcher);
    EXPECT_EQ(launcher, "");
}

// The CAM program: a script registered as the MPR file type's verbs that
// writes the arguments it got into a file, one per line.
class LaunchTest : public ContextTest {
protected:
    // Lays out the script after the base class has prepared the registry. The script writes to a
    // temporary name and renames it, so a waiting test does not see a half-written file.
    void SetUp() override
    {
        ContextTest::SetUp();
        // The space in the name makes the quotes in the registered command necessary.
        script = dir.str() + "/cam program.sh";
        std::ofstream(script)
            << "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
        fs::permissions(script, fs::perms::owner_all);
        // Quotes in the folder name show whether the path still reaches the program as one
        // argument.
        mprDir = dir.str() + "/MPR \"Ausgabe\"";
    }
    // Registers both verbs with "%1" as the place of the file. The merge verb adds an argument of
    // its own, by which the tests tell the two apart.
    void registerVerbs()
    {
        ASSERT_TRUE(
            regSetString(HKEY_CLASSES_ROOT, "mprFileType\\shell\\open\\command", "", "\"" + script + "\" \"%1\""));
        ASSERT_TRUE(regSetString(HKEY_CLASSES_ROOT, "mprFileType\\shell\\mprmerge\\command", "",
                                 "\"" + script + "\" -merge \"%1\""));
    }
    // The arguments the script got; empty when it did not run within a while.
    std::vector<std::string> arguments()
    {
        const fs::path out = dir / "args.txt";
        // Waits up to 200 times 25 ms, five seconds, since the program runs on its own after the
        // launch call has returned.
        for (int i = 0; i < 200 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Removed so that the next call waits for a new run and does not read the old arguments
        // again.
        fs::remove(out);
        return lines;
    }
    // Stores a context with the given CXL value, selects it in a new context object and returns
    // the result of the launch.
    long launch(const std::string& cxl, const com::Variant& drawing)
    {
        Values values = fullContext("/d", mprDir, "/e");
        // Element 5 is CXL in the order of fullContext.
        values[5].second = cxl;
        putContext(HKEY_CURRENT_USER, "K", values);
        auto context = createContext();
        long ok = 0;
        com::invoke(context, IContext::SetName, &ok, "K");
        EXPECT_EQ(ok, 1);
        // Reset after the selection, so a result of 1 left over from it cannot pass for a
        // successful launch.
        ok = -1;
        EXPECT_EQ(com::invoke(context, IContext::LaunchApplication, drawing, "-inch", &ok), com::S_OK);
        return ok;
    }

    mox::testing::ScopedTempDir dir{"mox-launch"};
    std::string script, mprDir;
};

// CXL chooses the verb: 1, or a word for yes, runs the open command and 2 the merge command, while
// 0 and 3 start nothing and return 0. The program gets the path of the MPR file and not of the
// drawing, with its spaces and quotes intact. The "-inch" given to the call does not appear among
// the arguments.
TEST_F(LaunchTest, StartsTheVerbOfTheSettingWithTheMprPathAsOneArgument)
{
    registerVerbs();
    const std::string drawing = "/cad/Teil \"A\" 1.dxf";
    const std::string mpr = mprDir + "/Teil \"A\" 1.mpr";
    EXPECT_EQ(launch("YES", drawing), 1);
    EXPECT_EQ(arguments(), (std::vector<std::string>{mpr}));
    EXPECT_EQ(launch("2", drawing), 1);
    EXPECT_EQ(arguments(), (std::vector<std::string>{"-merge", mpr}));

    EXPECT_EQ(launch("3", drawing), 0);
    EXPECT_EQ(launch("0", drawing), 0);
    EXPECT_EQ(launch("YES", com::Variant()), 1); // no file: reported as done, nothing started
    EXPECT_FALSE(fs::exists(dir / "args.txt"));
}

// The open command decides whether the setting is available at all, so even the registered merge
// verb is not used without it.
TEST_F(LaunchTest, WithoutTheOpenCommandNothingIsStarted)
{
    // Only the merge verb: the file type has no open command.
    ASSERT_TRUE(regSetString(HKEY_CLASSES_ROOT, "mprFileType\\shell\\mprmerge\\command", "", "\"" + script + "\" %1"));
    CContextSettings defaults;
    EXPECT_EQ(defaults[CContextSetting::CXL].Value(), "0");
    EXPECT_FALSE(defaults[CContextSetting::CXL].IsAvailable());
    ScriptedQuestions questions;
    IContextQuestions::Install(&questions);
    questions.choice = 2;
    // The prepared answer 2 must not be fetched: an unavailable setting returns false before any
    // question is asked.
    EXPECT_FALSE(defaults[CContextSetting::CXL].Edit(nullptr, nullptr));
    EXPECT_TRUE(questions.asked.empty());

    EXPECT_EQ(launch("2", "/cad/a.dxf"), 0);
    // Waits the full five seconds before it concludes that nothing ran.
    EXPECT_EQ(arguments(), std::vector<std::string>{});
}

// The command is registered but its program file does not exist. The launch has to notice this
// itself, return 0 and log a single message.
TEST_F(LaunchTest, AProgramThatCannotStartIsReported)
{
    ASSERT_TRUE(
        regSetString(HKEY_CLASSES_ROOT, "mprFileType\\shell\\open\\command", "", "\"" + dir.str() + "/fehlt\" \"%1\""));
    EXPECT_EQ(launch("1", "/cad/a.dxf"), 0);
    ASSERT_EQ(log->entries.size(), 1u);
    EXPECT_NE(log->entries[0].text.find("Carvex konnte nicht gestartet werden"), std::string::npos);
}

} // namespace
} // namespace mox::postproc
