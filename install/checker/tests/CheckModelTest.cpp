// The checker's model against a temporary registry with the real modules
// registered: the expected components by main-program version, the verdicts
// at the edges of the ranges, the detail lines and the re-registration.

#include "install/checker/CheckModel.h"
#include "install/checker/tests/CheckerFixture.h"

#include "base/VersionInfo.h"
#include "platform/registry/RegistryValue.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace checker_testing;
namespace fs = std::filesystem;

// Keeps the table's order, so comparing the result with a list checks order and number as well as
// the names.
std::vector<std::string> fileNames(const std::vector<CExpectedComponent>& table)
{
    std::vector<std::string> names;
    for (const CExpectedComponent& c : table)
        names.push_back(c.fileName);
    return names;
}

// Compares whole lines, so the tab after the label and a trailing blank must be in the expected
// text too.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ComponentTable, ChosenByMainProgramVersion)
{
    const std::vector<std::string> older = {"MoxIf60.so", "Figura60.so", "Arbor60.so", "Ledra60.so"};
    const std::vector<std::string> current = {"MoxIf60.so", "Tarvelo4.so", "Figura60.so", "Arbor60.so", "Ledra60.so"};
    struct Case {
        CVersion4 version;
        std::vector<std::string> names;
        // Left unset where the table is empty; the loop does not compare it then.
        CVersion4 moxIfMinimum;
    } cases[] = {
        {CVersion4(5, 0, 0, 9), {}, {}},
        {CVersion4(5, 0, 1, 0), older, CVersion4(1, 0, 1, 0)},
        {CVersion4(5, 0, 1, 5), older, CVersion4(1, 0, 1, 0)},
        {CVersion4(5, 0, 2, 0), older, CVersion4(1, 0, 3, 0)},
        {CVersion4(5, 0, 9, 9), older, CVersion4(1, 0, 3, 0)},
        {CVersion4(5, 1, 0, 0), {}, {}},
        {CVersion4(5, 1, 0, 9), {}, {}},
        {CVersion4(5, 1, 1, 0), current, CVersion4(1, 1, 1, 0)},
        {CVersion4(6, 0, 1, 0), current, CVersion4(1, 1, 1, 0)},
        {CVersion4(), {}, {}},
    };
    for (const Case& c : cases) {
        CQString v;
        c.version.ToString(v);
        const std::vector<CExpectedComponent> table = BuildComponentTable(c.version);
        EXPECT_EQ(fileNames(table), c.names) << v;
        // An empty table has no first entry to read; for those cases the comparison of the names
        // is the whole check.
        if (!table.empty()) {
            EXPECT_EQ(table[0].minimum, c.moxIfMinimum) << v;
        }
    }
    // The outside control has no ProgID; the second block's MoxIf60 range ends
    // before 1.1.0.0.
    EXPECT_EQ(BuildComponentTable(CVersion4(5, 1, 1, 0))[1].progId, nullptr);
    EXPECT_EQ(BuildComponentTable(CVersion4(5, 0, 2, 0))[0].maximum, CVersion4(1, 1, 0, 0));
}

using CheckModel = RegisteredModules;

TEST_F(CheckModel, CompleteBuildShowsEveryModuleGreenAndTheOutsideControlMissing)
{
    CCheckModel model;
    model.Fill();
    const auto& rows = model.Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[0].IsMainProgram());
    EXPECT_EQ(rows[0].Found(), CVersion4(5, 1, 1, 0));
    // The main program's row has no bounds, so any version that is set lies in its range.
    EXPECT_TRUE(rows[0].IsInRange());
    EXPECT_EQ(rows[0].DisplayName(), "Main5110.res");
    // Leaves out row 0, the main program, and row 2, the control without a ProgID, which is
    // checked on its own below.
    for (std::size_t i : {1u, 3u, 4u, 5u}) {
        const std::string name = rows[i].ListedName();
        EXPECT_EQ(rows[i].Path(), kBin + "/" + name);
        EXPECT_TRUE(rows[i].Marks() & CComponentRow::LocatedByProgId) << name;
        EXPECT_TRUE(rows[i].Found().IsSet()) << name;
        EXPECT_TRUE(rows[i].IsInRange()) << name;
        EXPECT_EQ(rows[i].DisplayName(), name);
    }
    const CComponentRow& outside = rows[2];
    EXPECT_EQ(outside.ListedName(), "Tarvelo4.so");
    // Nothing was located, so the path is still the bare name from the table.
    EXPECT_EQ(outside.Path(), "Tarvelo4.so");
    EXPECT_FALSE(outside.Found().IsSet());
    EXPECT_FALSE(outside.IsInRange());
    // File, version information and date are reported separately, so a missing file gives three
    // messages after its path.
    EXPECT_EQ(model.Details(2), (std::vector<std::string>{"Pfadname:\tTarvelo4.so", "Pfad/Datei nicht gefunden ...",
                                                          "Versionsinfo nicht gefunden ...",
                                                          "Erstellungsdatum kann nicht ermittelt werden..."}));

    // A module's details: its version resource in the described forms.
    const std::vector<std::string> moxIf = model.Details(1);
    // Stops the test before the fixed positions below are read from a list that is too short.
    ASSERT_GE(moxIf.size(), 4u);
    EXPECT_EQ(moxIf[0], "Pfadname:\t" + module("MoxIf60"));
    // The date depends on when the module was built, so only the label is compared, and the next
    // check makes sure that something follows it.
    EXPECT_EQ(moxIf[1].rfind("Erstellt:\t", 0), 0u) << moxIf[1];
    EXPECT_GT(moxIf[1].size(), std::string("Erstellt:\t").size());
    // The third number of the version is shown as the build; the patch is left out when the fourth
    // is zero, and appears for the main program with patch 5 below.
    EXPECT_EQ(moxIf[2], "Dateiversion:\t6.0 (Build 1) ");
    EXPECT_TRUE(contains(moxIf, "Produktname:\tMox5"));
    EXPECT_TRUE(contains(moxIf, "Produktversion:\t6.0.1.0 "));

    // The main program's file: an empty product name shows only the product
    // version; a patch number shows in the file version.
    EXPECT_EQ(model.Details(0),
              (std::vector<std::string>{"Pfadname:\t" + fixture("Main5110"), model.Details(0)[1],
                                        "Dateiversion:\t5.1 (Build 1) ", "Dateibeschreibung:\tMain5110",
                                        "Produktversion:\t5.1.1.0 ", "Copyright:\tDorvan"}));
    setMainProgram(fixture("Main5015"));
    model.Fill();
    EXPECT_TRUE(contains(model.Details(0), "Dateiversion:\t5.0 (Build 1 / Patch 5) "));
    // An index of -1, as a list without a selection has, and one past the end both give no lines
    // instead of failing.
    EXPECT_TRUE(model.Details(-1).empty());
    EXPECT_TRUE(model.Details(99).empty());
}

// Changes one registration at a time and refills the model after each, so later steps build on the
// registrations left by earlier ones.
TEST_F(CheckModel, VersionBlocksAndVerdictsAtTheRangeEdges)
{
    CCheckModel model;
    setMainProgram(fixture("Main5015"));
    model.Fill();
    // The main program's row and the four components of the first block.
    ASSERT_EQ(model.Rows().size(), 5u);
    // Our modules are newer than the first block allows.
    EXPECT_EQ(model.Rows()[1].Maximum(), CVersion4(1, 1, 0, 0));
    EXPECT_FALSE(model.Rows()[1].IsInRange());
    EXPECT_TRUE(model.Rows()[1].ShowsMaximum());
    EXPECT_FALSE(model.Rows()[3].ShowsMaximum()) << "an unset maximum is not shown";

    setServerPath("MoxIf60.Context", fixture("Comp1100"));
    model.Fill();
    EXPECT_EQ(model.Rows()[1].Found(), CVersion4(1, 1, 0, 0));
    EXPECT_FALSE(model.Rows()[1].IsInRange()) << "the maximum is exclusive";
    setServerPath("MoxIf60.Context", fixture("Comp1099"));
    model.Fill();
    EXPECT_EQ(model.Rows()[1].Found(), CVersion4(1, 0, 9, 9));
    EXPECT_TRUE(model.Rows()[1].IsInRange());

    setMainProgram(fixture("Main5020"));
    model.Fill();
    ASSERT_EQ(model.Rows().size(), 5u);
    EXPECT_EQ(model.Rows()[1].Minimum(), CVersion4(1, 0, 3, 0));
    EXPECT_TRUE(model.Rows()[1].IsInRange());

    // Outside the table: only the main program's own row, green.
    setMainProgram(fixture("Main5109"));
    model.Fill();
    ASSERT_EQ(model.Rows().size(), 1u);
    // With an empty table no component can turn the list red; the one row is unbounded and has a
    // version.
    EXPECT_TRUE(model.Rows()[0].IsInRange());
}

// Goes from a main program that is only a text file, through paths that name no program and a
// missing install path, to components whose registration is gone or wrong.
TEST_F(CheckModel, MainProgramWithoutVersionOrPathAndBadRegistrations)
{
    CCheckModel model;
    // A main program without version information: its row alone, red.
    setMainProgram(writeFile("Mox5", "not a program"));
    model.Fill();
    // An unset version gives an empty table, so no component rows follow.
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_FALSE(model.Rows()[0].Found().IsSet());
    // Having no bounds does not help here: an unset version is never in range.
    EXPECT_FALSE(model.Rows()[0].IsInRange());

    // A program file without version resource: the file is there, its date too.
    const std::string program = (dir / "Mox5bin").string();
    // Needs a real program on the system that carries no version resource; the copy throws if the
    // source is missing or the target exists.
    fs::copy_file("/bin/true", program);
    setMainProgram(program);
    model.Fill();
    const std::vector<std::string> details = model.Details(0);
    // One line fewer than for a missing file, as the message about the path is not among them.
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(details[1], "Versionsinfo nicht gefunden ...");
    EXPECT_EQ(details[2].rfind("Erstellt:\t", 0), 0u);

    // A path that names the program's folder, or nothing: the row says
    // that no program is there.
    for (const std::string& path : {kBin, (dir / "weg" / "Mox5").string()}) {
        SCOPED_TRACE(path);
        setMainProgram(path);
        model.Fill();
        ASSERT_EQ(model.Rows().size(), 1u);
        // Sets this case apart from a program file without a version: both are red, but only here
        // does the found column show words instead of "-".
        EXPECT_TRUE(model.Rows()[0].NamesNoProgram());
        EXPECT_EQ(model.Rows()[0].FoundText(), "kein Programm");
        EXPECT_FALSE(model.Rows()[0].IsInRange());
        EXPECT_EQ(model.Details(0)[1], "Der Installationspfad nennt kein Programm: er muss die Programmdatei selbst "
                                       "nennen, nicht ihren Ordner.");
    }
    setMainProgram(program);
    model.Fill();
    // Back to an existing program file: the mark from the paths before must not survive the
    // refill.
    EXPECT_FALSE(model.Rows()[0].NamesNoProgram());
    EXPECT_EQ(model.Rows()[0].FoundText(), "-");

    // No install path: an empty list.
    mox::reg::regDeleteTree(mox::reg::HKEY_LOCAL_MACHINE, "Software\\Dorvan\\Mox\\InstallPath");
    model.Fill();
    EXPECT_TRUE(model.Rows().empty());

    // A removed module and a registration naming a missing file: red rows.
    setMainProgram(fixture("Main5110"));
    // The exit status is checked because the Ledra60 checks below mean nothing if the module is
    // still registered.
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", "-u", module("Ledra60")}), 0);
    // Here the ProgID stays registered and only its path is wrong, unlike Ledra60, whose
    // registration is removed.
    setServerPath("Figura60.CadDoc60", "/nonexistent/Figura60.so");
    model.Fill();
    ASSERT_EQ(model.Rows().size(), 6u);
    const CComponentRow& ledra = model.Rows()[5];
    // Without a registration the mark stays clear and the path remains the listed name.
    EXPECT_FALSE(ledra.Marks() & CComponentRow::LocatedByProgId);
    EXPECT_EQ(ledra.Path(), "Ledra60.so");
    EXPECT_FALSE(ledra.IsInRange());
    const CComponentRow& figura = model.Rows()[3];
    // The registered path is kept although no file is there, so the row shows where the
    // registration points.
    EXPECT_EQ(figura.Path(), "/nonexistent/Figura60.so");
    EXPECT_FALSE(figura.IsInRange());
    EXPECT_EQ(model.Details(3)[1], "Pfad/Datei nicht gefunden ...");
}

// Covers the three outcomes: registered, file not loadable, and module loaded but without the
// function. The caption names the step reached.
TEST_F(CheckModel, RegisterCallsTheModulesOwnRegistration)
{
    // Unregistered first, so that the lookup at the end of this step can only succeed through the
    // call under test.
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", "-u", module("Ledra60")}), 0);
    const CCheckModel::Registration done = CCheckModel::Register(module("Ledra60"));
    EXPECT_TRUE(done.called);
    EXPECT_EQ(done.caption, "DllRegisterServer");
    EXPECT_EQ(done.text, module("Ledra60") + "\nSuccesfull registered");
    CRegistryValue clsid, path;
    // Reads the registry itself, since the message alone would not prove that the path was
    // written.
    ASSERT_TRUE(GetComServerPath("Ledra60.MsgLog", clsid, path));
    EXPECT_STREQ(path.GetString(), module("Ledra60").c_str());

    const std::string text = writeFile("plain.so", "no module");
    const CCheckModel::Registration notLoaded = CCheckModel::Register(text);
    // False means that the module's registration function was not reached; the text is then just
    // the path.
    EXPECT_FALSE(notLoaded.called);
    EXPECT_EQ(notLoaded.caption, "LoadLibrary Failed");
    EXPECT_EQ(notLoaded.text, text);

    const CCheckModel::Registration noExport = CCheckModel::Register(std::string(MOX_TEST_BIN_DIR) + "/AutoTestNoExports.so");
    EXPECT_FALSE(noExport.called);
    EXPECT_EQ(noExport.caption, "DllRegisterServer() not found");
}

// The registry as the main job writes it (scripts/register.sh, as an
// installer would): the main program's row names the built program, and
// every delivered module's row fits it. Only the outside control, which this
// build does not deliver, is missing.
TEST(CheckModelOfTheBuild, EveryDeliveredModuleFitsTheMainProgram)
{
    // Must stand before the script runs, so that the registrations go into this test's own
    // registry.
    mox::testing::ScopedRegistry registry;
    ASSERT_EQ(mox::testing::runProgram({"/bin/bash", std::string(MOX_SOURCE_DIR) + "/scripts/register.sh", kBin}), 0);
    CCheckModel model;
    model.Fill();
    const auto& rows = model.Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].Path(), kBin + "/Mox5");
    EXPECT_FALSE(rows[0].NamesNoProgram());
    EXPECT_TRUE(rows[0].Found().IsSet());
    for (const CComponentRow& row : rows) {
        SCOPED_TRACE(row.ListedName());
        if (row.ListedName() == "Tarvelo4.so") {
            EXPECT_FALSE(row.IsInRange());
            // Skips the folder check as well: a bare name has an empty parent path and would fail
            // it.
            continue;
        }
        EXPECT_TRUE(row.IsInRange()) << row.FoundText();
        // A version in range is not enough: the file must come from this build's folder, not from
        // another installed copy.
        EXPECT_EQ(fs::path(row.Path()).parent_path(), fs::path(kBin));
    }
}

} // namespace
