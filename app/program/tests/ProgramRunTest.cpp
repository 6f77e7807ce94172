// Mox5 as a process: the unattended run, its exit status and the single instance.
#include "app/program/tests/SampleRunFixture.h"
#include "app/program/tools/SampleProfile.h"
#include "modkit/MsgLogProxy.h"
#include "platform/automation/Creation.h"
#include "platform/registry/Registry.h"
#include "platform/system/SingleInstance.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/Option.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;
using mox::testing::linesOf;
const std::string kWithoutContour = std::string(MOX_TEST_DATA_DIR) + "/OhneKontur.dxf";
// A spline that leaves the XY plane on KONTUR, the drawing's only entity.
const std::string kSpaceCurve = std::string(MOX_TEST_DATA_DIR) + "/Raumkurve.dxf";
// A closed spline of Bezier pieces on KONTUR, the drawing's only entity (the
// conversion tests' fixture, made by ezdxf).
const std::string kBezierSpline = std::string(MOX_TEST_DATA_DIR) + "/../../../conversion/tests/data/spline_bezier.dxf";

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A log with its times taken out: the file's stamps ("opened: Monday,14.12
// at 20:15:01") and the times in the start and end messages ("[...20:15:01...]").
std::string withoutTimes(std::string log)
{
    log = std::regex_replace(log, std::regex(R"(\w+,\d\d\.\d\d at \d\d:\d\d:\d\d)"), "<stamp>");
    return std::regex_replace(log, std::regex(R"(\[[^\]\n]*\d\d:\d\d:\d\d[^\]\n]*\])"), "[<time>]");
}

class ProgramRun : public mox::testing::SampleRunFixture {
protected:
    ProgramRun() : SampleRunFixture("mox5-run") {}

    int mox5(std::vector<std::string> args)
    {
        args.insert(args.begin(), kBin + "/Mox5");
        return mox::testing::runProgram(args);
    }
    // Mox5 with its log file and its standard output and error caught.
    struct Run {
        int status;
        std::string log;
        std::string output;
    };
    Run mox5Logged(std::vector<std::string> args, const std::string& logItems = {})
    {
        const std::string log = (dir_ / "Mox5.log").string(), output = (dir_ / "Mox5.out").string();
        fs::remove(log);
        args.insert(args.begin(), kBin + "/Mox5");
        args.push_back("/Logfile=" + log);
        if (!logItems.empty())
            args.push_back("/Logitems=" + logItems);
        const int status = mox::testing::runProgram(args, output);
        return {status, mox::testing::readFile(log), mox::testing::readFile(output)};
    }
};

} // namespace

TEST_F(ProgramRun, ConvertsUnattendedAndEndsWithSuccess)
{
    // The drawing under a name with a blank and an umlaut, given by its absolute path.
    const fs::path drawing = dir_ / "Gehäuse Tür.dxf";
    fs::copy_file(kSample, drawing);
    EXPECT_EQ(mox5({drawing.string(), "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 0);
    std::ifstream in(mpr("Gehäuse Tür.mpr"), std::ios::binary);
    ASSERT_TRUE(in) << "no MPR file";
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("[H\r\n", 0), 0u);
    // The sample profile reaches the workpiece, contour, drilling, saw and
    // free-macro experts.
    for (const char* part : {"DI=\"19\"\r\n", "<105\r\nTNO=\"7\"\r\n", "<102\r\nXA=\"37\"\r\nYA=\"37\"\r\n",
                             "<109\r\nXA=\"300\"\r\n", "<139\r\nXA=\"500\"\r\nYA=\"200\"\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(ProgramRun, FailuresEndWithTheirLevelAndWriteNoMpr)
{
    // A missing drawing is an error at start: nothing is converted.
    EXPECT_EQ(mox5({"/nirgends/Teil.dxf", "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 3);
    // A damaged profile: loading warns, so the run does not convert and ends with that level.
    const std::string damaged = (dir_ / "kaputt.ini").string();
    std::ofstream(damaged) << "[Profile]\nkein Archiv\n";
    const int status = mox5({kSample, "/Profile=" + damaged, "/Context=Test", "/Convert=1"});
    EXPECT_GE(status, 2);
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}

TEST_F(ProgramRun, MissingProfileAndDamagedUserHiveEndWithALevel)
{
    // A profile that does not exist: loading warns, nothing is converted.
    EXPECT_GE(mox5({kSample, "/Profile=" + (dir_ / "fehlt.ini").string(), "/Context=Test", "/Convert=1"}), 2);
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
    // A context that does not exist (and no default context): an error, and
    // nothing is converted into some other directory, although loading the
    // drawing afterwards starts the log's statistics anew.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_.path());
    EXPECT_EQ(mox5({kSample, "/Profile=" + profile_, "/Context=Unbekannt", "/Convert=1"}), 3);
    // A damaged user hive (window layout, recent files, contexts): the context
    // cannot be read, so the same error; no crash, no hang.
    std::ofstream(registry_.path() / "HKEY_CURRENT_USER.reg", std::ios::trunc) << "REGEDIT4\n[kaputt\n\"x\"=dword:zz\n";
    EXPECT_EQ(mox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 3);
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(dir_ / "Werkstueck.mpr"));
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}

TEST_F(ProgramRun, WithoutDisplayOnlyTheUnattendedRunStarts)
{
    EXPECT_EQ(mox5({kSample}), 1);
    EXPECT_EQ(mox5({"/Unbekannt=1", "-x"}), 1);
}

// A conversion asked of a second start is an error (status 3), said in German
// on standard error and in its own log file; a log file that the running
// instance writes is left to it.
TEST_F(ProgramRun, SecondStartWithConvertIsRefused)
{
    const std::string refused = "Ein anderes Mox5 läuft bereits; es wurde nichts konvertiert";
    mox::sys::InstanceLock first;
    ASSERT_EQ(first.acquire(mox::sys::instanceLockPath("Mox5")), mox::sys::InstanceLock::Result::acquired);
    const Run run = mox5Logged({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, "Mox5: " + refused + "\n");
    EXPECT_NE(run.log.find("\n" + refused + "\nclosed: "), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));

    mox::com::ComPtr<mox::com::IDispatch> running;
    ASSERT_TRUE(mox::com::succeeded(mox::com::createInstance("Ledra60.MsgLog", running)));
    const std::string shared = (dir_ / "Fenster.log").string(), output = (dir_ / "Mox5.out").string();
    mox::msglog::MsgLogProxy(running).File(shared, std::nullopt);
    mox::msglog::MsgLogProxy(running).AddT(1, "im Fenster geladen");
    EXPECT_EQ(mox::testing::runProgram({kBin + "/Mox5", kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1",
                                        "/Logfile=" + shared},
                                       output),
              3);
    mox::msglog::MsgLogProxy(running).AddT(1, "weiter im Fenster");
    mox::msglog::MsgLogProxy(running).File(std::nullopt, std::nullopt);
    const std::string kept = mox::testing::readFile(shared);
    EXPECT_NE(kept.find("\nim Fenster geladen\nweiter im Fenster\nclosed: "), std::string::npos) << kept;
    EXPECT_EQ(kept.find(refused), std::string::npos);
    const std::string said = mox::testing::readFile(output);
    EXPECT_NE(said.find("Mox5: " + refused), std::string::npos) << said;
    EXPECT_NE(said.find("Logfile [" + shared + "] kann nicht geöffnet werden."), std::string::npos) << said;
}

// Without "Context=" and without a default context the run converts with the
// context's default settings, as the window does: the MPR file lands in the
// current folder. A start that converts nothing says why and never ends as a
// success: without a profile named or set for the start.
TEST_F(ProgramRun, WithoutAContextTheRunConvertsAsTheWindowDoes)
{
    const std::string notLoaded =
        "Es wird nicht konvertiert: Kontext, Zeichnung oder Profil der Kommandozeile wurden nicht geladen";
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_.path());
    const Run run = mox5Logged({kSample, "/Profile=" + profile_, "/Convert=1"});
    const Run withoutProfile = mox5Logged({kSample, "/Context=Test", "/Convert=1"});
    fs::current_path(cwd);

    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.log.find("Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Kontext []\n"), std::string::npos) << run.log;
    EXPECT_EQ(mox::testing::readFile((dir_ / "Werkstueck.mpr").string()).rfind("[H\r\n", 0), 0u);

    EXPECT_EQ(withoutProfile.status, 3);
    EXPECT_NE(withoutProfile.log.find(notLoaded), std::string::npos) << withoutProfile.log;
    EXPECT_NE(withoutProfile.output.find("Mox5: " + notLoaded + "\n"), std::string::npos) << withoutProfile.output;
    EXPECT_TRUE(fs::is_empty(dir_ / "mpr"));
}

// A scale of the MPR coordinates of 0 or below, stored in a profile, is an
// error with its reason: nothing is converted.
TEST_F(ProgramRun, AStoredScaleOfZeroOrBelowIsAnError)
{
    const std::string sample = mox::testing::readFile(profile_);
    for (const char* scale : {"0", "-2.5"}) {
        SCOPED_TRACE(scale);
        mox::postproc::ProfileTree tree;
        mox::postproc::ProfileFile::LoadTree(std::vector<std::uint8_t>(sample.begin(), sample.end()), tree);
        tree.AddOption(9, nullptr)->SetValue(scale);
        const std::vector<std::uint8_t> bytes = mox::postproc::ProfileFile::StoreTree(tree);
        const std::string profile = (dir_ / "Massstab.ini").string();
        std::ofstream(profile, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const Run run = mox5Logged({kSample, "/Profile=" + profile, "/Context=Test", "/Convert=1"});
        EXPECT_EQ(run.status, 3);
        EXPECT_NE(run.log.find("Option \"MPR-Koordinaten = 'n' * DXF-Koordinaten\" ist " + std::string(scale)
                               + "; n muss größer als 0 sein"),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("Fehler gefunden !!!\n1 Fehler; 0 Warnung(en)"), std::string::npos) << run.log;
        EXPECT_TRUE(fs::is_empty(dir_ / "mpr"));
    }
}

// Toolkit messages of an unattended run stay off standard error, which holds
// the program's own lines only: a platform's note on a feature it lacks is
// dropped, any other message goes into the log file. A start with its window
// leaves them to the toolkit.
TEST_F(ProgramRun, ToolkitMessagesOfAnUnattendedRunGoToTheLog)
{
    setenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "Falsch", 1);
    const Run run = mox5Logged({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"});
    const Run window = mox5Logged({kSample});
    unsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.log.find("\nQt: Unknown scale factor rounding policy: Falsch."), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("propagateSizeHints"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Konvertierung erfolgreich"), std::string::npos) << run.log;
    EXPECT_EQ(window.status, 1);
    EXPECT_NE(window.output.find("Unknown scale factor rounding policy: Falsch."), std::string::npos) << window.output;
}

// Scripts judge an unattended run by its exit status (0 success, 2 warning,
// 3 error, 4 fatal: the highest level of everything the run logged, also
// before the drawing was loaded) and by the message that names the cause.
TEST_F(ProgramRun, EveryEndHasItsStatusAndNamesItsCause)
{
    // The default context, which a mistyped context name falls back to.
    ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context", "", "Test"));
    const std::string sampleText = mox::testing::readFile(kSample);
    const std::vector<std::string> sample = linesOf(sampleText);
    ASSERT_GT(sample.size(), 100u);
    // Damaged copies of the sample, each line number counted here.
    const auto entities = std::find(sample.begin(), sample.end(), "ENTITIES") - sample.begin();
    std::size_t code10 = std::size_t(entities);
    // The first group code 10 (an X coordinate) of the entities: code lines
    // stand at odd line numbers, so it is an even index.
    while (
        code10 < sample.size()
        && (code10 % 2 != 0
            || sample[code10].substr(std::min(sample[code10].find_first_not_of(' '), sample[code10].size())) != "10"))
        ++code10;
    ASSERT_LT(code10 + 1, sample.size());
    std::ofstream(dir_ / "kurz.dxf", std::ios::binary)
        << joined(std::vector<std::string>(sample.begin(), sample.begin() + std::ptrdiff_t(code10) + 1));
    std::vector<std::string> comma = sample;
    comma[code10 + 1] = "37,5";
    std::ofstream(dir_ / "komma.dxf", std::ios::binary) << joined(comma);
    std::ofstream(dir_ / "binaer.dxf", std::ios::binary) << std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24);
    std::ofstream(dir_ / "anzahl.dxf", std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n71\n1\n73\n4194304\n10\n0\n0\nENDSEC\n0\nEOF\n";
    fs::create_directory(dir_ / "ordner.dxf");
    const std::string damaged = (dir_ / "kaputt.ini").string();
    std::ofstream(damaged) << "[Profile]\nkein Archiv\n";
    // The sample profile whose workpiece and routed contour are splines on KONTUR.
    const std::string splines = (dir_ / "splines.ini").string();
    {
        const std::vector<std::uint8_t> bytes =
            mox::sample::sampleProfile({.workpiece = "Spline,Layer.KONTUR", .routed = "Spline,Layer.KONTUR"});
        std::ofstream(splines, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string lineOfCode = std::to_string(code10 + 1), lineOfValue = std::to_string(code10 + 2);
    auto cannotLoad = [&](const std::string& name, const std::string& reason) {
        return "[" + (dir_ / name).string() + "]\nkann nicht geladen werden da\n" + reason;
    };

    struct Case {
        std::string name;
        std::string drawing;
        std::string profile;
        std::string context;
        int status;
        std::vector<std::string> messages; // in the log
        std::string output; // on standard error ("" nothing asked)
        std::string mpr; // the MPR file written ("" none)
    } cases[] = {
        {"success",
         kSample,
         profile_,
         "/Context=Test",
         0,
         {"Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)"},
         "",
         "Werkstueck.mpr"},
        {"warning only",
         kWithoutContour,
         profile_,
         "/Context=Test",
         2,
         {"Werkstückexperte: Keine Werkstückregel hat ein Element gefunden: Größe und Nullpunkt des Werkstücks "
          "kommen aus dem Rahmen der Elemente, die die übrigen Regeln bearbeiten [LA=",
          "Werkstück mit Null-Abmessung erzeugt", "Konvertierung erfolgreich\n0 Fehler; 2 Warnung(en)"},
         "",
         "OhneKontur.mpr"},
        // The context's warning comes before the drawing's load and the
        // conversion, which start the log's statistics anew.
        {"mistyped context",
         kSample,
         profile_,
         "/Context=NoSuch",
         2,
         {"Kontext [NoSuch] nicht gefunden, statt dessen wird versucht den\n voreingestellten Kontext [Test] zu "
          "verwenden.",
          "Konvertierung erfolgreich\n0 Fehler; 1 Warnung(en)"},
         "",
         "Werkstueck.mpr"},
        {"empty context",
         kSample,
         profile_,
         "/Context=",
         3,
         {"Kontext in der Kommandozeile ohne Namen angegeben (\"Context=\"); es ist kein Kontext gewählt"},
         "Kontext in der Kommandozeile ohne Namen angegeben",
         ""},
        {"missing drawing",
         (dir_ / "fehlt.dxf").string(),
         profile_,
         "/Context=Test",
         3,
         {"In Kommandozeile angegebene Zeichnung\n[" + (dir_ / "fehlt.dxf").string() + "]\nnicht gefunden"},
         "",
         ""},
        // A folder is no drawing file, and is named so.
        {"drawing is a folder",
         (dir_ / "ordner.dxf").string(),
         profile_,
         "/Context=Test",
         3,
         {"In Kommandozeile angegebene Zeichnung\n[" + (dir_ / "ordner.dxf").string()
          + "]\nist keine Datei, sondern ein Ordner"},
         "",
         ""},
        {"drawing cut off",
         (dir_ / "kurz.dxf").string(),
         profile_,
         "/Context=Test",
         3,
         {cannotLoad("kurz.dxf", "die Datei in Zeile " + lineOfCode + " zu früh endet (Ergebnis 4).")},
         "",
         ""},
        {"decimal comma",
         (dir_ / "komma.dxf").string(),
         profile_,
         "/Context=Test",
         3,
         {cannotLoad("komma.dxf", "in Zeile " + lineOfValue + " ein Wert keine Zahl ist (Ergebnis 3).")},
         "",
         ""},
        {"binary drawing",
         (dir_ / "binaer.dxf").string(),
         profile_,
         "/Context=Test",
         3,
         {cannotLoad("binaer.dxf", "sie eine binäre DXF-Datei ist, die nicht gelesen werden kann (Ergebnis 5).")},
         "",
         ""},
        {"count the file cannot hold",
         (dir_ / "anzahl.dxf").string(),
         profile_,
         "/Context=Test",
         3,
         {cannotLoad("anzahl.dxf", "in Zeile 10 eine Anzahl steht, die die Datei nicht enthalten kann (Ergebnis 6).")},
         "",
         ""},
        {"damaged profile",
         kSample,
         damaged,
         "/Context=Test",
         3,
         {"Fehler beim Dateiformat:\nDatei [" + damaged + "]"},
         "",
         ""},
        // Planar, although consecutive control points repeat and every inner
        // knot is taken four times: nothing warns, the spline is converted.
        {"spline of Bezier pieces",
         kBezierSpline,
         splines,
         "/Context=Test",
         0,
         {"Konvertierung gestartet", "Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)"},
         "",
         "spline_bezier.mpr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_ / "mpr"))
            fs::remove(e.path());
        const Run run = mox5Logged({c.drawing, "/Profile=" + c.profile, c.context, "/Convert=1"});
        EXPECT_EQ(run.status, c.status);
        for (const std::string& message : c.messages)
            EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n---- log:\n" << run.log;
        if (!c.output.empty())
            EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        if (c.mpr.empty())
            EXPECT_TRUE(fs::is_empty(dir_ / "mpr"));
        else
            EXPECT_TRUE(fs::exists(mpr(c.mpr)));
    }
}

// An unattended run without a display whose loading warned (the first start
// shows the drawing, whose spline leaves the XY plane) converts all the same:
// nobody is there to decide otherwise. The warning is said on standard error,
// and the conversion's own error (the curve cannot be routed) ends the run
// with status 3 and no MPR file.
TEST_F(ProgramRun, ARunWhoseLoadingWarnedConvertsAndSaysWhy)
{
    const Run run = mox5Logged({kSpaceCurve, "/Profile=" + profile_, "/Context=Test", "/Convert=1"});
    EXPECT_EQ(run.status, 3);
    for (const char* message : {"Kurve liegt nicht komplett in der XY-Ebene", "Konvertierung gestartet",
                                "Fehler gefunden !!!\n1 Fehler; 1 Warnung(en)"})
        EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n---- log:\n" << run.log;
    EXPECT_NE(run.output.find("Mox5: [Spline] Kurve liegt nicht komplett in der XY-Ebene"), std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir_ / "mpr"));
}

// Two conversions of the same drawing, with every dump of the log items,
// write the same log apart from the times: no memory address or other
// chance value reaches it.
TEST_F(ProgramRun, TwoConversionsOfOneDrawingLogTheSame)
{
    const std::string items = "0001,0600,0700,0800,0801,0802";
    const Run first = mox5Logged({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, items);
    const Run second = mox5Logged({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, items);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    EXPECT_NE(first.log.find("MOX5 CParaNode:"), std::string::npos) << "the value dump is on";
    EXPECT_EQ(withoutTimes(first.log), withoutTimes(second.log));
    EXPECT_FALSE(std::regex_search(first.log, std::regex("0x[0-9a-f]{6,}"))) << first.log;
}

// A run ended by a signal right after its MPR file is in place still leaves
// in its log file every line it logged until then: the log of the same run
// left to end by itself, up to the MPR file's line at least.
TEST_F(ProgramRun, LogKeepsItsLastLinesWhenASignalEndsTheRun)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a preloaded library cannot come before the sanitizer's runtime";
#endif
    const std::vector<std::string> args{kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"};
    const Run complete = mox5Logged(args);
    ASSERT_EQ(complete.status, 0);
    fs::remove(mpr("Werkstueck.mpr"));

    const std::string log = (dir_ / "Mox5.log").string();
    fs::remove(log);
    std::vector<std::string> command{kBin + "/Mox5"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back("/Logfile=" + log);
    setenv("LD_PRELOAD", MOX_TEST_BIN_DIR "/mox_signal_after_mpr.so", 1);
    const pid_t pid = mox::testing::startProgram(command);
    unsetenv("LD_PRELOAD");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(fs::exists(mpr("Werkstueck.mpr")));

    const std::string killed = withoutTimes(mox::testing::readFile(log));
    const std::string full = withoutTimes(complete.log);
    EXPECT_EQ(full.compare(0, killed.size(), killed), 0) << killed << "---- the complete run:\n" << full;
    const std::string mprLine = "MPR-Datei [" + mpr("Werkstueck.mpr").string() + "] wird erzeugt\n";
    EXPECT_NE(killed.find(mprLine), std::string::npos) << killed;
}

// A run in a registry folder with no module of the program (a cron job
// without QUORIN_REGISTRY) says so in one German line that names the folder
// and the setting that chooses it.
TEST_F(ProgramRun, ARegistryWithoutModulesIsSaidInOneLine)
{
    const std::string empty = (dir_ / "leer").string();
    const char* former = std::getenv("QUORIN_REGISTRY");
    const std::string kept = former ? former : "";
    setenv("QUORIN_REGISTRY", empty.c_str(), 1);
    const std::string output = (dir_ / "out.txt").string();
    const int status = mox::testing::runProgram({kBin + "/Mox5", kSample, "/Convert=1"}, output);
    former ? setenv("QUORIN_REGISTRY", kept.c_str(), 1) : unsetenv("QUORIN_REGISTRY");
    EXPECT_EQ(status, 4);
    EXPECT_EQ(mox::testing::readFile(output), "Mox5: Im Registrierungsordner [" + empty
                                                  + "] ist kein Modul von Mox5 registriert; den Ordner wählt die "
                                                    "Umgebungsvariable QUORIN_REGISTRY\n");
}

// Whatever the locale (cron's "C" one included), the log's dates and times
// are German, and the MPR file keeps its "C" numbers byte for byte.
TEST_F(ProgramRun, DatesAreGermanInEveryLocaleAndTheMprFileStaysTheSame)
{
    struct Locale {
        const char* lcAll;
        std::string mpr;
        std::string log;
    };
    Locale runs[] = {{"C", {}, {}}, {"de_DE.UTF-8", {}, {}}};
    // The environment as it was, also when an assertion ends the test early.
    struct Restore {
        std::vector<std::pair<const char*, std::optional<std::string>>> saved;
        Restore()
        {
            for (const char* name : {"LC_ALL", "LANG"})
                saved.emplace_back(name,
                                   std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        }
        ~Restore()
        {
            for (const auto& [name, value] : saved)
                value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    } restore;
    for (Locale& run : runs) {
        setenv("LC_ALL", run.lcAll, 1);
        setenv("LANG", run.lcAll, 1);
        const Run done = mox5Logged({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"});
        ASSERT_EQ(done.status, 0) << run.lcAll << "\n" << done.output;
        run.mpr = mox::testing::readFile(mpr("Werkstueck.mpr").string());
        run.log = done.log;
        fs::remove(mpr("Werkstueck.mpr"));
    }
    ASSERT_FALSE(runs[0].mpr.empty());
    EXPECT_NE(runs[0].mpr.find("."), std::string::npos) << "the sample's MPR file holds decimals";
    EXPECT_EQ(runs[0].mpr, runs[1].mpr);

    // "[15.12.2026 12:59:14] Konvertierung gestartet...", "[12:59:15] Konvertierung erfolgreich" in both.
    for (const Locale& run : runs) {
        SCOPED_TRACE(run.lcAll);
        EXPECT_TRUE(std::regex_search(
            run.log, std::regex(R"(\n\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] Konvertierung gestartet\.\.\.\n)")))
            << run.log;
        EXPECT_TRUE(std::regex_search(run.log, std::regex(R"(\n\[\d\d:\d\d:\d\d\] Konvertierung erfolgreich\n)")))
            << run.log;
    }
}
