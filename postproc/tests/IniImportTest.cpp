// The import of old INI profiles: INI fixtures (Windows-1252) into a context
// and a generated profile, the dialog offscreen, and the profile file's offer.

#include "postproc/IniImport.h"
#include "postproc/ContextObj.h"
#include "postproc/ContextQuestions.h"
#include "postproc/ContextSettings.h"
#include "postproc/EdProfileCtl.h"
#include "postproc/IniImportDlg.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/tests/TestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace mox::postproc {
namespace {

using namespace mox::reg;

// The fixture directory is set by the build through a macro.
const std::string kData = MOX_TEST_DATA_DIR;

// A rule reduced to its two texts, so that whole sections can be compared as lists.
struct RuleText {
    std::string select, result;
    bool operator==(const RuleText&) const = default;
};

// GoogleTest finds this operator and prints rules readably when a comparison fails; without it the
// output would be raw bytes.
std::ostream& operator<<(std::ostream& os, const RuleText& r)
{
    return os << "{" << r.select << " | " << r.result << "}";
}

// Keeps the order of the tree and passes over children that are not rules.
std::vector<RuleText> rulesOf(const ProfileNode& node)
{
    std::vector<RuleText> rules;
    for (const auto& child : node.children)
        if (const auto* r = dynamic_cast<const CRule*>(child.get()))
            rules.push_back({r->SelectText(), r->ResultText()});
    return rules;
}

// Gives an empty list for a section that doesn't exist, so a comparison fails with a readable
// difference instead of a null access.
std::vector<RuleText> rulesOf(ProfileTree& tree, int sectionId)
{
    // The rules of section 2 are read from the root of the workpiece, not through FindSection.
    if (sectionId == 2)
        return rulesOf(tree.WorkpieceRoot());
    const ProfileNode* node = tree.FindSection(sectionId);
    return node ? rulesOf(*node) : std::vector<RuleText>{};
}

std::string option(ProfileTree& tree, int id)
{
    const COption* o = tree.FindOption(id);
    // The marker keeps a missing option apart from one whose value is empty.
    return o ? o->Value() : "<none>";
}

// Gives each test its own registry, directory, importer and tree; GoogleTest builds a new fixture
// object per test.
class IniImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox", "", "")); }

    // Generates the profile of a fixture.
    void generate(const std::string& file, bool z3d = false)
    {
        // ASSERT_TRUE returns from the function it stands in, which must therefore be void;
        // callers read the result from tree.
        ASSERT_TRUE(import.Setup(kData + "/" + file));
        // Has to come after Setup, which takes the flag from the file, and before GenerateProfile,
        // which uses it.
        if (z3d)
            import.SetZ3dFlag(true);
        // Empties the tree first, because a test may generate more than once into the same one.
        tree.ClearProfile();
        import.GenerateProfile(tree);
    }
    // Each call overwrites the same MOX.INI, so only the latest text exists.
    std::string writeIni(const std::string& text)
    {
        const std::string path = (dir / "MOX.INI").string();
        // Binary mode writes line ends and control bytes unchanged. The temporary stream closes at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Declared first, so it is set up before the importer and the tree and torn down after them.
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"mox-ini"};
    CIniImport import;
    ProfileTree tree;
};

// Pins the complete rule texts that come out when the file gives little. The comparison is
// literal: blanks after commas, the case of p.ZA against P.ZA and the order of the parts all
// count.
TEST_F(IniImportTest, MinimalFileGivesTheFullLayerRuleSet)
{
    generate("mox4-minimal.ini");
    EXPECT_FALSE(import.EedFlag());
    EXPECT_EQ(import.CxVersion(), "4.0");
    const std::string L1 = "DEPTH=Layer.1";
    // Tree order: the last generated rule of a section stands first.
    EXPECT_EQ(rulesOf(tree, 3), (std::vector<RuleText>{
                                    {"Circle,Layer.LV*", "Mode='LSLU',Prio=-1000"},
                                    {"Circle,Layer.LB*,Layer.LC*,Layer.LD*", "Mode='LSL',Prio=-1000"},
                                    {"Circle,Layer.LA*", "Mode='SSS',Prio=-1000"},
                                    {"Circle,Layer.LM*,Layer.LN*,Layer.LP*", "Mode='0',Prio=-1000," + L1},
                                    {"Circle,Layer.LF*", "Mode='LS',Prio=-1000," + L1},
                                    {"Circle,Layer.LE*", "Mode='SS',Prio=-1000," + L1},
                                    {"Circle,Layer.LO*,Layer.LU*", "Mode='LSU',Prio=-1000," + L1},
                                    {"Circle,Layer.ZV*", "Mode='LSLU',Single"},
                                    {"Circle,Layer.ZB*,Layer.ZC*,Layer.ZD*", "Mode='LSL',Single"},
                                    {"Circle,Layer.ZA*", "Mode='SSS',Single"},
                                    {"Circle,Layer.ZM*,Layer.ZN*,Layer.ZP*", "Mode='0',Single," + L1},
                                    {"Circle,Layer.ZF*", "Mode='LS',Single," + L1},
                                    {"Circle,Layer.ZE*,Layer.ZX*", "Mode='SS',Single," + L1},
                                    {"Circle,Layer.Z_*,Layer.ZU*", "Mode='LSU',Single,DEPTH=Layer.1"},
                                }));
    const std::string D = "DBLLINE,P.ZA=Layer.1";
    // The HORIZ rule is generated last and so stands first, ahead of the line rule that names the
    // same two layers.
    EXPECT_EQ(rulesOf(tree, 7),
              (std::vector<RuleText>{
                  {"Insert.HORIZ,Layer.HO*,Layer.HC*", "Mode='4',DEPTH=GRP42," + D + ",COFFSET=-90,DIAM=GRP41"},
                  {"Line,Polyline,Layer.HV*", "Mode='3'," + D},
                  {"Line,Polyline,Layer.HH*", "Mode='2'," + D},
                  {"Line,Polyline,Layer.HL*", "Mode='1'," + D},
                  {"Line,Polyline,Layer.HR*", "Mode='0'," + D},
                  {"Line,Polyline,Layer.HO*,Layer.HC*", "Mode='4'," + D},
              }));
    // A raw string, because the rule text itself contains quotes.
    const std::string S = R"(Opt:DEPTH=Layer.1,CORR=Mox4LayerCorr,Opt:P.NB=Layer."W", Opt:TOOL=Layer."T")";
    EXPECT_EQ(rulesOf(tree, 4), (std::vector<RuleText>{
                                    {"Line,Polyline,Layer.NY*", "Mode='3'," + S},
                                    {"Line,Polyline,Layer.NX*", "Mode='1'," + S},
                                    {"Line,Polyline,Layer.NZ*,Layer.NC*", "Mode='0'," + S},
                                }));
    EXPECT_EQ(
        rulesOf(tree, 5),
        (std::vector<RuleText>{
            {"Line,Arc,Polyline,Layer.FZ*",
             R"(CORR=Mox4LayerCorr,Opt:p.ZA=Layer.1, Opt:TOOL=Layer."T", p.MDA="SEN",p.MDE="SEN_AB")"},
            {"Line,Arc,Polyline,Layer.FK*",
             R"(CORR=Mox4LayerCorr,Opt:p.ZA="_BSZ-"+Layer.1, Opt:TOOL=Layer."T", p.MDA="SEN",p.MDE="SEN_AB")"},
            {"Line,Arc,Polyline,Layer.FP*", R"(Opt:DEPTH=Layer.1,CORR=Mox4LayerCorr,Opt:TOOL=Layer."T", Macro=119)"},
        }));
    EXPECT_EQ(rulesOf(tree, 2), (std::vector<RuleText>{{"Line,Polyline,Layer.S_*", "P.DI=Layer.1"}}));
    // Base priorities from the default order 1, 2, 5, 3, 4.
    EXPECT_EQ(tree.FindSection(3)->section->BasePriority(), 9000);
    // The four numbers fit 10000 minus 1000 times the place in the order: place 1 gives 9000, 3
    // gives 7000, 4 gives 6000 and 5 gives 5000. Section 3 holds two groups, at places 1 and 2, so
    // its second group carries Prio=-1000 against the base of 9000.
    EXPECT_EQ(tree.FindSection(7)->section->BasePriority(), 5000);
    EXPECT_EQ(tree.FindSection(4)->section->BasePriority(), 7000);
    EXPECT_EQ(tree.FindSection(5)->section->BasePriority(), 6000);
    EXPECT_EQ(option(tree, 1), "3");
    EXPECT_EQ(option(tree, 2), "|MAT=DORVAN");
    EXPECT_EQ(option(tree, 6), "0.001");
}

TEST_F(IniImportTest, FileValuesChangeLayersOrderAndOptions)
{
    generate("mox4-layers.ini");
    EXPECT_EQ(import.CxVersion(), "4.2 Pentrax");
    const std::vector<RuleText> vertical = rulesOf(tree, 3);
    // Still the 14 rules of the minimal file: the values change texts and priorities, not the
    // number of rules.
    ASSERT_EQ(vertical.size(), 14u);
    // INI_VBOR: lines; a layer key in any case, in Windows-1252, and one present but empty.
    EXPECT_EQ(vertical.back(),
              (RuleText{"Line,Layer.Bohrung_ü*,Layer.*", "Mode='LSU',Prio=-1000,Single,DEPTH=Layer.1"}));
    // A priority offset of 0 is not written at all, so the text ends after the mode.
    EXPECT_EQ(vertical.front().result, "Mode='LSLU'"); // SET2 = 4 of section base 6000: priority 0
    // Place 4 gives 10000 - 4000 = 6000. The other group of the section lies 1000 lower, which is
    // the Prio=-1000 of the last rule above.
    EXPECT_EQ(tree.FindSection(3)->section->BasePriority(), 6000);
    EXPECT_EQ(tree.FindSection(5)->section->BasePriority(), 9000);
    // The text of the minimal file with one parameter added at its end.
    EXPECT_EQ(rulesOf(tree, 7).back().result, "Mode='4',DBLLINE,P.ZA=Layer.1,P.ANA=2.5");
    // A layer name is read up to 259 characters; absolute contours and no contour macros.
    const RuleText contour = rulesOf(tree, 5).front();
    // The 259 characters are the cut name; the asterisk is added after the cut and doesn't count.
    EXPECT_EQ(contour.select, "Line,Arc,Polyline,Layer." + std::string(259, 'F') + "*");
    EXPECT_TRUE(contour.result.ends_with("p.MDE=\"SEN_AB\",@,NoMacro")) << contour.result;
    EXPECT_EQ(option(tree, 1), "1");
    EXPECT_EQ(option(tree, 2), "|MAT=QUORIN");
    EXPECT_EQ(option(tree, 6), "0.00001");
}

// With the EED flag set, rules select by a number in the extended entity data instead of by layer
// name.
TEST_F(IniImportTest, EedRuleSet)
{
    generate("mox4-eeds.ini");
    // The flags are read leniently: blanks between the letters don't matter, and "ok" counts as
    // yes.
    EXPECT_TRUE(import.EedFlag()); // "Y E S"
    EXPECT_TRUE(import.Z3dFlag()); // "ok"
    import.SetZ3dFlag(false);
    // The file itself switches Z3D on, which would replace the depths. It is switched off and the
    // profile generated again, so that the depths from EED1040 show.
    tree.ClearProfile();
    import.GenerateProfile(tree);
    // The second rule has an empty result text; it must be kept and not dropped as blank.
    EXPECT_EQ(rulesOf(tree, 2), (std::vector<RuleText>{
                                    {"EED1070.DORVAN_POST=10", "P.DI=EED1040.DORVAN_POST"},
                                    {"Layer.VARINC,Insert.VARINC", ""},
                                }));
    const std::vector<RuleText> vertical = rulesOf(tree, 3);
    ASSERT_EQ(vertical.size(), 16u);
    // back() is the rule generated first, front() the one generated last.
    EXPECT_EQ(vertical.back(), (RuleText{"EED1070.DORVAN_POST=20", "Mode='LS',Single,DEPTH=EED1040.DORVAN_POST"}));
    EXPECT_EQ(vertical.front(), (RuleText{"EED1070.DORVAN_POST=37", "Mode='LSLU',Prio=-1000"}));
    EXPECT_EQ(rulesOf(tree, 7).size(), 2u);
    EXPECT_EQ(rulesOf(tree, 4), (std::vector<RuleText>{{"EED1070.DORVAN_POST=51", "DEPTH=EED1040.DORVAN_POST"},
                                                       {"EED1070.DORVAN_POST=50", "DEPTH=EED1040.DORVAN_POST"}}));
    EXPECT_EQ(rulesOf(tree, 5).back(), (RuleText{"EED1070.DORVAN_POST=62", "DEPTH=EED1040.DORVAN_POST,Macro=119"}));
}

// Uses the minimal file again, so each text can be held against the one in the first test.
TEST_F(IniImportTest, Z3dReplacesEveryDepthByGroup39)
{
    generate("mox4-minimal.ini", true);
    EXPECT_EQ(rulesOf(tree, 3).back().result, "Mode='LSU',Single,DEPTH=Grp39");
    // This rule has no depth without Z3D; here one is appended.
    EXPECT_EQ(rulesOf(tree, 3).front().result, "Mode='LSLU',Prio=-1000,DEPTH=Grp39");
    // Only the depth changes: P.DI goes on reading its value from the layer.
    EXPECT_EQ(rulesOf(tree, 2).front().result, "DEPTH=Grp39,P.DI=Layer.1");
    // The optional "Opt:DEPTH=Layer.1" turns into a plain DEPTH, without the prefix.
    EXPECT_TRUE(rulesOf(tree, 4).front().result.starts_with("Mode='3',DEPTH=Grp39,CORR=Mox4LayerCorr"));
}

TEST_F(IniImportTest, OptionsFromTheGlobalSection)
{
    // Taken from a new option instead of written down here, so the test follows a change of the
    // default.
    const std::string defaultZero = COption(1, nullptr).Value();
    struct Case {
        const char* global;
        const char* zero; // null: the option's default
        const char* header;
        const char* epsilon;
    };
    // The zero option shows that numbers are mapped: 2 stays 2, 3 becomes 0, a missing key gives
    // 3, and the unknown 7 leaves the default. Machine names match in any case but only as a
    // whole, so kelm is known and QUORINX falls back. For epsilon a positive INI_DIGI wins and
    // counts decimals: 1 gives 0.1 even beside INI_EPSI=5, and a huge count is capped. Without it
    // the decimals come from INI_EPSI, whose sign is ignored.
    const Case cases[] = {
        {"INI_WNP=2\nINI_MACHINE=LMR\n", "2", "|MAT=DORVAN", "0.001"},
        {"INI_WNP=3\nINI_MACHINE=kelm\nINI_DIGI=5\n", "0", "|MAT=QUORIN", "0.00001"},
        {"INI_WNP=7\nINI_MACHINE=QUORINX\nINI_EPSI=0.1\nINI_DIGI=0\n", nullptr, "|MAT=DORVAN", "0.001"},
        {"INI_EPSI=5\nINI_DIGI=1\n", "3", "|MAT=DORVAN", "0.1"},
        {"INI_EPSI=-0.0000001\n", "3", "|MAT=DORVAN", "0.0000001"},
        {"INI_DIGI=-2\n", "3", "|MAT=DORVAN", "1"}, // no INI_EPSI: 0 decimals from it
        {"INI_DIGI=99999999999\n", "3", "|MAT=DORVAN", "0.000000000000001"},
    };
    for (const Case& c : cases) {
        // The same importer is set up again for each row, so a key missing in one row must not
        // keep its value from the row before.
        ASSERT_TRUE(import.Setup(writeIni(std::string("[GLOBAL]\nINI_EEDS=NO\nINI_CXVERSION=4\n") + c.global)));
        tree.ClearProfile();
        import.GenerateProfile(tree);
        EXPECT_EQ(option(tree, 1), c.zero ? c.zero : defaultZero) << c.global;
        EXPECT_EQ(option(tree, 2), c.header) << c.global;
        EXPECT_EQ(option(tree, 6), c.epsilon) << c.global;
    }
}

TEST_F(IniImportTest, FilesThatAreNoOldIniProfileAreRefused)
{
    // The smallest header that Setup accepts; the last two rows add to it only what must get them
    // refused.
    const std::string required = "[GLOBAL]\nINI_EEDS=NO\nINI_CXVERSION=4.0\n";
    // The string with control bytes needs its explicit length, since a plain literal would end at
    // the first NUL. The last text exceeds the size limit by exactly the length of the header.
    const std::string cases[] = {
        "",
        "[GLOBAL]\nINI_EEDS=NO\n", // another version: no INI_CXVERSION
        "[GLOBAL]\nINI_CXVERSION=4.0\n",
        "[ORDER]\nINI_EEDS=NO\nINI_CXVERSION=4.0\n", // not in GLOBAL
        required + std::string("\0\x01\x02", 3), // bytes that are no text
        required + std::string(CMox4IniFile::kMaxFileSize, 'x'),
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(import.Setup(writeIni(text))) << text.substr(0, 40);
    // A file that doesn't exist is refused in the same way, by a false return.
    EXPECT_FALSE(import.Setup((dir / "fehlt.ini").string()));

    // Lines of thousands of characters are read and cut.
    ASSERT_TRUE(import.Setup(writeIni("[GLOBAL]\nINI_EEDS=NO\nINI_CXVERSION=" + std::string(5000, 'v') + "\n"
                                      + "INI_XDIR=" + std::string(5000, 'x') + "\n")));
    // The version is cut to 80 characters, the path below to 259; neither length makes the import
    // fail.
    EXPECT_EQ(import.CxVersion(), std::string(80, 'v'));
    ASSERT_TRUE(import.WriteContext("Lang", false, nullptr));
    CContextSettings s;
    // Reads the context back from where WriteContext stored it, so the check covers the stored
    // value and not the importer's copy.
    ASSERT_TRUE(s.Load("Lang", nullptr, nullptr));
    EXPECT_EQ(s[CContextSetting::Dxf].Value(), std::string(259, 'x'));
}

TEST_F(IniImportTest, ContextFromTheIniFileIsReadableAndBadNamesAreRefused)
{
    // Stores "Alt" as the default name first, so that a refused call which touched it would show.
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, CContextSettings::kKeyPath, "", "Alt"));
    ASSERT_TRUE(import.Setup(kData + "/mox4-layers.ini"));
    // A backslash separates keys in the registry, so such a name would address a nested key. The
    // empty name and ".." are refused as well.
    for (const std::string bad : {"", "a\\b", ".."}) {
        int error = 0;
        EXPECT_FALSE(import.WriteContext(bad, true, &error)) << bad;
        EXPECT_EQ(error, IDS_CTX_BADNAME);
    }
    EXPECT_EQ(CContextSettings::ReadDefaultName(), "Alt"); // the default context's name survived
    // The name is checked before anything is written, so no half-made context remains.
    EXPECT_TRUE(CContextSettings::ListNames().empty());

    ASSERT_TRUE(import.WriteContext("Werkstatt 2", true, nullptr));
    EXPECT_EQ(CContextSettings::ReadDefaultName(), "Werkstatt 2");
    CContextSettings s;
    // Loaded with a small w on purpose: context names are found regardless of case.
    ASSERT_TRUE(s.Load("werkstatt 2", nullptr, nullptr));
    EXPECT_EQ(s[CContextSetting::Dxf].Value(), "/daten/dxf");
    EXPECT_EQ(s[CContextSetting::Mpr].Value(), "/daten/mpr");
    // The umlaut has to survive the way from Windows-1252 into the registry and back.
    EXPECT_EQ(s[CContextSetting::Mel].Value(), "/daten/mel ä");
    EXPECT_EQ(s[CContextSetting::Ini].Value(), ".");
    EXPECT_EQ(s[CContextSetting::NM8].Value(), "0");

    // The context object selects it as the default context.
    auto context = CContextObj::create();
    long ok = 0;
    // Without a name SetName falls back to the default, which the import has just set to
    // "Werkstatt 2".
    context->SetName(&ok, std::nullopt);
    EXPECT_EQ(ok, 1);
    // Goes in as the drawing's path and comes out as the target: the name TEIL stays, the folder
    // comes from the context and the extension becomes mpr.
    std::string mpr = "/cad/TEIL.dxf";
    EXPECT_EQ(context->GetMprPathname(&mpr), com::S_OK);
    EXPECT_EQ(mpr, "/daten/mpr/TEIL.mpr");
}

// Uses this fixture because it holds the awkward texts: an umlaut, an empty layer name and one of
// 259 characters.
TEST_F(IniImportTest, GeneratedProfileIsSavedAndLoadedBackEqual)
{
    generate("mox4-layers.ini");
    ProfileTree loaded;
    ProfileFile::LoadTree(ProfileFile::StoreTree(tree), loaded);
    for (int id : {2, 3, 4, 5, 7})
        EXPECT_EQ(rulesOf(loaded, id), rulesOf(tree, id)) << id;
    // Section 2 is left out here, as its rules are read from the root and not from a section.
    for (int id : {3, 4, 5, 7})
        EXPECT_EQ(loaded.FindSection(id)->section->BasePriority(), tree.FindSection(id)->section->BasePriority());
    for (int id : {1, 2, 6})
        EXPECT_EQ(option(loaded, id), option(tree, id));
}

// The dialog offscreen: someone answers, and a timer presses its buttons once it runs modally.
class AnsweringQuestions : public IContextQuestions {
public:
    // Says that a user is present, without which the import makes no offer. The other answers are
    // empty.
    bool CanAsk() override { return true; }
    std::optional<std::string> BrowseFolder(QWidget*, const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> OpenProfile(QWidget*, const std::string&) override { return {}; }
    std::optional<int> AskChoice(QWidget*, const CContextSetting&, bool) override { return {}; }
};

// Answers at once with OK and keeps the text, so no real message box can block the test.
class RecordingBoxes : public ui::DialogProvider {
public:
    int messageBox(QWidget*, const std::string& text, const std::string&, unsigned) override
    {
        texts.push_back(text);
        return ui::IDOK;
    }
    std::vector<std::string> texts;
};

class IniImportDlgTest : public IniImportTest {
protected:
    void SetUp() override
    {
        IniImportTest::SetUp();
        // Both calls hand over the address of a member, so TearDown has to take them back before
        // the fixture is destroyed.
        IContextQuestions::Install(&questions);
        ui::setDialogProvider(&boxes);
    }
    void TearDown() override
    {
        IContextQuestions::Install(nullptr);
        ui::setDialogProvider(nullptr);
    }
    // Once the dialog runs: type the context name, then press the buttons in turn.
    void answerWith(std::string name, std::vector<int> buttons)
    {
        // A timer of 0 fires only when an event loop runs, which here is the dialog's own. Name
        // and buttons are captured by value because this function has returned by then.
        QTimer::singleShot(0, [name, buttons] {
            auto* dialog = qobject_cast<ui::TemplateDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            qobject_cast<QComboBox*>(dialog->control(IDC_EDCTX_COMBO))->setEditText(QString::fromStdString(name));
            // Stops pressing once a button has closed the dialog.
            for (int id : buttons)
                if (dialog->isVisible())
                    qobject_cast<QAbstractButton*>(dialog->control(id))->click();
        });
    }

    AnsweringQuestions questions;
    RecordingBoxes boxes;
    testing::RecordingMessages messages;
};

// Creates the dialog without running it, so no timer is needed to close it.
TEST_F(IniImportDlgTest, ShowsTheFileAndListsTheContexts)
{
    ASSERT_TRUE(regSetString(HKEY_LOCAL_MACHINE, std::string(CContextSettings::kKeyPath) + "\\Maschine", "Dxf", "/m"));
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, std::string(CContextSettings::kKeyPath) + "\\Benutzer", "Dxf", "/b"));
    // Written in small letters, yet the box must show the name as the context's key spells it.
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, CContextSettings::kKeyPath, "", "benutzer"));
    CIniImportDlg dlg;
    ASSERT_TRUE(dlg.Setup(kData + "/mox4-eeds.ini"));
    ASSERT_TRUE(dlg.Create(tree));
    ui::TemplateDialog& d = *dlg.Dialog();
    EXPECT_EQ(d.windowTitle(), "MOX.INI V4.x  in   MOX5 Initialisierung umsetzen");
    EXPECT_TRUE(d.isChecked(IDC_INI_EEDS));
    EXPECT_TRUE(d.isChecked(IDC_INI_Z3D));
    EXPECT_EQ(d.controlText(IDC_INI_CXVERSION), "4.1");
    EXPECT_FALSE(d.control(IDC_INI_CXVERSION)->isEnabled());
    auto* combo = qobject_cast<QComboBox*>(d.control(IDC_EDCTX_COMBO));
    // The two contexts and the entry for default behaviour, which stands first.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Default Verhalten");
    EXPECT_EQ(combo->itemText(1), "Maschine");
    EXPECT_EQ(combo->currentText(), "Benutzer");
}

TEST_F(IniImportDlgTest, OkWritesTheContextAndGeneratesCancelIsAFailedLoad)
{
    const std::string path = kData + "/mox4-minimal.ini";
    ProfileFile file(tree, messages);
    CIniImportDlg cancelled;
    file.SetIniImport(&cancelled);
    // The typed name must have no effect when the dialog is cancelled.
    answerWith("Neu", {ui::IDCANCEL});
    EXPECT_FALSE(file.ReadProfileFile(path));
    EXPECT_TRUE(CContextSettings::ListNames().empty());
    EXPECT_TRUE(rulesOf(tree, 3).empty());
    // The user sees a cancelled import as one message about the file format.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].id, kMsgFileFormat);

    // An empty name is refused with a message and the dialog stays; then a name is taken.
    CIniImportDlg accepted;
    file.SetIniImport(&accepted);
    // answerWith types just one name, but here the name changes between two clicks on OK.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ui::TemplateDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* combo = qobject_cast<QComboBox*>(dialog->control(IDC_EDCTX_COMBO));
        auto* ok = qobject_cast<QAbstractButton*>(dialog->control(ui::IDOK));
        combo->setEditText("");
        ok->click();
        EXPECT_TRUE(dialog->isVisible());
        combo->setEditText("Neu");
        ok->click();
    });
    EXPECT_TRUE(file.ReadProfileFile(path));
    // One box only: the second click, with a valid name, raises none.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Ungültiger Kontextname []"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(CContextSettings::ListNames(), std::vector<std::string>{"Neu"});
    // The context is written but not made the default, as nothing in the dialog asked for it.
    EXPECT_EQ(CContextSettings::ReadDefaultName(), "");
    EXPECT_EQ(rulesOf(tree, 3).size(), 14u);
    EXPECT_EQ(option(tree, 6), "0.001");
}

// Runs the same import through the editor's own LoadProfile, with no import object set by the
// test.
TEST_F(IniImportDlgTest, TheProfileEditorLoadsAnOldIniProfileThroughTheImport)
{
    auto editor = CEdProfileCtl::create();
    const std::string path = kData + "/mox4-eeds.ini";
    // Neither 0 nor 1, so both results below must really have been written.
    long ok = -1;
    answerWith("Import", {ui::IDCANCEL});
    editor->LoadProfile(path, &ok);
    EXPECT_EQ(ok, 0); // a cancelled import is a failed load
    answerWith("Import", {ui::IDOK});
    editor->LoadProfile(path, &ok);
    EXPECT_EQ(ok, 1);
    // The 16 rules of the EED set show that the editor's own tree was filled, not the fixture's.
    EXPECT_EQ(rulesOf(editor->Model().Tree(), 3).size(), 16u);
    // A single name: the cancelled first attempt wrote no context.
    EXPECT_EQ(CContextSettings::ListNames(), std::vector<std::string>{"Import"});
}

TEST_F(IniImportDlgTest, NoOfferWithoutADisplayOrForAnotherFile)
{
    IContextQuestions::Install(nullptr); // offscreen: nobody can answer
    CIniImportDlg dlg;
    // The file is a valid old profile, so only the missing user can be the reason for no offer.
    EXPECT_EQ(dlg.Offer(kData + "/mox4-minimal.ini", tree), std::nullopt);
    IContextQuestions::Install(&questions);
    // Now a user is there again and the file is the reason, as it lacks INI_CXVERSION.
    EXPECT_EQ(dlg.Offer(writeIni("[GLOBAL]\nINI_EEDS=NO\n"), tree), std::nullopt);
    EXPECT_TRUE(CContextSettings::ListNames().empty());
}

} // namespace
} // namespace mox::postproc
