// The profile editor's rule access by DISPID: the editor class itself (for
// profiles with states a file does not keep, such as a disabled section) and
// the real module MoxIf60.so created by ProgID.

#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/AutoMacro.h"
#include "postproc/EdProfileCtl.h"
#include "postproc/IEdProfile.h"
#include "postproc/ProfileFile.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"
#include "postproc/tests/FakeMsgLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace mox::postproc {
namespace {

using testing::FakeMsgLog;
using Handle = CProfileEditModel::Handle;

// Answers the editor's dialogs without a user.
class AnsweringDialogs : public ui::DialogProvider {
public:
    // An empty optional stands for a cancelled file dialog. Both start empty, so a test must set a
    // path before it can expect a file to be chosen.
    std::optional<std::string> save, open;
    // Cancel by default: an unexpected question in a test stops the operation instead of letting
    // it go on.
    int answer = ui::IDCANCEL;
    std::vector<std::string> asked; // "save", "open", or the message text
    int messageBox(QWidget*, const std::string& text, const std::string&, unsigned) override
    {
        asked.push_back(text);
        return answer;
    }
    std::optional<std::string> openFileName(QWidget*, const ui::FileDialogOptions& o) override
    {
        asked.push_back("open " + o.filter);
        return open;
    }
    // Keeps the options of the latest save dialog, cancelled or not, so a test can check which
    // folder and name the editor proposed.
    ui::FileDialogOptions lastSave;
    std::optional<std::string> saveFileName(QWidget*, const ui::FileDialogOptions& o) override
    {
        lastSave = o;
        asked.push_back("save " + o.defaultExtension);
        return save;
    }
};

// Tests build the tree directly through the model and observe it through IDispatch calls. The
// order of the members matters: registry, directory, dialogs and log are constructed before the
// editor and destroyed after it, and d and model point into the editor, so they must follow it.
class EdProfileRuleAccess : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir;
    AnsweringDialogs dialogs;
    com::ComPtr<FakeMsgLog> log = FakeMsgLog::create();
    com::ComPtr<CEdProfileCtl> editor = CEdProfileCtl::create();
    // The cast names the IEdProfile dispatch base, the interface whose DISPIDs the tests use. This
    // is a raw pointer without a reference of its own; the editor member keeps the object alive.
    com::IDispatch* d = static_cast<com::Dispatch<CEdProfileCtl, IEdProfile>*>(editor.get());
    CProfileEditModel& model = editor->Model();

    EdProfileRuleAccess()
    {
        // Installed before the first call to the editor, so that no call can reach another dialog
        // provider.
        ui::setDialogProvider(&dialogs);
        com::invoke(d, IEdProfile::Setup, static_cast<com::IDispatch*>(log.get()));
    }
    ~EdProfileRuleAccess() override
    {
        // Reset runs in the destructor's body, while the log and the dialogs still exist. The
        // provider is cleared after it, because it points at a member that is about to be
        // destroyed.
        com::invoke(d, IEdProfile::Reset);
        ui::setDialogProvider(nullptr);
    }

    // Returns the section's handle, creating the section when the tree has none with this id. An
    // existing section is returned with whatever it already holds; only a newly made one is sure
    // to have lost its initial rule.
    Handle section(int id)
    {
        if (ProfileNode* node = model.Tree().FindSection(id))
            return model.SectionHandle(*node);
        // The model creates a section together with a rule. That first rule is taken out again
        // below, so that walks report just what the test itself adds.
        model.AddSectionWithRule(id);
        ProfileNode* node = model.Tree().FindSection(id);
        model.Remove(model.HandleOf(node->children.front().get()));
        return model.SectionHandle(*node);
    }
    // Appends at the end of the parent's children, so the order of the calls is the order in the
    // tree. The parent must be a live handle, since its node is dereferenced unchecked.
    Handle add(Handle parent, std::unique_ptr<CTreeObject> object)
    {
        const ProfileNode* node = model.NodeOf(parent);
        return model.InsertObject({model.NodeOf(parent), node->children.size()}, std::move(object));
    }
    // The result text is derived from the selection: "S1" gets "Result S1". This is how the walks
    // below can tell the rules apart.
    Handle rule(Handle parent, const std::string& select, bool enabled = true)
    {
        auto r = std::make_unique<CRule>(select, "Result " + select);
        if (!enabled)
            r->ToggleEnabled();
        return add(parent, std::move(r));
    }
    // Runs a complete iteration and returns one "section id:result text" entry per item, for
    // example "4:Result S1". With autoMacro 0 it collects rules, with 1 free macros.
    std::vector<std::string> walk(long autoMacro)
    {
        std::vector<std::string> seen;
        // Both handles are in and out parameters and form the position of the walk. Zero starts it
        // from the beginning; afterwards each call continues from the handles the previous one
        // wrote.
        long hRule = 0, hSection = 0;
        // The bound turns a walk that never ends into a failed comparison instead of a hanging
        // test.
        for (int guard = 0; guard < 100; ++guard) {
            // The final step also returns S_OK. The end shows only in hRule being 0.
            EXPECT_EQ(com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, autoMacro), com::S_OK);
            if (!hRule)
                break;
            std::string text;
            com::invoke(d, IEdProfile::RuleTextResult, hRule, &text);
            long id = 0, prio = 0;
            com::invoke(d, IEdProfile::SectionData, hSection, &id, &prio);
            seen.push_back(std::to_string(id) + ":" + text);
        }
        return seen;
    }
};

TEST_F(EdProfileRuleAccess, NewProfileYieldsItsEmptyWorkpieceRuleThenNothing)
{
    com::invoke(d, IEdProfile::NewProfile);
    long hRule = 0, hSection = 0;
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    ASSERT_NE(hRule, 0);
    long id = 0, prio = 0;
    EXPECT_EQ(com::invoke(d, IEdProfile::SectionData, hSection, &id, &prio), com::S_OK);
    EXPECT_EQ(id, 2);
    // The marker text proves that the call writes an empty string; a call that left the parameter
    // alone would fail here.
    std::string select = "untouched";
    com::invoke(d, IEdProfile::RuleTextSelect, hRule, &select);
    EXPECT_EQ(select, "");
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    EXPECT_EQ(hRule, 0);
}

// Covers the order of the sections and the three reasons to leave an item out: another kind than
// the one asked for, a disabled item, a disabled section.
TEST_F(EdProfileRuleAccess, WalksEnabledRulesOrFreeMacrosSectionBySectionSkippingDisabledSections)
{
    const Handle work = section(2);
    rule(work, "W");
    const Handle saw = section(4); // 9000
    const Handle contour = section(5); // 8000, disabled below
    const Handle vdrill = section(3); // 6000
    rule(saw, "S1");
    // A tool priority between the rules must appear in neither walk.
    add(saw, std::make_unique<CToolPrio>(5, 3));
    rule(saw, "S2", false);
    add(saw, std::make_unique<CAutoMacro>("7", "M1"));
    rule(saw, "S3");
    rule(contour, "C1");
    add(contour, std::make_unique<CAutoMacro>("8", "M2"));
    rule(vdrill, "V1");
    // C1 and M2 stay enabled themselves, so their absence from both walks comes from the section
    // alone.
    static_cast<CSection*>(model.Object(contour))->ToggleEnabled();

    EXPECT_EQ(walk(0), (std::vector<std::string>{"2:Result W", "4:Result S1", "4:Result S3", "3:Result V1"}));
    EXPECT_EQ(walk(1), (std::vector<std::string>{"4:M1"}));

    std::string select = "untouched";
    // Index 2 is S2: the section's children are S1, the tool priority, S2, the macro and S3.
    const Handle disabled = model.HandleOf(model.NodeOf(saw)->children[2].get());
    com::invoke(d, IEdProfile::RuleTextSelect, long(disabled), &select);
    EXPECT_EQ(select, ""); // a disabled rule selects nothing
}

// A profile loaded in the middle of a walk: the walk from a rule of the
// former profile ends, and a new walk meets the loaded profile's rules, even
// when the two are built alike.
TEST_F(EdProfileRuleAccess, ALoadInTheMiddleOfAWalkEndsItAndANewWalkMeetsTheLoadedRules)
{
    // The file comes from a separate tree, so the editor knows nothing of these rules until it
    // loads them.
    ProfileTree tree;
    tree.NewProfile(nullptr);
    ProfileNode& saw = tree.PlaceSection(std::make_unique<CSection>(4));
    for (const char* name : {"L1", "L2", "L3"})
        tree.AppendChild(saw, std::make_unique<CRule>(name, std::string("Result ") + name));
    const std::string path = dir.path().string() + "/Loaded.ini";
    const std::vector<std::uint8_t> bytes = ProfileFile::StoreTree(tree);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // editor opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    com::invoke(d, IEdProfile::NewProfile);
    // Same section id and same number of rules as in the file, so only the texts distinguish the
    // two profiles.
    const Handle own = section(4);
    for (const char* name : {"O1", "O2", "O3"})
        rule(own, name);
    long hRule = 0, hSection = 0;
    // Three steps pass the new profile's empty workpiece rule and O1 and stop on O2.
    for (int step = 0; step < 3; ++step)
        com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    std::string select;
    com::invoke(d, IEdProfile::RuleTextSelect, hRule, &select);
    ASSERT_EQ(select, "O2");

    dialogs.answer = ui::IDNO; // the built profile is not saved
    long ok = 0;
    com::invoke(d, IEdProfile::LoadProfile, path, &ok);
    ASSERT_EQ(ok, 1);
    // hRule and hSection still hold the position at O2. The walk must end here rather than
    // continue with a loaded rule in the same place.
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    EXPECT_EQ(hRule, 0);
    // The entry "2:" is the workpiece rule from the tree's NewProfile, whose result text is empty.
    EXPECT_EQ(walk(0), (std::vector<std::string>{"2:", "4:Result L1", "4:Result L2", "4:Result L3"}));
}

// The section reads from top to bottom: priority 3 for tool 5, rule S, priority 9 for tool 5, rule
// T. S therefore gets 3 and T gets 9.
TEST_F(EdProfileRuleAccess, ToolPriorityTakesTheNearestEnabledEntryAboveTheRule)
{
    const Handle saw = section(4);
    const Handle above = add(saw, std::make_unique<CToolPrio>(5, 3));
    const Handle r = rule(saw, "S");
    add(saw, std::make_unique<CToolPrio>(5, 9));
    const Handle below = rule(saw, "T");

    struct Case {
        const char* why;
        Handle rule;
        long tool;
        long expected;
    } cases[] = {
        {"entry above applies, the one below does not", r, 5, 3},
        {"the nearest entry above wins", below, 5, 9},
        {"no entry for another tool", r, 6, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 separates a written 0, meaning no entry for the tool, from a parameter
        // that was not touched.
        long prio = -1;
        EXPECT_EQ(com::invoke(d, IEdProfile::ToolPriority, long(c.rule), c.tool, &prio), com::S_OK) << c.why;
        EXPECT_EQ(prio, c.expected) << c.why;
    }
    // With the upper entry disabled, S has no enabled entry above it. The 9 stands below S and
    // must not step in, so the result is 0.
    static_cast<CToolPrio*>(model.Object(above))->ToggleEnabled();
    long prio = -1;
    com::invoke(d, IEdProfile::ToolPriority, long(r), 5L, &prio);
    EXPECT_EQ(prio, 0);

    // A section as rule, a handle of nothing: S_FALSE, untouched.
    for (long h : {long(saw), 0L, 999999L}) {
        prio = -7;
        EXPECT_EQ(com::invoke(d, IEdProfile::ToolPriority, h, 5L, &prio), com::S_FALSE);
        EXPECT_EQ(prio, -7);
    }
    // A disabled section: S_OK and untouched.
    static_cast<CSection*>(model.Object(saw))->ToggleEnabled();
    // T is still enabled and has an entry above it, yet nothing is written. S_OK alone therefore
    // does not tell a caller that it received a priority.
    prio = -7;
    EXPECT_EQ(com::invoke(d, IEdProfile::ToolPriority, long(below), 5L, &prio), com::S_OK);
    EXPECT_EQ(prio, -7);
}

TEST_F(EdProfileRuleAccess, DefaultMacroSectionDataAndAutoMacroDataRefuseOtherKinds)
{
    const Handle saw = section(4);
    const Handle r = rule(saw, "S");
    const Handle m = add(saw, std::make_unique<CAutoMacro>("12", "M"));
    // The kind set here comes back as the type in AutoMacroData, while the value 12 comes from the
    // text "12" given to the constructor.
    static_cast<CAutoMacro*>(model.Object(m))->SetKind(2);

    long macro = -1;
    EXPECT_EQ(com::invoke(d, IEdProfile::DefaultMacro, long(r), &macro), com::S_OK);
    EXPECT_EQ(macro, 109);
    EXPECT_EQ(com::invoke(d, IEdProfile::DefaultMacro, long(m), &macro), com::S_OK);
    EXPECT_EQ(macro, 101);
    // Unlike ToolPriority, a refused DefaultMacro does write its parameter: -1 becomes 0 along
    // with E_FAIL.
    for (long h : {long(saw), 0L, 424242L}) {
        macro = -1;
        EXPECT_EQ(com::invoke(d, IEdProfile::DefaultMacro, h, &macro), com::E_FAIL);
        EXPECT_EQ(macro, 0);
    }

    long type = -5, value = -5;
    com::invoke(d, IEdProfile::AutoMacroData, long(m), &type, &value);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(value, 12);
    // A rule is not an auto macro, so both parameters must keep their markers.
    type = value = -5;
    com::invoke(d, IEdProfile::AutoMacroData, long(r), &type, &value);
    EXPECT_EQ(type, -5);
    EXPECT_EQ(value, -5);

    long id = -5, prio = -5;
    EXPECT_EQ(com::invoke(d, IEdProfile::SectionData, long(r), &id, &prio), com::S_FALSE);
    EXPECT_EQ(id, -5);
    EXPECT_EQ(com::invoke(d, IEdProfile::SectionData, long(saw), &id, &prio), com::S_OK);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(prio, 9000);

    // A removed item's handle names nothing afterwards.
    model.Remove(r);
    EXPECT_EQ(com::invoke(d, IEdProfile::DefaultMacro, long(r), &macro), com::E_FAIL);
}

// For options 7 and 8 an incoming short 0 asks for the number and 1 for the flag. The expected
// values fit a text whose first character is the flag and whose rest is the number: "010" gives
// false and 10, "1-1" gives true and -1.
TEST_F(EdProfileRuleAccess, GetOptionSelectsPartsOfOptionsSevenAndEightByTheIncomingType)
{
    com::invoke(d, IEdProfile::NewProfile);
    struct Case {
        const char* why;
        long id;
        com::Variant in;
        com::Variant expected;
    } cases[] = {
        {"option 8 absent: number of the default \"010\"", 8, com::Variant(short(0)), com::Variant(10)},
        {"option 8 absent: flag of the default", 8, com::Variant(short(1)), com::Variant(false)},
        {"option 7 default \"1-1\": number", 7, com::Variant(short(0)), com::Variant(-1)},
        {"option 7 default \"1-1\": flag", 7, com::Variant(short(1)), com::Variant(true)},
        {"option 1 of the new profile", 1, com::Variant(), com::Variant(1)},
        {"option 2 of the new profile", 2, com::Variant(), com::Variant("|MAT=DORVAN")},
        {"option 9 default", 9, com::Variant(), com::Variant(1.0)},
        {"id beyond the table", 11, com::Variant(short(0)), com::Variant()},
        {"negative id", -1, com::Variant(), com::Variant()},
    };
    for (const Case& c : cases) {
        // The variant is both the request and the answer, so each case works on a copy and keeps
        // its table entry for comparison.
        com::Variant v = c.in;
        // Ids outside the table also return S_OK. What marks them is an empty variant, which
        // replaces even an incoming short.
        EXPECT_EQ(com::invoke(d, IEdProfile::GetOption, c.id, &v), com::S_OK) << c.why;
        // The type is compared as well as the text, so the right digits in the wrong type still
        // fail.
        EXPECT_EQ(v.vt(), c.expected.vt()) << c.why;
        std::string got, want;
        v.toText(got);
        c.expected.toText(want);
        EXPECT_EQ(got, want) << c.why;
    }
}

TEST_F(EdProfileRuleAccess, TitleFileAndLoadingWithMessages)
{
    std::string title;
    com::invoke(d, IEdProfile::GetTitle, &title);
    EXPECT_EQ(title, "---");

    const std::string path = dir.path().string() + "/Board.ini";
    com::invoke(d, IEdProfile::NewProfile);
    dialogs.save = path;
    com::invoke(d, IEdProfile::SaveProfile); // no path yet: the save dialog
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(model.IsModified());
    com::invoke(d, IEdProfile::GetTitle, &title);
    // The title is the file name without folder and extension.
    EXPECT_EQ(title, "Board");
    std::string file;
    com::invoke(d, IEdProfile::GetFile, &file);
    EXPECT_EQ(file, path);

    // Null name without default profile: message 166 and 0.
    long ok = -1;
    EXPECT_EQ(com::invoke(d, IEdProfile::LoadProfile, com::Variant(), &ok), com::S_OK);
    EXPECT_EQ(ok, 0);
    ASSERT_FALSE(log->entries.empty());
    EXPECT_EQ(log->entries.back().text, "Kein Profil geladen ...");
    EXPECT_EQ(log->entries.back().level, 1);

    // The dialogs still answer with cancel, so a question about unsaved changes would have stopped
    // this load. The save above left nothing to ask about.
    com::invoke(d, IEdProfile::LoadProfile, path, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(walk(0).size(), 1u);

    const std::string missing = dir.path().string() + "/none.ini";
    com::invoke(d, IEdProfile::LoadProfile, missing, &ok);
    EXPECT_EQ(ok, 0);
    // Only part of the message is compared, which leaves room for further text around it.
    EXPECT_NE(log->entries.back().text.find("Fehler beim Dateizugriff"), std::string::npos);
    com::invoke(d, IEdProfile::GetTitle, &title);
    EXPECT_EQ(title, "Board") << "a failed load keeps the loaded profile";
    EXPECT_EQ(walk(0).size(), 1u);
}

TEST_F(EdProfileRuleAccess, DamagedProfileEndsInTheFormatMessageAndKeepsTheLoadedProfile)
{
    com::invoke(d, IEdProfile::NewProfile);
    // Sets the mark by hand, as a new profile has none. The failed load must leave it set.
    model.Tree().SetModified(true);
    ASSERT_EQ(model.Tree().WorkpieceRoot().children.size(), 1u);
    const std::string path = dir.path().string() + "/broken.ini";
    // Readable as a file but not as a profile, so this reaches the format message and not the one
    // about file access.
    std::ofstream(path) << "[Profile]\nRule=1\n";
    long ok = -1;
    dialogs.answer = ui::IDNO; // the changes are not saved first
    com::invoke(d, IEdProfile::LoadProfile, path, &ok);
    EXPECT_EQ(ok, 0);
    ASSERT_FALSE(log->entries.empty());
    EXPECT_NE(log->entries.back().text.find("Fehler beim Dateiformat"), std::string::npos);
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.Tree().WorkpieceRoot().children.size(), 1u) << "the new profile's rule is still there";
    EXPECT_NE(model.Tree().FindOption(1), nullptr);
}

// Mode 0 clears the default profile, 1 makes the current profile the default, 2 lets the user pick
// a file, and other values change nothing. The stored value is read back after each call.
TEST_F(EdProfileRuleAccess, DefaultProfileModes)
{
    const std::string path = dir.path().string() + "/Default.ini";
    com::invoke(d, IEdProfile::NewProfile);

    dialogs.save.reset(); // mode 1 without path: the save dialog, cancelled: no change
    com::invoke(d, IEdProfile::SetDefaultProfile, 1L);
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "");

    dialogs.save = path;
    com::invoke(d, IEdProfile::SetDefaultProfile, 1L);
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), path);
    EXPECT_TRUE(std::filesystem::exists(path));

    // The test never creates this file: mode 2 records the chosen path without needing it to
    // exist.
    dialogs.open = dir.path().string() + "/Other.ini"; // mode 2: the user's choice
    com::invoke(d, IEdProfile::SetDefaultProfile, 2L);
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), *dialogs.open);
    dialogs.open.reset();
    com::invoke(d, IEdProfile::SetDefaultProfile, 2L); // cancelled
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), dir.path().string() + "/Other.ini");

    com::invoke(d, IEdProfile::SetDefaultProfile, 7L); // unknown: nothing
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), dir.path().string() + "/Other.ini");
    com::invoke(d, IEdProfile::SetDefaultProfile, 0L);
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "");

    // A null name loads the default profile.
    ProfileFile::WriteDefaultProfile(path);
    long ok = 0;
    com::invoke(d, IEdProfile::LoadProfile, com::Variant(), &ok);
    EXPECT_EQ(ok, 1);
    std::string file;
    com::invoke(d, IEdProfile::GetFile, &file);
    EXPECT_EQ(file, path);
}

// Goes through the ways out of the question about unsaved changes: cancel, yes with a cancelled
// save dialog, yes with a failing save, and no. Only the last may drop the profile.
TEST_F(EdProfileRuleAccess, ChangesAreNotDroppedUnaskedAndAFailedSaveStops)
{
    com::invoke(d, IEdProfile::NewProfile);
    const Handle extra = rule(section(2), "keep me");
    ASSERT_TRUE(model.IsModified());

    dialogs.answer = ui::IDCANCEL;
    com::invoke(d, IEdProfile::NewProfile);
    // The handle serves as the probe: it resolves to an object as long as the old profile is in
    // place, and to nothing once it was replaced.
    EXPECT_TRUE(model.Object(extra)); // cancelled: the profile stays

    dialogs.answer = ui::IDYES; // "Yes, save", but the save dialog is cancelled
    dialogs.save.reset();
    com::invoke(d, IEdProfile::NewProfile);
    EXPECT_TRUE(model.Object(extra));

    // The answer is still yes from the step before, so the load first tries to save to this path
    // and must stop there.
    dialogs.save = "/nonexistent-dir/x.ini"; // the save fails
    long ok = -1;
    com::invoke(d, IEdProfile::LoadProfile, dir.path().string() + "/none.ini", &ok);
    EXPECT_TRUE(model.Object(extra));
    EXPECT_EQ(ok, 0);

    dialogs.answer = ui::IDNO;
    com::invoke(d, IEdProfile::NewProfile);
    EXPECT_FALSE(model.Object(extra));
    EXPECT_EQ(
        dialogs.asked.front(),
        "Das gegenwärtige Konvertierungsprofil wurde geändert.\n Sollen die Änderungen jetzt gespeichert werden ?");
}

TEST_F(EdProfileRuleAccess, DeletingAndEditingSetTheModifiedMarkLoadingAndSavingClearIt)
{
    const std::string path = dir.path().string() + "/m.ini";
    com::invoke(d, IEdProfile::NewProfile);
    EXPECT_FALSE(model.IsModified()) << "a new profile nobody touched holds nothing to save";
    // Gives the save below a mark to clear; the untouched new profile has none.
    model.SetModified(true);
    dialogs.save = path;
    com::invoke(d, IEdProfile::SaveProfile);
    EXPECT_FALSE(model.IsModified());

    long hRule = 0, hSection = 0;
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    // Enter on a field left as it was changes nothing.
    std::string result;
    com::invoke(d, IEdProfile::RuleTextResult, hRule, &result);
    com::Variant same(result);
    // Committing the unchanged text counts as accepted but must not set the mark, otherwise merely
    // leaving a field would lead to a question about saving.
    EXPECT_TRUE(editor->CommitEdit(Handle(hRule), 1, same).accepted);
    EXPECT_FALSE(model.IsModified());
    com::Variant text("LAYER=BOHR");
    const EditCommit commit = editor->CommitEdit(Handle(hRule), 1, text);
    EXPECT_TRUE(commit.accepted);
    EXPECT_TRUE(model.IsModified());

    long ok = 0;
    dialogs.answer = ui::IDNO; // the edit is dropped on purpose
    com::invoke(d, IEdProfile::LoadProfile, path, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(model.IsModified());
    // The walk must start over from zero. The old handles belong to the profile before the load
    // and would end it at once.
    hRule = hSection = 0;
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    EXPECT_TRUE(model.Remove(Handle(hRule)));
    EXPECT_TRUE(model.IsModified());
}

TEST_F(EdProfileRuleAccess, SaveAsStartsAtTheCurrentProfilesFolderAndName)
{
    com::invoke(d, IEdProfile::NewProfile);
    dialogs.save = dir.path().string() + "/Erstes.ini";
    com::invoke(d, IEdProfile::SaveAsProfile);
    // A profile without a file: no folder or name to start from.
    EXPECT_EQ(dialogs.lastSave.directory, "");
    EXPECT_EQ(dialogs.lastSave.fileName, "");
    ASSERT_TRUE(std::filesystem::exists(*dialogs.save));

    dialogs.save.reset(); // cancelled: the profile keeps its file
    // The fake records the options before it returns its answer, so the proposed folder and name
    // can be checked although the dialog is cancelled.
    com::invoke(d, IEdProfile::SaveAsProfile);
    EXPECT_EQ(dialogs.lastSave.directory, dir.path().string());
    EXPECT_EQ(dialogs.lastSave.fileName, "Erstes.ini");
    EXPECT_EQ(dialogs.lastSave.defaultExtension, "ini");
    std::string file;
    com::invoke(d, IEdProfile::GetFile, &file);
    EXPECT_EQ(file, dir.path().string() + "/Erstes.ini");
}

// --- The real module -------------------------------------------------------------

const std::string kBin = MOX_BIN_DIR;

// Drives the registered component through IDispatch alone, without access to the model. Profiles
// must therefore reach it as files.
class EdProfileModule : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir;
    com::ComPtr<com::IDispatch> d;

    void SetUp() override
    {
        // Each module is registered by a separate run of regsvr with its absolute path. A failed
        // run ends SetUp, and the test body is then not executed.
        for (const char* module : {"MoxIf60.so", "Arbor60.so"})
            ASSERT_EQ(
                mox::testing::runProgram({kBin + "/regsvr", std::filesystem::canonical(kBin + "/" + module).string()}),
                0);
        ASSERT_EQ(com::createInstance("MoxIF60.EdProfile", d), com::S_OK) << com::lastErrorText();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when no object was created.
        if (d)
            com::invoke(d, IEdProfile::Reset);
        // The reference must go before the libraries are freed: the object's code, including its
        // release, lives in the module.
        d = nullptr;
        com::freeUnusedLibraries();
    }
};

TEST_F(EdProfileModule, ServesTheRuleAccessOfAProfileFileByDispid)
{
    // A saw section with a tool priority above its rule and one below.
    ProfileTree tree;
    // The tree is not started with NewProfile, so it has no workpiece rule. The first step of the
    // walk below meets the saw rule and the second one ends it.
    ProfileNode& saw = tree.PlaceSection(std::make_unique<CSection>(4));
    tree.AppendChild(saw, std::make_unique<CToolPrio>(5, 3));
    tree.AppendChild(saw, std::make_unique<CRule>("LAYER=SAW", "Nut()"));
    tree.AppendChild(saw, std::make_unique<CToolPrio>(5, 9));
    const std::string path = dir.path().string() + "/Saw.ini";
    const std::vector<std::uint8_t> bytes = ProfileFile::StoreTree(tree);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    long ok = 0;
    ASSERT_EQ(com::invoke(d, IEdProfile::LoadProfile, path, &ok), com::S_OK);
    ASSERT_EQ(ok, 1);
    std::string title;
    com::invoke(d, IEdProfile::GetTitle, &title);
    EXPECT_EQ(title, "Saw");

    long hRule = 0, hSection = 0;
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    ASSERT_NE(hRule, 0);
    std::string select, result;
    com::invoke(d, IEdProfile::RuleTextSelect, hRule, &select);
    com::invoke(d, IEdProfile::RuleTextResult, hRule, &result);
    EXPECT_EQ(select, "LAYER=SAW");
    EXPECT_EQ(result, "Nut()");
    long prio = -1, macro = -1;
    EXPECT_EQ(com::invoke(d, IEdProfile::ToolPriority, hRule, 5L, &prio), com::S_OK);
    // The entry above the rule gives 3; the 9 below it does not count, just as in the test on the
    // class itself.
    EXPECT_EQ(prio, 3);
    EXPECT_EQ(com::invoke(d, IEdProfile::DefaultMacro, hRule, &macro), com::S_OK);
    EXPECT_EQ(macro, 109);
    // hSection is a live handle, but it names a section, and those have no default macro.
    EXPECT_EQ(com::invoke(d, IEdProfile::DefaultMacro, hSection, &macro), com::E_FAIL);
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    EXPECT_EQ(hRule, 0);

    // The short 0 asks for the number part of option 8. The test put no options in the tree, so
    // the default "010" applies and gives 10.
    com::Variant v{short(0)};
    com::invoke(d, IEdProfile::GetOption, 8L, &v);
    std::int32_t eight = 0;
    v.toLong(eight);
    EXPECT_EQ(eight, 10);
    // Edit on a handle of nothing is refused quietly.
    EXPECT_EQ(com::invoke(d, IEdProfile::Edit, 987654L, short(0), short(0)), com::S_OK);
    // Checks only that the property can be read by its DISPID; its value is left open.
    com::Variant back;
    EXPECT_EQ(com::getProperty(d, IEdProfile::BackCol, back), com::S_OK);
}

} // namespace
} // namespace mox::postproc
