// Unattended runs that fail, as a shop's script sees them: the exit status,
// the German line on standard error that names the cause (every line of it
// the program's own, behind "Mox5: ") and the user's files left byte for byte.
#include "app/program/tests/SampleRunFixture.h"
#include "app/program/tools/SampleProfile.h"
#include "platform/testing/ReadFile.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;
using mox::testing::linesOf;
using mox::testing::readFile;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Mox5 with its own environment changes (a value, or none to remove the
// variable); standard output and error caught apart.
Outcome runMox5(std::vector<std::string> args, const std::map<std::string, std::optional<std::string>>& env,
                const fs::path& dir)
{
    args.insert(args.begin(), kBin + "/Mox5");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (!env.contains(var.substr(0, var.find('='))))
            vars.push_back(var);
    }
    for (const auto& [name, value] : env)
        if (value)
            vars.push_back(name + "=" + *value);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string out = (dir / "Mox5.out").string(), err = (dir / "Mox5.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid)
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(out);
    outcome.err = readFile(err);
    return outcome;
}

// A display number on which no X server listens.
std::string unreachableDisplay()
{
    int number = 99;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    return ":" + std::to_string(number);
}

class FailingRun : public mox::testing::SampleRunFixture {
protected:
    FailingRun() : SampleRunFixture("mox5-failing") {}
};

} // namespace

TEST_F(FailingRun, EveryFailureSaysWhyOnStandardErrorAndKeepsTheFormerFiles)
{
    // The program a good run writes: the former MPR file that the failing
    // runs must leave as it is.
    const fs::path former = mpr("Werkstueck.mpr");
    ASSERT_EQ(runMox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, {}, dir_.path()).status, 0);
    const std::string good = readFile(former);
    ASSERT_EQ(good.rfind("[H\r\n", 0), 0u);

    // The user's files that a run must never replace.
    const fs::path drawing = dir_ / "Werkstueck.dxf", other = dir_ / "Krumm.dxf";
    fs::copy_file(kSample, drawing);
    fs::copy_file(kSample, other);
    const std::string broken = (dir_ / "kaputt.ini").string();
    std::ofstream(broken) << "[Profile]\nkein Archiv\n";
    const fs::path unreadable = dir_ / "Zahl.dxf";
    std::ofstream(unreadable, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nKONTUR\n10\nzehn\n0\nENDSEC\n0\nEOF\n";
    // A new profile, never filled: neither a workpiece nor a macro.
    const std::string empty = (dir_ / "leer.ini").string();
    {
        mox::postproc::ProfileTree tree;
        const std::vector<std::uint8_t> bytes = mox::postproc::ProfileFile::StoreTree(tree);
        std::ofstream(empty, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Profiles that the rule server cannot read all of: a selection with an
    // unknown keyword, and a header item the machine reads as a number that
    // holds none (stored by an editor that took any text).
    auto storeProfile = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    const std::string badRule =
        storeProfile("Regel.ini", mox::sample::sampleProfile({.drilled = "Circle,Layr.BOHRUNG_8"}));
    std::string badHeader;
    {
        mox::postproc::ProfileTree tree;
        mox::postproc::ProfileFile::LoadTree(mox::sample::sampleProfile(), tree);
        tree.AddOption(2, nullptr)->SetValue("|MAT=DORVAN|INCH=0|FM=1|FW=abc");
        badHeader = storeProfile("Kopf.ini", mox::postproc::ProfileFile::StoreTree(tree));
    }
    // A context whose MPR folder is gone.
    const fs::path elsewhere = dir_ / "anderswo";
    ASSERT_EQ(mox::testing::runProgram({kBin + "/mox-sample", "context", "Ohne", elsewhere.string(), profile_}), 0);
    fs::remove_all(elsewhere / "mpr");
    // A context whose MPR folder is a plain file.
    const fs::path plainMpr = dir_ / "datei";
    ASSERT_EQ(mox::testing::runProgram({kBin + "/mox-sample", "context", "Datei", plainMpr.string(), profile_}), 0);
    fs::remove_all(plainMpr / "mpr");
    std::ofstream(plainMpr / "mpr") << "no folder\n";
    const fs::path hive = registry_.path() / "HKEY_CURRENT_USER.reg";
    ASSERT_TRUE(fs::exists(hive));
    const std::string missing = (dir_ / "fehlt.dxf").string();
    const std::string newline = (dir_ / "Teil\nKonvertierung erfolgreich.dxf").string();
    const std::string display = unreachableDisplay();
    const std::string kept = "Mox5: Die MPR-Datei [" + former.string() + "] vom ";
    const std::string notALog = "] wird nicht geschrieben: die Datei ist kein Protokoll dieses Programms.";
    const std::string profile = "/Profile=" + profile_;
    const std::map<std::string, std::optional<std::string>> noEnv;
    const std::map<std::string, std::optional<std::string>> cLocale = {
        {"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", std::nullopt}};

    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::map<std::string, std::optional<std::string>> env;
        int status;
        std::vector<std::string> said; // each on standard error
        bool mprKept = true; // the former MPR file is there, byte for byte
        bool defaultContext = false; // "Test" is the default context
    } cases[] = {
        {"missing drawing",
         {missing, profile, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: In Kommandozeile angegebene Zeichnung [" + missing + "] nicht gefunden\n"}},
        {"unreadable drawing",
         {unreadable.string(), profile, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: [" + unreadable.string() + "] kann nicht geladen werden da in Zeile 10 ein Wert keine Zahl ist"}},
        {"unknown context", {kSample, profile, "/Context=Gibtsnicht", "/Convert=1"}, noEnv, 3,
         {"Mox5: [Gibtsnicht] Kontext nicht gefunden\n"}},
        // The reason in the program's words, also in the C locale of a job from cron.
        {"missing MPR folder",
         {kSample, profile, "/Context=Ohne", "/Convert=1"},
         cLocale,
         3,
         {"Mox5: MPR-Datei [" + (elsewhere / "mpr" / "Werkstueck.mpr").string()
          + "] kann nicht geöffnet werden: Datei oder Ordner nicht vorhanden\n"}},
        {"a file where the MPR folder belongs",
         {kSample, profile, "/Context=Datei", "/Convert=1"},
         cLocale,
         3,
         {"Mox5: MPR-Datei [" + (plainMpr / "mpr" / "Werkstueck.mpr").string()
          + "] kann nicht geöffnet werden: ein Teil des Pfades ist kein Ordner\n"}},
        {"profile in a missing folder",
         {kSample, "/Profile=" + (dir_ / "fehlt" / "Profil.ini").string(), "/Context=Test", "/Convert=1"},
         cLocale,
         3,
         {"Mox5: Fehler beim Dateizugriff: Datei [" + (dir_ / "fehlt" / "Profil.ini").string()
          + "] Fehler [OS2 / 2 : Datei oder Ordner nicht vorhanden]\n"}},
        {"no drawing", {profile, "/Context=Test", "/Convert=1"}, noEnv, 3, {"Mox5: Kein DXF-Name als Vorlage für MPR-Namen gefunden\n"}},
        {"broken profile",
         {kSample, "/Profile=" + broken, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: Fehler beim Dateiformat: Datei [" + broken + "]", kept}},
        {"empty profile over an existing MPR",
         {kSample, "/Profile=" + empty, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: Es wird keine MPR-Datei geschrieben: das Programm hätte weder eine Werkstückgröße noch ein "
          "einziges Makro\n",
          kept}},
        // An error of the run's rules: the former program stays and is named.
        {"rule error over an existing MPR",
         {kSample, "/Profile=" + badRule, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: Auswahl: Circle,Layr.BOHRUNG_8 Unbekanntes Token\n", kept,
          "bleibt unverändert: sie stammt nicht aus diesem Lauf\n"}},
        {"header number that is none",
         {kSample, "/Profile=" + badHeader, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: Profil, Option \"MPR - Headeroptionen\", FW (Freifahren): ungültige Zahl [abc]: erlaubt sind Ziffern, "
          "ein Vorzeichen und ein Dezimalkomma oder -punkt; es wird nicht konvertiert\n",
          kept}},
        // A line break in a name is shown escaped: no line of the program's own.
        {"line break in the drawing's name",
         {newline, profile, "/Context=Test", "/Convert=1"},
         noEnv,
         3,
         {"Mox5: In Kommandozeile angegebene Zeichnung [" + (dir_ / "Teil\\nKonvertierung erfolgreich.dxf").string()
          + "] nicht gefunden\n"}},
        // Options the program does not know are named; the run goes on.
        {"unknown option",
         {kSample, "/Kontext=Werkstatt", profile, "/Context=Test", "/Convert=1"},
         noEnv,
         2,
         {"Mox5: Unbekannte Option [/Kontext=Werkstatt] wird übergangen\n"},
         false},
        {"argument behind the drawing",
         {kSample, "Werkstatt", profile, "/Context=Test", "/Convert=1"},
         noEnv,
         2,
         {"Mox5: Argument [Werkstatt] wird übergangen: die Zeichnung ist schon angegeben [" + kSample + "]\n"},
         false},
        // A log file that is no log is never written; the run goes on without it.
        {"log file naming a drawing",
         {drawing.string(), profile, "/Context=Test", "/Convert=1", "-Logfile=" + other.string()},
         noEnv,
         2,
         {"Mox5: Logfile [" + other.string() + notALog},
         false},
        {"a bare Logfile= word",
         {profile, "/Context=Test", "/Convert=1", "Logfile=" + other.string(), drawing.string()},
         noEnv,
         2,
         {"Mox5: Logfile [" + other.string() + notALog},
         false},
        {"the hive file as log",
         {kSample, profile, "/Context=Test", "/Convert=1", "/Logfile=" + hive.string()},
         noEnv,
         2,
         {"Mox5: Logfile [" + hive.string() + notALog},
         false},
        {"the profile as log",
         {kSample, profile, "/Context=Test", "/Convert=1", "/Logfile=" + profile_},
         noEnv,
         2,
         {"Mox5: Logfile [" + profile_ + "] wird nicht geschrieben"},
         false},
        // A warning while loading does not stop a run without a display: it
        // converts (here into the default context's folder) and ends with 2.
        {"mistyped context with a default context",
         {kSample, profile, "/Context=Werkstat", "/Convert=1"},
         noEnv,
         2,
         {"Mox5: Kontext [Werkstat] nicht gefunden, statt dessen wird versucht den voreingestellten Kontext [Test] "
          "zu verwenden.\n"},
         false,
         true},
        // A display that does not answer: the unattended run converts
        // without a window, a start with a window says why.
        {"unreachable display",
         {kSample, profile, "/Context=Test", "/Convert=1"},
         {{"DISPLAY", display}, {"QT_QPA_PLATFORM", std::nullopt}},
         0,
         {},
         false},
        {"empty DISPLAY",
         {kSample, profile, "/Context=Test", "/Convert=1"},
         {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", std::nullopt}},
         0,
         {},
         false},
        {"window on an unreachable display",
         {kSample, profile, "/Context=Test"},
         {{"DISPLAY", display}, {"QT_QPA_PLATFORM", std::nullopt}},
         3,
         {"Mox5: Die Anzeige [" + display + "] ist nicht erreichbar"}},
        {"window with an empty DISPLAY",
         {kSample, profile, "/Context=Test"},
         {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", std::nullopt}},
         1,
         {"Mox5: Keine Anzeige: ohne Anzeige läuft nur die unbeaufsichtigte Konvertierung"}},
        // A log that cannot be written is a warning.
        {"log on a device",
         {kSample, profile, "/Context=Test", "/Convert=1", "/Logfile=/dev/full"},
         noEnv,
         2,
         {"Mox5: Logfile [/dev/full] kann nicht geöffnet werden. (keine gewöhnliche Datei)\n"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context a mistyped name falls back to, where the case wants one.
        ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context", "",
                                           c.defaultContext ? "Test" : ""));
        std::ofstream(former, std::ios::binary | std::ios::trunc) << good;
        const std::string drawingBefore = readFile(drawing), otherBefore = readFile(other), profileBefore = readFile(profile_);
        const Outcome run = runMox5(c.args, c.env, dir_.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& line : c.said)
            EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n---- standard error:\n" << run.err;
        // Standard error holds the program's own lines only, in the run's words.
        for (const std::string& line : linesOf(run.err))
            EXPECT_EQ(line.rfind("Mox5: ", 0), 0u) << line;
        if (c.status != 0 && c.status != 1) {
            EXPECT_FALSE(run.err.empty());
        }
        EXPECT_EQ(run.out, "");
        if (c.mprKept)
            EXPECT_EQ(readFile(former), good);
        else
            EXPECT_EQ(readFile(former).rfind("[H\r\n", 0), 0u);
        EXPECT_EQ(readFile(drawing), drawingBefore);
        EXPECT_EQ(readFile(other), otherBefore);
        EXPECT_EQ(readFile(profile_), profileBefore);
        EXPECT_NE(readFile(hive).rfind("Logfile: ", 0), 0u) << "the hive is a log now";
        EXPECT_NE(readFile(hive).find("Context"), std::string::npos) << "the contexts are gone";
    }
    EXPECT_FALSE(fs::exists(dir_ / "Werkstatt"));
}

// A log file whose writes fail (a full file system) is a warning on standard
// error: the run converts and ends with status 2, never with 0.
TEST_F(FailingRun, ALogThatCannotBeWrittenIsAWarning)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a preloaded library cannot come before the sanitizer's runtime";
#endif
    const std::string log = (dir_ / "Mox5.log").string();
    const Outcome run = runMox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1", "/Logfile=" + log},
                                {{"LD_PRELOAD", MOX_TEST_BIN_DIR "/mox_full_disk_log.so"}}, dir_.path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("Mox5: Logfile [" + log + "] kann nicht geschrieben werden; die Meldungen ab hier fehlen "
                           "darin. (kein Platz mehr auf dem Datenträger)\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(mpr("Werkstueck.mpr")).rfind("[H\r\n", 0), 0u);
}

// A failed run names the MPR file it leaves in place and its log holds no
// line that a name with a line break could have made look like its own.
TEST_F(FailingRun, TheLogOfAFailedRunHoldsNoForeignLine)
{
    const std::string log = (dir_ / "Mox5.log").string();
    const std::string name = (dir_ / "Teil\nKonvertierung erfolgreich\n0 Fehler; 0 Warnung(en).dxf").string();
    const Outcome run =
        runMox5({name, "/Profile=" + profile_, "/Context=Test", "/Convert=1", "/Logfile=" + log}, {}, dir_.path());
    EXPECT_EQ(run.status, 3);
    const std::string text = readFile(log);
    for (const std::string& line : linesOf(text)) {
        EXPECT_NE(line, "Konvertierung erfolgreich") << text;
        EXPECT_EQ(line.rfind("0 Fehler", 0), std::string::npos) << text;
    }
    EXPECT_NE(text.find("Teil\\nKonvertierung erfolgreich\\n0 Fehler"), std::string::npos) << text;
}
