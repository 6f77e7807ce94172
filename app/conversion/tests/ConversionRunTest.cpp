// Whole conversions through the real modules (drawing document, rule query,
// context, profile editor, message log) created by ProgID from a temporary
// registry: fixture drawings written by an independent DXF writer, profiles
// built here, and the MPR files compared byte for byte with expected files.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/ExpertDrillVertical.h"
#include "app/conversion/ExpertSaw.h"
#include "app/conversion/OtherWriterWarnings.h"
#include "app/conversion/tests/TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/AutoMacro.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <utime.h>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
namespace fs = std::filesystem;
using postproc::CAutoMacro;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

struct ProfileSpec {
    std::string header = "|MAT=DORVAN|O2=5|O3=1|INCH=0";
    std::string comment;
    std::vector<std::pair<std::string, std::string>> workpiece; // (selection, result)
    std::vector<std::pair<std::string, std::string>> freeMacros;
    std::vector<std::pair<std::string, std::string>> vertical; // section 3
    struct Auto {
        std::uint32_t kind;
        std::string value, result;
    };
    std::vector<Auto> autoMacros;
    int otherSection = 0; // a section of this id with one rule selecting everything
    std::vector<std::pair<std::string, std::string>> saw; // rules of the saw section (4)
    std::vector<std::pair<std::string, std::string>> horizontal; // section 7
    std::string zeroMode = "0"; // option 1
    std::string widening; // option 9, when set
};

class Conversion : public ConversionFixture {
protected:
    std::vector<std::string> questions;

    Conversion() : ConversionFixture("conversion") {}

    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        ConversionFixture::SetUp();
        CopyDrawing("part.dxf");
        CopyDrawing("saw.dxf");
    }

    void LoadProfile(const ProfileSpec& spec)
    {
        ProfileTree tree;
        tree.ClearProfile();
        tree.AddOption(1, nullptr)->SetValue(spec.zeroMode);
        tree.AddOption(2, nullptr)->SetValue(spec.header);
        if (!spec.comment.empty())
            tree.AddOption(3, nullptr)->SetValue(spec.comment);
        tree.AddOption(6, nullptr)->SetValue("0.001");
        if (!spec.widening.empty())
            tree.AddOption(9, nullptr)->SetValue(spec.widening);
        for (const auto& [select, result] : spec.workpiece)
            tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>(select, result));
        postproc::ProfileNode& free = tree.PlaceSection(std::make_unique<CSection>(6, 100));
        for (const auto& [select, result] : spec.freeMacros)
            tree.AppendChild(free, std::make_unique<CRule>(select, result));
        for (const ProfileSpec::Auto& a : spec.autoMacros) {
            auto m = std::make_unique<CAutoMacro>(a.value, a.result);
            m->SetKind(a.kind);
            tree.AppendChild(free, std::move(m));
        }
        if (!spec.vertical.empty()) {
            postproc::ProfileNode& drill = tree.PlaceSection(std::make_unique<CSection>(3, 200));
            for (const auto& [select, result] : spec.vertical)
                tree.AppendChild(drill, std::make_unique<CRule>(select, result));
        }
        if (!spec.saw.empty()) {
            postproc::ProfileNode& saw = tree.PlaceSection(std::make_unique<CSection>(4, 50));
            for (const auto& [select, result] : spec.saw)
                tree.AppendChild(saw, std::make_unique<CRule>(select, result));
        }
        if (!spec.horizontal.empty()) {
            postproc::ProfileNode& drill = tree.PlaceSection(std::make_unique<CSection>(7, 150));
            for (const auto& [select, result] : spec.horizontal)
                tree.AppendChild(drill, std::make_unique<CRule>(select, result));
        }
        if (spec.otherSection) {
            postproc::ProfileNode& other = tree.PlaceSection(std::make_unique<CSection>(spec.otherSection, 50));
            tree.AppendChild(other, std::make_unique<CRule>("Circle", "Macro=139"));
        }
        LoadProfileTree(editor.get(), tree, dir.path());
    }

    short Convert(const std::string& drawing = "part.dxf")
    {
        return ConvertDrawing(*connection, *list, (dir / drawing).string());
    }

    std::string Mpr(const std::string& name = "part.mpr") { return mox::testing::readFile(mprDir / name); }
    std::string Expected(const std::string& name) { return mox::testing::readFile(fs::path(kData) / name); }
};

ProfileSpec FullProfile()
{
    ProfileSpec p;
    p.comment = "Teil >Profile<\\nam >Date< um >Time<\\n";
    p.workpiece = {{"Layer.WST", "P.DI=19"}};
    p.freeMacros = {
        {"Circle,Layer.FREI", "Macro=139,P.TNO=5,P.TI=10"},
        {"Line,Layer.NUT", "Macro=120,Prio=5,P.TNO=3,P.XE=Grp11,P.RK='1',P.XL=Grp10+Grp20"},
        {"Insert.*,Layer.FREI", "Macro=139,P.TNO=5"},
    };
    p.autoMacros = {
        {2, "5", "Macro=150,P.KM='vor 5'"},
        {4, "3", "Macro=151,P.KM='nach 3'"},
        {8, "100", "Macro=152,P.KM='oben'"},
    };
    return p;
}

// Holes of two depths on two layers, drilled by one macro.
ProfileSpec HoleRowsProfile()
{
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", "P.DI=19"}};
    p.vertical = {{"Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"},
                  {"Circle,Layer.TIEF", "Macro=102,P.TNO=1,P.TI=20"}};
    return p;
}

// Header with the option string and the MAT=DORVAN rewrite, workpiece macro
// from the box with DI from the rule, comment macro with its placeholders,
// free macros (macro 139 from the geometry, IN the block name of the
// insert), entity-less macros by priority and around tool groups, and the
// closing line.
TEST_F(Conversion, WholeRunWritesTheExpectedFile)
{
    LoadProfile(FullProfile());
    EXPECT_LT(Convert(), 3);
    EXPECT_EQ(Mpr(), Expected("full.mpr"));
    EXPECT_TRUE(list->Has("1. Durchlauf"));
    EXPECT_TRUE(list->Has("Experte Freidefinierbare Makros: 4"));
    EXPECT_TRUE(list->Has("Konvertierung erfolgreich"));
}

// The run's closing line is in the log file when the run ends, whether it
// succeeded or failed: a script that follows the file sees the end at once,
// not a moment later when the file's thread writes what the log gathered.
TEST_F(Conversion, TheClosingLineIsInTheLogFileWhenTheRunEnds)
{
    const struct {
        const char* closing;
        bool withContext;
    } cases[] = {{"] Konvertierung erfolgreich\n", true}, {"] Fehler gefunden !!!\n", false}};
    LoadProfile(FullProfile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing);
        if (!c.withContext)
            ASSERT_TRUE(reg::regDeleteTree(reg::HKEY_CURRENT_USER, kContextKey));
        const fs::path path = dir / (c.withContext ? "good.log" : "failed.log");
        com::invoke(log, IMsgLog::File, path.string(), com::Variant());
        Convert();
        const std::string file = mox::testing::readFile(path);
        const std::size_t closing = file.rfind(c.closing);
        ASSERT_NE(closing, std::string::npos) << file;
        // Its count line ends the file.
        const std::size_t counts = closing + std::string(c.closing).size();
        EXPECT_EQ(file.find('\n', counts), file.size() - 1) << file.substr(closing);
        EXPECT_NE(file.find(" Warnung(en)\n", counts), std::string::npos) << file.substr(closing);
        com::invoke(log, IMsgLog::File, com::Variant(), com::Variant());
    }
}

// A profile that another user could change is named, as is a program
// folder another user may write in: the profile in a folder that everybody
// may write in, the profile file opened to another user by its
// access-control list (where the tools and the file system have lists), and
// a program folder that everybody may write in.
TEST_F(Conversion, AProfileOrProgramFolderAnotherUserMayWriteIsAWarning)
{
    LoadProfile(FullProfile());
    const std::string profile = (dir / "profile.ini").string();
    const std::string told = "Profildatei [" + profile + "]: ein anderer Benutzer könnte sie ändern oder austauschen (";
    const std::string rules = "); ihre Regeln machen das Maschinenprogramm";
    ASSERT_EQ(::chmod(dir.str().c_str(), 0700), 0);
    EXPECT_LT(Convert(), 3);
    EXPECT_FALSE(list->Has("Profildatei")) << "a private profile";
    ASSERT_EQ(::chmod(dir.str().c_str(), 0777), 0);
    EXPECT_LT(Convert(), 3);
    EXPECT_TRUE(list->Has(told + "[" + dir.str() + "] alle Benutzer dürfen schreiben" + rules));
    ASSERT_EQ(::chmod(dir.str().c_str(), 0700), 0);

    mox::testing::ScopedTempDir program("program");
    ASSERT_EQ(::chmod(program.str().c_str(), 0755), 0);
    list->messages.clear();
    WarnOfOtherWriters(*connection, program.str());
    EXPECT_FALSE(list->Has("Programmordner"));
    ASSERT_EQ(::chmod(program.str().c_str(), 0777), 0);
    list->messages.clear();
    WarnOfOtherWriters(*connection, program.str());
    EXPECT_TRUE(list->Has("In den Programmordner [" + program.str()
                          + "] darf ein anderer Benutzer schreiben (alle "
                            "Benutzer dürfen schreiben); er könnte die Module des Programms austauschen"));

    if (!fs::exists("/usr/bin/setfacl"))
        GTEST_SKIP() << "no setfacl (scripts/setup.sh installs the acl tools)";
    const std::string neighbour = std::to_string(::geteuid() + 4711);
    if (mox::testing::runProgram({"/usr/bin/setfacl", "-m", "u:" + neighbour + ":rw", profile}) != 0)
        GTEST_SKIP() << "the file system keeps no lists";
    EXPECT_LT(Convert(), 3);
    EXPECT_TRUE(
        list->Has(told + "[" + profile + "] der Benutzer " + neighbour + " darf schreiben (Zugriffsliste)" + rules));
}

// A registry folder that another user may write in, or a folder above it up
// to the first one only its owner may change, lets them name the modules the
// programs load: a warning naming the registry and that folder. The registry
// lies in a folder of the test's own, so that no folder above that counts.
TEST_F(Conversion, ARegistryFolderAnotherUserMayWriteIsAWarning)
{
    mox::testing::ScopedTempDir chain("registry-above");
    ASSERT_EQ(::chmod(chain.str().c_str(), 0700), 0);
    const fs::path above = fs::canonical(chain.path()) / "config", registry = above / "registry";
    fs::create_directories(registry);
    mox::testing::ScopedTempDir program("program");
    ASSERT_EQ(::chmod(program.str().c_str(), 0755), 0);
    const std::string previous = std::getenv("QUORIN_REGISTRY");
    setenv("QUORIN_REGISTRY", registry.c_str(), 1);
    const auto told = [&](mode_t aboveMode, mode_t registryMode) {
        EXPECT_EQ(::chmod(above.c_str(), aboveMode), 0);
        EXPECT_EQ(::chmod(registry.c_str(), registryMode), 0);
        list->messages.clear();
        WarnOfOtherWriters(*connection, program.str());
        std::vector<std::string> out;
        for (const Message& m : list->messages)
            if (m.text.starts_with("Registry ["))
                out.push_back(std::to_string(m.level) + " " + m.text);
        return out;
    };
    const std::string head = "2 Registry [" + registry.string() + "]: ein anderer Benutzer könnte sie austauschen (";
    const std::string tail = " alle Benutzer dürfen schreiben); sie nennt die Module, die das Programm lädt";
    EXPECT_EQ(told(0755, 0700), std::vector<std::string>{});
    EXPECT_EQ(told(0755, 0777), std::vector<std::string>{head + "[" + registry.string() + "]" + tail});
    EXPECT_EQ(told(0777, 0700), std::vector<std::string>{head + "[" + above.string() + "]" + tail});
    EXPECT_EQ(told(0755, 01777), std::vector<std::string>{}) << "with the sticky bit";
    EXPECT_EQ(told(01777, 0700), std::vector<std::string>{});
    setenv("QUORIN_REGISTRY", previous.c_str(), 1);
}

// A run that ends its process leaves its experts and macros to the system:
// it writes the same file and the same messages as a run that frees them,
// and leaves nothing behind in the run for the next conversion.
TEST_F(Conversion, RunThatEndsTheProcessWritesTheSame)
{
    ProfileSpec p = FullProfile();
    p.vertical = {{"Circle", "Macro=102,P.TNO=1"}};
    p.saw = {{"Line,Layer.NUT", "Macro=109"}};
    LoadProfile(p);
    connection->MultipleDocuments(0); // each load replaces the drawing
    auto texts = [&] {
        std::vector<std::string> out;
        for (const Message& m : list->messages)
            out.push_back(std::to_string(m.level) + " "
                          + std::regex_replace(m.text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T"));
        return out;
    };
    EXPECT_LT(Convert(), 3);
    const std::string freed = Mpr();
    const std::vector<std::string> freedMessages = texts();
    ASSERT_NE(freed.find("<102"), std::string::npos) << freed;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(connection->LoadDrawing((dir / "part.dxf").string(), 2));
        list->messages.clear();
        CConversionRun run(*connection);
        run.EndsProcess();
        EXPECT_LT(run.Convert(), 3);
        EXPECT_EQ(Mpr(), freed);
        EXPECT_EQ(texts(), freedMessages);
        for (std::int32_t section = 2; section <= 7; ++section)
            EXPECT_EQ(run.ExpertOf(section), nullptr) << section;
    }
}

// Rules that select nothing: three pass headings, zero statistics, and a
// program of a workpiece with all lengths 0 and no macro,
// which is of no use to a machine: it is not written, the run fails with the
// reason, and the former file of that name stays byte for byte.
TEST_F(Conversion, RulesThatSelectNothing)
{
    ProfileSpec p;
    p.workpiece = {{"Layer.NICHTS", ""}};
    p.freeMacros = {{"Layer.NICHTS", "Macro=139"}};
    LoadProfile(p);
    fs::create_directories(mprDir);
    const std::string former = Expected("empty.mpr");
    ASSERT_FALSE(former.empty());
    std::ofstream(mprDir / "part.mpr", std::ios::binary) << former;
    const utimbuf stamp{1796112000, 1796112000}; // 1 December 2026, 08:00:00 UTC
    ASSERT_EQ(::utime((mprDir / "part.mpr").c_str(), &stamp), 0);
    EXPECT_EQ(Convert(), 3);
    EXPECT_EQ(Mpr(), former);
    for (const char* heading : {"1. Durchlauf", "2. Durchlauf", "3. Durchlauf, Makros ohne Entitybezug"})
        EXPECT_TRUE(list->Has(heading)) << heading;
    EXPECT_TRUE(list->Has("Ausgewertete Zeichnungselemente:\nWerkstückexperte: 0\nVertikalbohrexperte: 0\n"
                          "Horizontalbohrexperte: 0\nSägebearbeitungsexperte: 0\nKonturbearbeitungsexperte: 0\n"
                          "Experte Freidefinierbare Makros: 0"));
    EXPECT_TRUE(list->Has("Es wird keine MPR-Datei geschrieben: das Programm hätte weder eine Werkstückgröße noch "
                          "ein einziges Makro"));
    // The former file is named with its German date, before the closing
    // line, whose counts take that warning in and which is an error: a run
    // that writes no file never said that it makes one.
    ASSERT_GE(list->messages.size(), 2u);
    const auto& kept = list->messages[list->messages.size() - 2];
    EXPECT_EQ(kept.level, 2);
    EXPECT_EQ(kept.text, "Die MPR-Datei [" + (mprDir / "part.mpr").string()
                             + "] vom 01.12.2026 08:00:00 bleibt unverändert: sie stammt nicht aus diesem Lauf");
    const auto& closing = list->messages.back();
    EXPECT_EQ(closing.level, 3);
    EXPECT_TRUE(std::regex_match(closing.text,
                                 std::regex(R"(\[\d\d:\d\d:\d\d\] Fehler gefunden !!!\n1 Fehler; 1 Warnung\(en\))")))
        << closing.text;
    EXPECT_FALSE(list->Has("wird erzeugt"));
}

// A section without expert (here id 8) reaches no expert: its rule's
// circles make no macro and count nowhere.
TEST_F(Conversion, SectionWithoutExpertIsSkipped)
{
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", ""}};
    p.otherSection = 8;
    LoadProfile(p);
    EXPECT_LT(Convert(), 3);
    EXPECT_EQ(Mpr().find("<139"), std::string::npos);
    EXPECT_TRUE(list->Has("Experte Freidefinierbare Makros: 0"));
}

// Warnings only: the run succeeds with result 2; the CAM program starts
// only after OK, and never without a display to ask on.
TEST_F(Conversion, WarningsOnlyLaunchOnlyAfterOk)
{
    const fs::path launched = dir / "launched.mpr";
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "mprFileType\\shell\\open\\command", "",
                                  "/bin/cp %1 " + launched.string()));
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, ".mpr", "", "mprFileType"));
    SetContext("CXL", "1");
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", "@"}}; // "@" is not supported: a warning
    LoadProfile(p);
    ASSERT_TRUE(connection->SelectContext("Test"));

    EXPECT_EQ(Convert(), 2);
    EXPECT_FALSE(fs::exists(launched)) << "no display: nobody asked, nothing started";

    connection->SetQuestion([&](const std::string& text, const std::string& caption) {
        questions.push_back(caption + "|" + text);
        return false;
    });
    EXPECT_EQ(Convert(), 2);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Hinweis:|Während der Konvertierung wurden Warnungen erzeugt\nCarvex dennoch starten ?");
    EXPECT_FALSE(fs::exists(launched));

    connection->SetQuestion([&](const std::string&, const std::string&) { return true; });
    EXPECT_EQ(Convert(), 2);
    for (int i = 0; i < 100 && !fs::exists(launched); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(launched));
}

// An error before pass 1 (the context vanished from the registry: reload
// reports it at level 3) skips the passes and the file but logs 61213.
TEST_F(Conversion, ErrorBeforePassOneSkipsPassesAndFile)
{
    LoadProfile(FullProfile());
    ASSERT_TRUE(reg::regDeleteTree(reg::HKEY_CURRENT_USER, kContextKey));
    EXPECT_GE(Convert(), 3);
    EXPECT_FALSE(list->Has("1. Durchlauf"));
    EXPECT_FALSE(fs::exists(mprDir / "part.mpr"));
    EXPECT_TRUE(list->Has("Fehler gefunden !!!"));
}

// A full disk while the file is written: the earlier MPR file stays as it
// was and the run fails with its message.
TEST_F(Conversion, DiskFullKeepsTheOldFile)
{
    LoadProfile(FullProfile());
    std::ofstream(mprDir / "part.mpr", std::ios::binary) << "old\r\n";
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const short level = Convert();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_GE(level, 3);
    EXPECT_EQ(Mpr(), "old\r\n");
    EXPECT_TRUE(list->Has("kann nicht geschrieben werden"));
    EXPECT_TRUE(list->Has("Fehler gefunden !!!"));
}

// A drawing named with a quote and a line feed: its name reaches the
// comment macro, but cannot add lines (or machining) to the program.
TEST_F(Conversion, DrawingNameCannotInjectLines)
{
    const std::string name = "a\"\n<102\nXA=\"5.dxf";
    fs::copy_file(dir / "part.dxf", dir / name);
    ProfileSpec p;
    p.comment = ">Dxf<";
    p.workpiece = {{"Layer.WST", ""}};
    LoadProfile(p);
    EXPECT_EQ(Convert(name), 2);
    std::string mpr;
    for (const auto& e : fs::directory_iterator(mprDir))
        mpr = mox::testing::readFile(e.path());
    EXPECT_EQ(mpr.find("\r\n<102\r\n"), std::string::npos);
    EXPECT_NE(mpr.find("<101\r\nKM=\"" + (dir / "a'").string()), std::string::npos);
    EXPECT_TRUE(list->Has("Zeilenumbruch oder Anführungszeichen"));
}

// "NC-Neu" macros (117) that attach to no macro: one without attach number
// is written with the others; one with an attach number is reported (61254)
// and dropped, never silently, as a warning: the run succeeds as it would
// without the macro.
TEST_F(Conversion, UnattachedNcNewMacros)
{
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", "P.DI=19"}};
    p.freeMacros = {{"Line,Layer.NUT", "Macro=117,P.KM='frei'"}, {"Circle,Layer.FREI", "Macro=117,Attach=7"}};
    LoadProfile(p);
    EXPECT_EQ(Convert(), 2);
    const std::string mpr = Mpr();
    EXPECT_NE(mpr.find("<117\r\nKM=\"frei\"\r\n"), std::string::npos);
    EXPECT_EQ(mpr.find("<117"), mpr.rfind("<117"));
    EXPECT_EQ(list->At(2).size(), 2u) << "61254 for each of the two circles";
    EXPECT_TRUE(list->At(3).empty());
    EXPECT_TRUE(list->Has("Konvertierung erfolgreich\n0 Fehler; 2 Warnung(en)"));
    EXPECT_TRUE(list->Has("NC-Neu Makro ohne Bezug auf ein Konturbearbeitrungsmakro entfernt"));
}

// Bad input: result texts with unknown parameters or a broken formula, a
// drawing that does not exist, an Mpr directory that cannot be made.
// An option of two elements ("1-1" of a new profile's option 7: the digit
// is element 1, the number behind it element 0) is asked element by element;
// the selector reaches the profile editor instead of being cleared.
TEST_F(Conversion, OptionElementsReachTheProfileEditor)
{
    LoadProfile(ProfileSpec{});
    com::Variant v;
    long number = 0;
    ASSERT_TRUE(connection->GetOption(7, v, short(0)));
    ASSERT_EQ(v.deref().toLong(number), com::S_OK) << "element 0 is a number";
    EXPECT_EQ(number, -1);
    ASSERT_TRUE(connection->GetOption(7, v, short(1)));
    EXPECT_EQ(v.deref().vt(), com::VT_BOOL) << "element 1 is the digit's flag";
    ASSERT_EQ(v.deref().toLong(number), com::S_OK);
    EXPECT_NE(number, 0);
    ASSERT_TRUE(connection->GetOption(7, v));
    EXPECT_TRUE(v.deref().text()) << "without an element the whole option text";
}

TEST_F(Conversion, BadInputGivesMessagesNotCrashes)
{
    EXPECT_FALSE(connection->LoadDrawing((dir / "fehlt.dxf").string(), 3));
    EXPECT_TRUE(list->Has("nicht gefunden"));
    // A file the drawing document cannot read is a failed load, not a loaded drawing.
    std::ofstream(dir / "kaputt.dxf") << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nabc\n";
    list->messages.clear();
    EXPECT_FALSE(connection->LoadDrawing((dir / "kaputt.dxf").string(), 3));
    // The drawing document's reason, and its count of the load's messages
    // as the last of them: nothing follows that the count leaves out.
    EXPECT_TRUE(list->Has("kann nicht geladen werden da"));
    ASSERT_FALSE(list->messages.empty());
    // It closes the load as a failed run's counts close the run: in the
    // run's form, with the error's icon.
    EXPECT_EQ(list->messages.back().text, "1 Fehler; 0 Warnung(en)") << ::testing::PrintToString(list->messages);
    EXPECT_EQ(list->messages.back().level, 3);
    EXPECT_EQ(list->At(3).size(), 2u) << "the reason and the count";
    EXPECT_TRUE(list->At(2).empty());

    ProfileSpec p;
    p.workpiece = {{"Layer.WST", ""}};
    p.freeMacros = {{"Circle,Layer.FREI", "Macro=139,P.TI=Grp99999,P.ZZ=(1+"}};
    LoadProfile(p);
    EXPECT_LT(Convert(), 3);
    EXPECT_TRUE(list->Has("Datenquelle nicht zugreifbar"));
    EXPECT_EQ(Mpr().find("TI="), std::string::npos) << "a parameter whose source failed is never written";

    // A profile in a folder that is not there: the rule server says why in
    // its own words, whatever the locale.
    list->messages.clear();
    long loaded = 1;
    const std::string lost = (dir / "fehlt" / "Profil.ini").string();
    com::invoke(editor, IEdProfile::LoadProfile, lost, &loaded);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(list->Has("Datei [" + lost + "]\nFehler [OS2 / 2 : Datei oder Ordner nicht vorhanden]"))
        << ::testing::PrintToString(list->messages);

    SetContext("Mpr", "/proc/keine/mpr");
    ASSERT_TRUE(connection->SelectContext("Test"));
    EXPECT_GE(Convert(), 3);
    EXPECT_TRUE(list->Has("Fehler gefunden !!!"));
}

// After a run the message list takes what is logged until the next run: a
// drawing that cannot be found or read, named with the text for a drawing
// opened in the window (not the command line's).
TEST_F(Conversion, MessagesAfterARunReachTheList)
{
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", "P.DI=19"}};
    LoadProfile(p);
    EXPECT_LT(Convert(), 3);
    EXPECT_TRUE(list->Has("Konvertierung erfolgreich"));
    list->messages.clear();
    const std::string missing = (dir / "fehlt.dxf").string();
    EXPECT_FALSE(connection->LoadDrawing(missing, 2));
    EXPECT_EQ(list->At(2), std::vector<std::string>{"Zeichnung\n[" + missing + "]\nnicht gefunden"});
    std::ofstream(dir / "kaputt.dxf") << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nabc\n";
    EXPECT_FALSE(connection->LoadDrawing((dir / "kaputt.dxf").string(), 2));
    EXPECT_TRUE(list->Has("Lade Datei: " + (dir / "kaputt.dxf").string()));
    EXPECT_TRUE(list->Has("kann nicht geladen werden da"));
}

// A parameter whose source an entity lacks (group 40 of a line) is reported
// once for each entity, each message naming its own entity's handle and the
// rule as its source (for the double click into the profile editor).
TEST_F(Conversion, UnreadableSourceNamesItsEntity)
{
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", ""}};
    p.freeMacros = {{"Line,Layer.TWOPAIRS", "Macro=139,P.XX=Grp40"}};
    LoadProfile(p);
    EXPECT_LT(Convert("saw.dxf"), 3);
    const std::string text = "Datenquelle nicht zugreifbar, Parameter [XX] wird NICHT erstellt ! (Entity ";
    std::set<long> handles;
    for (const Message& m : list->messages) {
        if (m.text.find("Datenquelle nicht zugreifbar") == std::string::npos)
            continue;
        EXPECT_EQ(m.level, 2);
        ASSERT_EQ(m.text.rfind(text, 0), 0u) << m.text;
        ASSERT_EQ(m.text.back(), ')') << m.text;
        const long handle = std::stol(m.text.substr(text.size()));
        EXPECT_NE(handle, 0) << m.text;
        handles.insert(handle);
        EXPECT_NE(m.source1, 0) << "the rule stays the message's source";
        EXPECT_EQ(m.source2, 1);
    }
    EXPECT_EQ(handles.size(), 4u) << "the four lines of layer TWOPAIRS, each named once; "
                                  << ::testing::PrintToString(list->messages);
}

} // namespace

namespace {

// The saw macros (<109) of an MPR file, each as its parameter lines.
std::vector<std::string> SawMacros(const std::string& mpr)
{
    std::vector<std::string> out;
    for (std::size_t at = mpr.find("<109\r\n"); at != std::string::npos; at = mpr.find("<109\r\n", at + 1)) {
        const std::size_t body = at + 6;
        std::size_t end = mpr.find_first_of("<!", body);
        out.push_back(mpr.substr(body, (end == std::string::npos ? mpr.size() : end) - body));
    }
    return out;
}

std::string Lines(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\r\n";
    return s;
}

struct Hole {
    std::string layer;
    double x, y, du;
};

} // namespace

// Holes of a drawing written by ezdxf: every hole centre and diameter in
// the MPR file, row macros expanded by AN, AB and WI, matches the positions
// that the generator computed with ezdxf; equally spaced equal holes are
// one row macro, holes of another depth or diameter are not in it. Holes
// inside a mirrored and a scaled insert keep their placed diameter, and a
// MINSERT array gives a hole for each of its copies.
TEST_F(Conversion, VerticalDrillingHoleRows)
{
    CopyDrawing("holes.dxf");
    LoadProfile(HoleRowsProfile());
    EXPECT_LT(Convert("holes.dxf"), 3);
    const auto macros = MacrosOf(Mpr("holes.mpr"), "102");
    if (std::getenv("MOX_SHOW_LOG"))
        std::printf("%s\n", Mpr("holes.mpr").c_str());
    ASSERT_FALSE(macros.empty());

    std::vector<Hole> written;
    bool rowAlongX = false, rowAlongY = false;
    for (const auto& m : macros) {
        auto num = [&](const char* tag, double fallback) {
            auto it = m.find(tag);
            return it == m.end() ? fallback : std::stod(it->second);
        };
        const int count = int(num("AN", 1));
        const double ab = num("AB", 0), wi = num("WI", 0) / 57.29577951308;
        const std::string layer = num("TI", 0) == 20 ? "TIEF" : "BOHR";
        for (int i = 0; i < count; ++i)
            written.push_back(
                {layer, num("XA", 0) + i * ab * std::cos(wi), num("YA", 0) + i * ab * std::sin(wi), num("DU", 0)});
        if (count == 4 && ab == 32 && num("DU", 0) == 8 && num("WI", -1) == 0 && num("XA", 0) == 32
            && num("YA", 0) == 50)
            rowAlongX = true;
        if (count == 4 && ab == 32 && num("DU", 0) == 5 && num("WI", -1) == 90 && num("XA", 0) == 300)
            rowAlongY = true;
        EXPECT_FALSE(layer == "TIEF" && count > 1) << "a hole of another depth joined a row";
    }
    EXPECT_TRUE(rowAlongX);
    EXPECT_TRUE(rowAlongY);

    std::vector<Hole> expected;
    std::ifstream in(kData + "/holes.txt");
    for (Hole h; in >> h.layer >> h.x >> h.y >> h.du;)
        expected.push_back(h);
    ASSERT_EQ(written.size(), expected.size());
    auto order = [](const Hole& a, const Hole& b) { return std::tie(a.layer, a.x, a.y) < std::tie(b.layer, b.x, b.y); };
    // Rows are expanded from AB and WI as written (three decimals), so the
    // far holes of a long diagonal row may be off by a little more than the
    // join tolerance.
    for (auto& h : written) {
        h.x = std::round(h.x * 100) / 100;
        h.y = std::round(h.y * 100) / 100;
    }
    std::sort(written.begin(), written.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].layer, expected[i].layer);
        EXPECT_NEAR(written[i].x, expected[i].x, 0.005);
        EXPECT_NEAR(written[i].y, expected[i].y, 0.005);
        EXPECT_NEAR(written[i].du, expected[i].du, 0.001);
    }
}

// Every hole of one rule fills its macro from the same template, each with
// the values of its own entity: a hole whose layer name has no number, a hole
// after it whose layer name gives the depth (drawn twice, drilled once), a
// hole whose variant record adds parameters of its own, and a hole after that
// one without. Each hole is written once, at its own position and diameter
// and with its own depth; tag absent: not written.
class TemplateFill : public Conversion {
protected:
    struct Hole {
        double xa, ya, du;
        const char* ti;
        const char* lowerTi;
    };
    void ExpectHoles(const char* result, const std::vector<Hole>& holes)
    {
        CopyDrawing("template_fill.dxf");
        ProfileSpec spec;
        spec.workpiece = {{"Layer.WST", "P.DI=19"}};
        spec.vertical = {{"Circle,Layer.B*", result}};
        LoadProfile(spec);
        EXPECT_LT(Convert("template_fill.dxf"), 3);
        const std::string mpr = Mpr("template_fill.mpr");
        const auto macros = MacrosOf(mpr, "102");
        ASSERT_EQ(macros.size(), holes.size()) << mpr;
        for (const Hole& e : holes) {
            SCOPED_TRACE(e.xa);
            const auto m = std::find_if(macros.begin(), macros.end(),
                                        [&](const auto& m) { return m.count("XA") && std::stod(m.at("XA")) == e.xa; });
            ASSERT_NE(m, macros.end()) << mpr;
            EXPECT_EQ(std::stod(m->at("YA")), e.ya);
            EXPECT_EQ(std::stod(m->at("DU")), e.du);
            for (const auto& [tag, value] : {std::pair{"TI", e.ti}, std::pair{"ti", e.lowerTi}})
                if (value)
                    EXPECT_EQ(m->count(tag) ? m->at(tag) : "-", value) << tag;
                else
                    EXPECT_EQ(m->count(tag), 0u) << tag;
        }
    }
};

TEST_F(TemplateFill, EachHoleFillsTheTemplateFromItsOwnEntity)
{
    ExpectHoles("Macro=102,P.TNO=1,P.TI=10", {{10, 10, 8, "10", nullptr},
                                              {45, 30, 7, "10", nullptr},
                                              {150, 140, 6, "25", nullptr},
                                              {130, 40, 5, "10", nullptr}});
}

// Two tags of this template differ only in case, so that the entry the
// second fills depends on whether the first one's source can be read: on
// layer B it cannot, its entry is marked failed and the second fills that
// entry, which stays unwritten. The block of the hole on B_20 holds both.
TEST_F(TemplateFill, ATagNamedTwiceFillsByTheValuesOfEachEntity)
{
    ExpectHoles("Macro=102,P.TNO=1,P.TI=Layer.1,P.ti=12", {{10, 10, 8, nullptr, nullptr},
                                                           {45, 30, 7, "20", "12"},
                                                           {150, 140, 6, "25", "12"},
                                                           {130, 40, 5, nullptr, nullptr}});
}

// Many holes are grouped beside the writing of the file's head, a few at
// once, and traced lists always at once: every way gives the same file, and
// the traced lists stand in the log file where the grouping happens, before
// the statistics and the file's own messages.
TEST_F(Conversion, HoleRowsAreTheSameWhereverTheyAreGrouped)
{
    CopyDrawing("holes.dxf");
    LoadProfile(HoleRowsProfile());
    EXPECT_LT(Convert("holes.dxf"), 3);
    const std::string atOnce = Mpr("holes.mpr");
    ASSERT_NE(atOnce.find("AN=\"4\""), std::string::npos) << atOnce;
    fs::remove(mprDir / "holes.mpr");

    ASSERT_TRUE(connection->LoadDrawing((dir / "holes.dxf").string(), 2));
    CConversionRun run(*connection, [](std::int32_t section, CDocConnection& c) {
        std::unique_ptr<CExpert> e = CConversionRun::DefaultExpert(section, c);
        if (auto* drilling = dynamic_cast<CExpertDrillVertical*>(e.get()))
            drilling->holesForAThread = 0;
        return e;
    });
    EXPECT_LT(run.Convert(), 3);
    EXPECT_EQ(Mpr("holes.mpr"), atOnce);
    fs::remove(mprDir / "holes.mpr");

    com::invoke(log, IMsgLog::File, (dir / "trace.log").string(), std::string("0600"));
    EXPECT_LT(Convert("holes.dxf"), 3);
    EXPECT_EQ(Mpr("holes.mpr"), atOnce);
    const std::string file = mox::testing::readFile(dir / "trace.log");
    std::size_t at = 0;
    for (const char* line : {"Vertikalbohrexperte Unsorted", "Vertikalbohrexperte X-Sorted",
                             "Vertikalbohrexperte Y-Sorted", "Ausgewertete Zeichnungselemente", "MPR-Datei ["}) {
        const std::size_t found = file.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << file;
        at = found;
    }
}

namespace {

// A status display that keeps every range it was given with the positions
// it showed in it, and the rule text the range belongs to.
struct ShownRange {
    std::string rule;
    std::int32_t upper = 0;
    std::vector<std::int32_t> positions;
};

class RecordingProgress : public IProgressView {
public:
    explicit RecordingProgress(std::vector<ShownRange>& ranges) : ranges_(ranges) {}
    void SetExpertText(const std::string&) override {}
    void SetRuleText(const std::string& text) override { rule_ = text; }
    void SetRange(std::int32_t upper) override { ranges_.push_back({rule_, upper, {}}); }
    void SetPosition(std::int32_t position, const std::string&) override
    {
        if (!ranges_.empty())
            ranges_.back().positions.push_back(position);
    }
    void Repaint() override {}

private:
    std::vector<ShownRange>& ranges_;
    std::string rule_;
};

} // namespace

// With the status dialog on, each range is the number of steps the walk
// delivers: the holes inside inserts (a mirrored, a scaled one and a MINSERT
// array of six), which the selection counts once, are counted at every
// insert, and the count ends exactly at its maximum. The clock moves a
// second per look, so that every step is shown.
TEST_F(Conversion, StatusDialogCountEndsAtItsMaximum)
{
    fs::copy_file(kData + "/holes.dxf", dir / "holes.dxf");
    SetContext("CSD", "1");
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", "P.DI=19"}};
    p.vertical = {{"Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"},
                  {"Circle,Layer.TIEF", "Macro=102,P.TNO=1,P.TI=20"}};
    LoadProfile(p);
    std::vector<ShownRange> ranges;
    connection->SetProgressFactory([&] { return std::make_unique<RecordingProgress>(ranges); });
    auto now = std::chrono::steady_clock::now();
    connection->Progress().SetClock([&] { return now += std::chrono::seconds(1); });
    EXPECT_LT(Convert("holes.dxf"), 3);

    std::map<std::string, std::int32_t> holes; // the generator's holes per layer
    std::ifstream in(kData + "/holes.txt");
    for (Hole h; in >> h.layer >> h.x >> h.y >> h.du;)
        ++holes[h.layer];
    ASSERT_GT(holes["BOHR"], 20);
    std::map<std::string, std::int32_t> steps;
    for (const ShownRange& r : ranges) {
        SCOPED_TRACE(r.rule);
        std::vector<std::int32_t> all(std::size_t(std::max(r.upper, 0)));
        std::iota(all.begin(), all.end(), 1);
        EXPECT_EQ(r.positions, all) << "every step from 1 to the range's end, none past it";
        steps.emplace(r.rule, r.upper); // the rule's own range, not the macro writing's after it
    }
    EXPECT_EQ(steps["Circle,Layer.BOHR"], holes["BOHR"]);
    EXPECT_EQ(steps["Circle,Layer.TIEF"], holes["TIEF"]);
}

// The saw table: double-marked lines of one layer each pair into one cut
// with width NB and the working side RK of the second line, or are dropped
// with 61239; polyline segments and single lines are cuts of their own.
TEST_F(Conversion, SawCutsAndDoubleLines)
{
    struct Case {
        const char* layer;
        const char* result;
        std::vector<std::string> macros;
        bool unpaired;
    };
    const std::string pair = Lines({"XA=\"0\"", "YA=\"0\"", "XE=\"100\"", "YE=\"0\"", "RK=\"WRKL\"", "NB=\"10\""});
    const Case cases[] = {
        {"PAIR", "Macro=109,DblLine", {pair}, false},
        {"REVERSED", "Macro=109,DblLine", {pair}, false},
        {"RIGHT",
         "Macro=109,DblLine",
         {Lines({"XA=\"100\"", "YA=\"0\"", "XE=\"0\"", "YE=\"0\"", "RK=\"WRKR\"", "NB=\"10\""})},
         false},
        {"UNEQUAL", "Macro=109,DblLine", {}, true},
        {"OFFSET", "Macro=109,DblLine", {}, true},
        {"OPPOSITE",
         "Macro=109,DblLine",
         {Lines({"XA=\"0\"", "YA=\"0\"", "XE=\"100\"", "YE=\"0\"", "RK=\"NOWRK\"", "NB=\"0\""})},
         false},
        {"SAME", "Macro=109,DblLine", {}, true},
        // Two pairs among each other, sorted by XA, XE, YA, YE.
        {"TWOPAIRS",
         "Macro=109,DblLine",
         {Lines({"XA=\"0\"", "YA=\"50\"", "XE=\"0\"", "YE=\"90\"", "RK=\"WRKR\"", "NB=\"20\""}),
          Lines({"XA=\"30\"", "YA=\"10\"", "XE=\"70\"", "YE=\"10\"", "RK=\"WRKR\"", "NB=\"5\""})},
         false},
        // The template's own RK overrides the computed side (WRKR here); NB keeps the width.
        {"RIGHT",
         "Macro=109,DblLine,P.RK='1'",
         {Lines({"XA=\"100\"", "YA=\"0\"", "XE=\"0\"", "YE=\"0\"", "RK=\"WRKL\"", "NB=\"10\""})},
         false},
        // The side names count in any case of letters; they are written as the machine knows them.
        {"RIGHT",
         "Macro=109,DblLine,P.RK='wrkl'",
         {Lines({"XA=\"100\"", "YA=\"0\"", "XE=\"0\"", "YE=\"0\"", "RK=\"WRKL\"", "NB=\"10\""})},
         false},
        {"RIGHT",
         "Macro=109,DblLine,P.RK=' NoWrk '",
         {Lines({"XA=\"100\"", "YA=\"0\"", "XE=\"0\"", "YE=\"0\"", "RK=\"NOWRK\"", "NB=\"10\""})},
         false},
        {"RIGHT",
         "Macro=109,DblLine,P.NB=4",
         {Lines({"XA=\"100\"", "YA=\"0\"", "XE=\"0\"", "YE=\"0\"", "NB=\"4\"", "RK=\"WRKR\""})},
         false},
        // Three cuts in drawing order, the arc segment cut straight.
        {"POLY",
         "Macro=109",
         {Lines({"XA=\"10\"", "YA=\"10\"", "XE=\"60\"", "YE=\"10\""}),
          Lines({"XA=\"60\"", "YA=\"10\"", "XE=\"60\"", "YE=\"60\""}),
          Lines({"XA=\"60\"", "YA=\"60\"", "XE=\"10\"", "YE=\"60\""})},
         false},
        {"SINGLE", "Macro=109", {Lines({"XA=\"10\"", "YA=\"20\"", "XE=\"60\"", "YE=\"20\""})}, false},
        // A zero-length double line never pairs; the real pair's partner is missing too.
        {"ZERO", "Macro=109,DblLine", {}, true},
    };
    connection->MultipleDocuments(0); // each load replaces the drawing
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.result);
        ProfileSpec p;
        p.workpiece = {{"Layer.WST", ""}};
        p.saw = {{std::string("Layer.") + c.layer, c.result}};
        LoadProfile(p);
        fs::remove(mprDir / "saw.mpr");
        const short level = Convert("saw.dxf");
        // An unpaired double line is an error: the run writes no program.
        if (c.unpaired)
            EXPECT_FALSE(fs::exists(mprDir / "saw.mpr"));
        else
            EXPECT_EQ(SawMacros(Mpr("saw.mpr")), c.macros);
        EXPECT_EQ(list->Has("Nicht alle Einträge in der Doppellinien-Liste wurden verarbeitet"), c.unpaired);
        EXPECT_EQ(level >= 3, c.unpaired);
    }
}

// Lines and polylines in a scattered order, with identical twins and many
// cuts of equal start or end: once polyline cuts stand unsorted in the saw
// expert's list, its walk index places every further line where the list's
// own walk from the cursor places it, twins refused; the MPR files agree
// byte for byte, double lines paired into that list included.
TEST_F(Conversion, SawOrderOfShuffledCutsIsTheListsOwn)
{
    fs::copy_file(kData + "/saw_shuffled.dxf", dir / "saw_shuffled.dxf");
    std::string written[2];
    for (const char* rule : {"Macro=109", "Macro=109,DblLine"}) {
        for (bool byList : {false, true}) {
            ProfileSpec p;
            p.workpiece = {{"Layer.WST", ""}};
            p.saw = {{"Layer.MIX", rule}};
            LoadProfile(p);
            CExpertSaw::walkByList = byList;
            Convert("saw_shuffled.dxf");
            CExpertSaw::walkByList = false;
            written[byList] = Mpr("saw_shuffled.mpr");
            // A new connection for the next run: a connection keeps the
            // drawings it loaded, and the next run would select both.
            connection = std::make_unique<CDocConnection>(log.get());
            connection->SetClock([] { return kNow; });
            ASSERT_EQ(connection->Connect(editor.get()), 1);
            ASSERT_TRUE(connection->SelectContext("Test"));
        }
        EXPECT_GT(SawMacros(written[0]).size(), 200u) << rule;
        EXPECT_EQ(written[0], written[1]) << rule;
    }
}

// Saw cuts of single lines and polylines, also inside a rotated and a
// mirrored insert, come out at the world end points that the fixture
// generator computed with ezdxf (saw_expected.txt).
TEST_F(Conversion, SawCutsAtTheDrawingsWorldPoints)
{
    ProfileSpec p;
    p.workpiece = {{"Layer.WST", ""}};
    // The block's entities lie on layer 0; the inserts themselves are no saw cuts.
    p.saw = {{"Layer.E2E", "Macro=109"}, {"Layer.0", "Macro=109"}};
    LoadProfile(p);
    EXPECT_LT(Convert("saw.dxf"), 3);

    std::vector<std::array<double, 4>> expected, written;
    std::ifstream in(fs::path(kData) / "saw_expected.txt");
    for (std::array<double, 4> c; in >> c[0] >> c[1] >> c[2] >> c[3];)
        expected.push_back(c);
    ASSERT_EQ(expected.size(), 7u);
    for (const std::string& m : SawMacros(Mpr("saw.mpr"))) {
        std::array<double, 4> c{};
        ASSERT_EQ(
            std::sscanf(m.c_str(), "XA=\"%lf\"\r\nYA=\"%lf\"\r\nXE=\"%lf\"\r\nYE=\"%lf\"", &c[0], &c[1], &c[2], &c[3]),
            4)
            << m;
        written.push_back(c);
    }
    ASSERT_EQ(written.size(), expected.size());
    // Every expected cut is written once, within the join tolerance.
    for (const auto& e : expected) {
        const auto near = [&](const std::array<double, 4>& w) {
            for (int i = 0; i < 4; ++i)
                if (std::fabs(w[std::size_t(i)] - e[std::size_t(i)]) > 0.001)
                    return false;
            return true;
        };
        EXPECT_EQ(std::count_if(written.begin(), written.end(), near), 1)
            << e[0] << " " << e[1] << " " << e[2] << " " << e[3];
    }
}

// The horizontal drilling table: lines ending on, crossing and starting on
// the edge, a double line, polylines of 3 and 4 vertices outlining a hole,
// one of arcs only, rows along the left and the bottom edge (BM "XP" and the
// text "yp"), inserts turned by 90 degrees, with and without a contour
// offset, and the zero point at the lower right. Each macro is given as the
// parameters it must write ("-" for one it must not write).
TEST_F(Conversion, HorizontalDrillingTable)
{
    fs::copy_file(kData + "/hdrill.dxf", dir / "hdrill.dxf");
    struct Case {
        const char* layer;
        const char* result;
        std::vector<std::string> macros;
        const char* message = nullptr;
        const char* zeroMode = "0";
    };
    const Case cases[] = {
        {"END", "Macro=103,P.DU=8", {"XA=600 YA=100 ZA=0 DU=8 TI=100 BM=C WI=180 AN=-"}},
        {"END", "Macro=103,P.DU=8", {"XA=0 YA=100 TI=100 WI=0"}, nullptr, "1"},
        {"CROSS", "Macro=103,P.DU=8", {"XA=600 YA=100 TI=20 WI=180"}},
        {"START", "Macro=103,P.DU=8", {"XA=0 YA=100 TI=35 WI=0"}},
        {"DOUBLE", "Macro=103,DblLine", {"XA=0 YA=44 DU=8 TI=30 WI=0"}},
        {"TRI", "Macro=103", {"XA=204 YA=0 DU=8 TI=30 WI=90"}},
        {"RECT", "Macro=103", {"XA=104 YA=0 DU=8 TI=35 WI=90"}},
        {"ARCS", "Macro=103", {}, "Polyline enthält keine Parallele zur Ermittlung von Bohrtiefe und Durchmesser."},
        {"ROW", "Macro=103,P.BM='XP',P.DU=8", {"XA=0 YA=32 TI=20 BM=XP AN=3 AB=32"}},
        {"ROW", "Macro=103,P.DU=8,Single", {"XA=0 YA=32 AN=-", "XA=0 YA=64 AN=-", "XA=0 YA=96 AN=-"}},
        {"YP", "Macro=103,P.BM='yp',P.DU=8", {"XA=100 YA=0 TI=20 BM=yp WI=90 AN=2 AB=32"}},
        {"INS", "Macro=103", {"XA=300 YA=0 DU=8 TI=30 WI=90 AN=2 AB=100"}},
        {"INS", "Macro=103,COffset=90", {"XA=300 YA=0 DU=8 TI=30 WI=180 AN=-", "XA=400 YA=0 WI=180 AN=-"}},
    };
    connection->MultipleDocuments(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.result + " zero " + c.zeroMode);
        ProfileSpec p;
        p.workpiece = {{"Layer.WST", ""}};
        p.zeroMode = c.zeroMode;
        p.horizontal = {
            {std::string(std::strcmp(c.layer, "INS") == 0 ? "Insert.*," : "") + "Layer." + c.layer, c.result}};
        LoadProfile(p);
        EXPECT_LT(Convert("hdrill.dxf"), 3);
        const std::string mpr = Mpr("hdrill.mpr");
        auto macros = MacrosOf(mpr, "103");
        std::sort(macros.begin(), macros.end(), [](const auto& a, const auto& b) {
            return std::make_pair(std::stod(a.at("XA")), std::stod(a.at("YA")))
                   < std::make_pair(std::stod(b.at("XA")), std::stod(b.at("YA")));
        });
        ASSERT_EQ(macros.size(), c.macros.size()) << mpr;
        for (std::size_t i = 0; i < macros.size(); ++i) {
            std::istringstream want(c.macros[i]);
            for (std::string item; want >> item;) {
                const std::string tag = item.substr(0, item.find('=')), value = item.substr(item.find('=') + 1);
                auto it = macros[i].find(tag);
                if (value == "-")
                    EXPECT_EQ(it, macros[i].end()) << tag << "\n" << mpr;
                else if (it == macros[i].end())
                    ADD_FAILURE() << tag << " missing\n" << mpr;
                else
                    EXPECT_EQ(it->second, value) << tag << "\n" << mpr;
            }
        }
        if (c.message)
            EXPECT_TRUE(list->Has(c.message));
    }
}

// Inserts of a block turned by 90 degrees: start, depth, diameter and
// drilling direction as ezdxf computes them from the insert and the block's
// extents (hdrill_expected.txt), also under a widening of 2, which scales
// positions and sizes alike.
TEST_F(Conversion, HorizontalDrillingInsertsAtTheDrawingsGeometry)
{
    fs::copy_file(kData + "/hdrill.dxf", dir / "hdrill.dxf");
    std::ifstream in(kData + "/hdrill_expected.txt");
    std::vector<std::array<double, 5>> expected;
    for (std::array<double, 5> e; in >> e[0] >> e[1] >> e[2] >> e[3] >> e[4];)
        expected.push_back(e);
    ASSERT_EQ(expected.size(), 2u);
    for (double widening : {1.0, 2.0}) {
        SCOPED_TRACE(widening);
        ProfileSpec p;
        p.workpiece = {{"Layer.WST", ""}};
        p.horizontal = {{"Insert.*,Layer.INS", "Macro=103,Single"}};
        if (widening != 1.0)
            p.widening = "2";
        LoadProfile(p);
        EXPECT_LT(Convert("hdrill.dxf"), 3);
        auto macros = MacrosOf(Mpr("hdrill.mpr"), "103");
        ASSERT_EQ(macros.size(), expected.size()) << Mpr("hdrill.mpr");
        std::sort(macros.begin(), macros.end(),
                  [](const auto& a, const auto& b) { return std::stod(a.at("XA")) < std::stod(b.at("XA")); });
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(std::stod(macros[i].at("XA")), expected[i][0] * widening, 0.001);
            EXPECT_NEAR(std::stod(macros[i].at("YA")), expected[i][1] * widening, 0.001);
            EXPECT_NEAR(std::stod(macros[i].at("TI")), expected[i][2] * widening, 0.001);
            EXPECT_NEAR(std::stod(macros[i].at("DU")), expected[i][3] * widening, 0.001);
            EXPECT_NEAR(std::stod(macros[i].at("WI")), expected[i][4], 0.001);
        }
    }
}
