// Mox5 as a process on what a careless export, a damaged disk or another
// local user can put in its way: values that are no finite numbers or lie far
// beyond what a machine program holds, profiles that are no profiles or no
// files, a log file with a second name, an MPR folder open to others, too
// little memory. Each run ends on its own with its status and the message
// that names the cause; a run that fails (status 3 or more) leaves the MPR
// file of an earlier run as it was, byte for byte.
#include "app/program/tests/SampleRunFixture.h"
#include "app/program/tools/SampleProfile.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedMechanism.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using mox::testing::linesOf;
using mox::testing::readFile;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;
constexpr uid_t kOtherUser = 65534;

using mox::testing::kSanitized;

// The one fixture generator of this file: the sample drawing with the given
// groups (code and value, one per line) as the first entities of its
// ENTITIES section. *line gets the file's line number of the first added
// line that reads `marker` (0 when none does).
std::string sampleWith(const std::vector<std::string>& groups, const std::string& marker = {}, int* line = nullptr)
{
    std::vector<std::string> lines = linesOf(readFile(kSample));
    const auto at = std::find(lines.begin(), lines.end(), "ENTITIES") - lines.begin() + 1;
    lines.insert(lines.begin() + at, groups.begin(), groups.end());
    if (line) {
        const auto found = std::find(groups.begin(), groups.end(), marker);
        *line = found == groups.end() ? 0 : int(at + (found - groups.begin()) + 1);
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

class HostileInput : public mox::testing::SampleRunFixture {
protected:
    HostileInput() : SampleRunFixture("mox5-hostile") {}

    struct Run {
        int status; // -1: did not end on its own within the limit
        std::string log;
        std::string output;
    };
    // Mox5 (after the prefix, e.g. a resource limit) with its log file and
    // output caught; a run that does not end within the bound (in seconds) is
    // killed.
    Run mox5(const std::vector<std::string>& prefix, std::vector<std::string> args, bool withLog = true,
             int seconds = mox::testing::kHangSeconds)
    {
        const std::string log = (out_ / "Mox5.log").string(), output = (out_ / "Mox5.out").string();
        fs::remove(log);
        std::vector<std::string> argv = prefix;
        argv.push_back(kBin + "/Mox5");
        argv.insert(argv.end(), args.begin(), args.end());
        if (withLog)
            argv.push_back("/Logfile=" + log);
        mox::testing::EndsWithTheTest process{mox::testing::startProgram(argv, output)};
        int status = -1, raw = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(process.pid, &raw, WNOHANG) == process.pid) {
                process.pid = -1;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {status, readFile(log), readFile(output)};
    }
    // A run that ended short of memory (status 4): the shortage in the log
    // and on standard error, and the former MPR file as it was.
    static void expectShortageTold(const Run& run, const std::string& written, const std::string& oldMpr)
    {
        const std::string shortage = "Speicher";
        EXPECT_NE(run.log.find(shortage), std::string::npos) << run.log << "\n---- output:\n" << run.output;
        EXPECT_NE(run.output.find(shortage), std::string::npos) << run.output;
        EXPECT_EQ(written, oldMpr);
    }
    mox::testing::ScopedTempDir out_{"mox5-hostile-out"};
    mox::testing::ScopedTempDir shared_{"s"};
};

} // namespace

TEST_F(HostileInput, EveryRunEndsWithItsStatusAndMessageAndNoGoodMprIsLost)
{
    const std::string drawing = (dir_ / "dxf" / "Werkstueck.dxf").string();
    const std::string oldMpr = "[H\r\nVERSION=\"4.0 Alpha\"\r\n<100 \\WerkStck\\\r\nLA=\"600\"\r\n!\r\n";

    // Profiles that are no profiles, and files that are no files.
    const std::string nulProfile = (dir_ / "nul.ini").string();
    std::ofstream(nulProfile, std::ios::binary) << std::string(4096, '\0');
    const std::string fifo = (dir_ / "fifo.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = (dir_ / "gross.ini").string();
    std::ofstream(sparse).close();
    fs::resize_file(sparse, std::uintmax_t(3) << 30);
    // A log file that is a second name of another of the user's files.
    const fs::path victim = dir_ / "notizen.txt";
    std::ofstream(victim) << "wichtig\n";
    const fs::path hardLog = out_ / "zweiter-name.log";
    fs::create_hard_link(victim, hardLog);

    struct Case {
        std::string name;
        std::vector<std::string> groups; // added to the sample's entities
        std::string marker; // the message names the line of its first added line that reads this
        std::string profile; // "" the sample profile
        std::string logfile; // "" the test's own
        int status;
        std::vector<std::string> logged; // in the log file ("%line" the marker's line)
        std::vector<std::string> told; // on standard error
        std::function<void()> prepare = [] {};
        std::function<void()> restore = [] {};
        fs::path target; // the MPR file ("" the sample's in the context's folder)
    };
    const auto notANumber = [](const std::string& value) {
        return std::vector<std::string>{"0", "CIRCLE", "8", "BOHRUNG_8", "10", value, "20", "37", "40", "4"};
    };
    const std::string number = "ein Wert keine Zahl ist (Ergebnis 3).";
    std::vector<Case> cases = {
        {"nan coordinate", notANumber("nan"), "nan", "", "", 3, {"in Zeile %line " + number}, {}},
        {"negative infinity", notANumber("-Infinity"), "-Infinity", "", "", 3, {"in Zeile %line " + number}, {}},
        {"nan with a payload", notANumber("NAN(0x7)"), "NAN(0x7)", "", "", 3, {"in Zeile %line " + number}, {}},
        {"infinite radius",
         {"0", "CIRCLE", "8", "BOHRUNG_8", "10", "37", "20", "37", "40", "+inf"},
         "+inf",
         "",
         "",
         3,
         {"in Zeile %line " + number},
         {}},
        // Far beyond what a machine program holds: that entity is left out with
        // a warning, the rest is converted.
        {"coordinate of 1e308",
         {"0", "LINE", "8", "SAEGE", "10", "1e308", "20", "0", "11", "100", "21", "0"},
         "0",
         "",
         "",
         2,
         {"[LINE] in Zeile %line: ein Wert übersteigt 1e9 Zeichnungseinheiten", "Konvertierung erfolgreich"},
         {}},
        {"radius a bulge of 1e300 implies",
         {"0", "LWPOLYLINE", "8", "KONTUR", "90", "2", "70", "0", "10", "0", "20", "0", "42", "1e300", "10", "1", "20",
          "0"},
         "0",
         "",
         "",
         2,
         {"[LWPOLYLINE] in Zeile %line: die Ausbuchtung 1e+300 ergibt einen Bogen mit Radius 4.08281e+15, mehr als 1e9",
          "Konvertierung erfolgreich"},
         {}},
        {"profile of NUL bytes",
         {},
         "",
         nulProfile,
         "",
         3,
         {"Fehler beim Dateiformat:\nDatei [" + nulProfile + "]", "Bytes hinter dem Ende des Profils"},
         {"Mox5: Fehler beim Dateiformat: Datei [" + nulProfile + "]"}},
        {"profile is a FIFO",
         {},
         "",
         fifo,
         "",
         3,
         {"Fehler beim Dateizugriff:\nDatei [" + fifo + "]", "keine gewöhnliche Datei"},
         {"Mox5: Fehler beim Dateizugriff: Datei [" + fifo + "]", "keine gewöhnliche Datei"}},
        {"profile is /dev/zero",
         {},
         "",
         "/dev/zero",
         "",
         3,
         {"Datei [/dev/zero]", "keine gewöhnliche Datei"},
         {"Mox5: Fehler beim Dateizugriff: Datei [/dev/zero]", "keine gewöhnliche Datei"}},
        {"profile is a sparse file of 3 GB",
         {},
         "",
         sparse,
         "",
         3,
         {"Datei [" + sparse + "]", "größer als 64 MB"},
         {"Mox5: Fehler beim Dateizugriff: Datei [" + sparse + "]", "größer als 64 MB"}},
        // The log file is refused, the run goes on and tells it as a warning.
        {"log file with a second name",
         {},
         "",
         "",
         hardLog.string(),
         2,
         {},
         {"Logfile [" + hardLog.string() + "] kann nicht geöffnet werden. (die Datei hat 2 Namen (harte Verweise)"}},
        {"MPR folder that everybody may write",
         {},
         "",
         "",
         "",
         2,
         {"In den Ordner [" + (dir_ / "mpr").string() + "] der MPR-Datei dürfen alle Benutzer schreiben",
          "Konvertierung erfolgreich"},
         {},
         [&] { fs::permissions(dir_ / "mpr", fs::perms::all); },
         [&] { fs::permissions(dir_ / "mpr", fs::perms::owner_all); }},
    };
    if (::geteuid() == 0) {
        // Folders of another user: made by the test as root.
        cases.push_back(
            {"MPR folder of another user",
             {},
             "",
             "",
             "",
             2,
             {"Der Ordner [" + (dir_ / "mpr").string() + "] der MPR-Datei gehört einem anderen Benutzer (65534)"},
             {},
             [&] { ASSERT_EQ(::chown((dir_ / "mpr").c_str(), kOtherUser, kOtherUser), 0); },
             [&] { ASSERT_EQ(::chown((dir_ / "mpr").c_str(), 0, 0), 0); }});
        // "werkstatt" is cut into "w/erkstatt": a folder "w" that a neighbour
        // made beforehand is never taken over. The folder above keeps its name
        // of eight characters uncut.
        const fs::path shared = shared_.path();
        const fs::path neighbours = shared / "w";
        cases.push_back({"cut folder that a neighbour made",
                         {},
                         "",
                         "",
                         "",
                         3,
                         {"der Ordner [" + (shared / "w").string()
                          + "], den das Kürzen auf 8 Zeichen anlegt, besteht "
                            "bereits und gehört nicht dem Benutzer"},
                         {},
                         [this, neighbours] {
                             fs::create_directories(neighbours / "erkstatt");
                             ASSERT_EQ(::chown(neighbours.c_str(), kOtherUser, kOtherUser), 0);
                             fs::permissions(neighbours, fs::perms::all);
                             setContext("Mpr", (shared_.path() / "werkstatt").string());
                             setContext("NM8", "1");
                         },
                         [this] {
                             setContext("Mpr", (dir_ / "mpr").string());
                             setContext("NM8", "0");
                         },
                         shared / "w" / "erkstatt" / "We" / "rkstueck.mpr"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        int line = 0;
        std::ofstream(drawing, std::ios::binary | std::ios::trunc) << sampleWith(c.groups, c.marker, &line);
        const fs::path target = c.target.empty() ? mpr("Werkstueck.mpr") : c.target;
        c.prepare();
        if (!c.target.empty())
            fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << oldMpr;
        std::vector<std::string> args = {drawing, "/Profile=" + (c.profile.empty() ? profile_ : c.profile),
                                         "/Context=Test", "/Convert=1"};
        if (!c.logfile.empty())
            args.push_back("/Logfile=" + c.logfile);
        const Run run = mox5({}, args, c.logfile.empty());
        c.restore();
        EXPECT_EQ(run.status, c.status) << run.output << "\n---- log:\n" << run.log;
        for (std::string message : c.logged) {
            if (const auto at = message.find("%line"); at != std::string::npos)
                message.replace(at, 5, std::to_string(line));
            EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n---- log:\n" << run.log;
        }
        for (const std::string& message : c.told)
            EXPECT_NE(run.output.find(message), std::string::npos) << message << "\n---- output:\n" << run.output;
        const std::string written = readFile(target);
        if (c.status >= 3) {
            EXPECT_EQ(written, oldMpr);
        } else {
            EXPECT_EQ(written.rfind("[H\r\n", 0), 0u);
            EXPECT_NE(written, oldMpr);
            // No value beyond the bound reached the program: no number of more than ten digits.
            EXPECT_FALSE(std::regex_search(written, std::regex("[0-9]{11}"))) << written;
        }
    }
    EXPECT_EQ(readFile(victim), "wichtig\n");
}

// A drawing that is there but no file is named so: a folder, a FIFO (also
// behind a link, and found by its bare name in the context's DXF folder).
// Status 3, the line in the log and on standard error, the former MPR file
// byte for byte; a FIFO is never opened, so no run waits for a writer.
TEST_F(HostileInput, ADrawingThatIsNoFileIsNamedSoAndNeverWaitedOn)
{
    const std::string oldMpr = "[H\r\nVERSION=\"4.0 Alpha\"\r\n<100 \\WerkStck\\\r\nLA=\"600\"\r\n!\r\n";
    const fs::path folder = dir_ / "ordner.dxf", fifo = dir_ / "pipe.dxf", link = dir_ / "verweis.dxf",
                   inDxfFolder = dir_ / "dxf" / "teil.dxf";
    fs::create_directory(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    ASSERT_EQ(::mkfifo(inDxfFolder.c_str(), 0600), 0);
    struct Case {
        std::string drawing; // as given
        fs::path named; // in the message
        std::string what;
        std::string mprName;
    } cases[] = {
        {folder.string(), folder, "ein Ordner", "ordner.mpr"},
        {fifo.string(), fifo, "eine benannte Pipe (FIFO)", "pipe.mpr"},
        {link.string(), link, "eine benannte Pipe (FIFO)", "verweis.mpr"},
        {"teil", inDxfFolder, "eine benannte Pipe (FIFO)", "teil.mpr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        std::ofstream(mpr(c.mprName), std::ios::binary | std::ios::trunc) << oldMpr;
        // Far beyond what the run takes: a run that waits on the FIFO is cut off.
        const Run run = mox5({}, {c.drawing, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, true,
                             3 * mox::testing::kHangSeconds);
        EXPECT_EQ(run.status, 3) << run.output;
        const std::string message =
            "In Kommandozeile angegebene Zeichnung\n[" + c.named.string() + "]\nist keine Datei, sondern " + c.what;
        EXPECT_NE(run.log.find(message), std::string::npos) << run.log;
        EXPECT_NE(run.output.find("Mox5: In Kommandozeile angegebene Zeichnung [" + c.named.string()
                                  + "] ist keine Datei, sondern " + c.what + "\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("nicht gefunden"), std::string::npos) << run.output;
        EXPECT_EQ(readFile(mpr(c.mprName)), oldMpr);
    }
}

// A polyline of a million vertices in too little address space: whatever the
// limit, the run ends through the program's own end, either with a good MPR
// file (status 0: the memory sufficed) or with the shortage in the log and on
// standard error, status 4 and the former MPR file byte for byte; never with
// a signal or a hang. How much address space suffices depends on the machine
// (every CPU adds a worker thread and its stack), so several limits are run;
// the smallest of them must run short. A run that succeeds must have written
// the whole polyline.
TEST_F(HostileInput, ShortOfMemoryEveryRunEndsThroughItsOwnEnd)
{
    if (kSanitized || !fs::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "needs prlimit and a build without the sanitizers' shadow memory";
    const std::string drawing = (dir_ / "dxf" / "Werkstueck.dxf").string();
    const std::string oldMpr = "[H\r\nVERSION=\"4.0 Alpha\"\r\n<100 \\WerkStck\\\r\nLA=\"600\"\r\n!\r\n";
    std::vector<std::string> polyline = {"0", "LWPOLYLINE", "8", "KONTUR", "90", "1000000", "70", "1"};
    for (int i = 0; i < 1000000; ++i)
        polyline.insert(polyline.end(), {"10", std::to_string(i % 1000), "20", std::to_string(i / 1000)});
    std::ofstream(drawing, std::ios::binary | std::ios::trunc) << sampleWith(polyline);
    const fs::path target = mpr("Werkstueck.mpr");
    for (const int mib : {200, 250, 300, 360, 450}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        std::ofstream(target, std::ios::binary | std::ios::trunc) << oldMpr;
        // A million vertices take a few seconds on an idle machine; the bound
        // leaves room for a busy one and still tells a hang.
        const Run run = mox5({"/usr/bin/prlimit", "--as=" + std::to_string(std::uint64_t(mib) << 20), "--"},
                             {drawing, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, true, 60);
        const std::string written = readFile(target);
        if (run.status == 4) {
            expectShortageTold(run, written, oldMpr);
        } else {
            EXPECT_EQ(run.status, 0) << run.output << "\n---- log:\n" << run.log;
            EXPECT_EQ(written.rfind("[H\r\n", 0), 0u);
            EXPECT_TRUE(written.ends_with("!\r\n"));
            // The whole polyline, not the part that fitted: its last element.
            EXPECT_NE(written.find("EE=\"1:1000000\""), std::string::npos) << run.log;
        }
        if (mib == 200)
            EXPECT_EQ(run.status, 4) << "200 MiB do not hold the drawing and its conversion";
    }
}

// Curves sampled on the worker threads in too little address space: the
// sample with 3,000 cubic splines on KONTUR, which the contour rule routes.
// Every run ends either with the whole program of a run without a limit
// (status 0) or with the shortage in the log and on standard error, status 4
// and the former MPR file byte for byte; a sampling short of memory is never
// told as a curve out of the plane or one without a domain. The runs take two
// CPUs (the pool's threads, each with its own heap and stack, are the larger
// part of the address space), so that the limits mean the same on every
// machine; the smallest limit must run short.
TEST_F(HostileInput, ShortOfMemoryWhileCurvesAreSampledEveryRunEndsWholeOrWithItsShortage)
{
    if (kSanitized || !fs::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "needs prlimit and a build without the sanitizers' shadow memory";
    // The memory a run takes depends on the speed mechanisms: the runs have the defaults.
    const mox::testing::ScopedMechanismSetting defaults(nullptr);
    const std::string drawing = (dir_ / "dxf" / "Werkstueck.dxf").string();
    const std::string oldMpr = "[H\r\nVERSION=\"4.0 Alpha\"\r\n<100 \\WerkStck\\\r\nLA=\"600\"\r\n!\r\n";
    constexpr int kSplines = 3000;
    std::vector<std::string> splines;
    for (int i = 0; i < kSplines; ++i) {
        const int x = (i % 100) * 10, y = 500 + (i / 100) * 10;
        splines.insert(splines.end(),
                       {"0", "SPLINE", "8", "KONTUR", "70", "8", "71", "3", "72", "12", "73", "8", "74", "0"});
        for (const char* knot : {"0", "0", "0", "0", "1", "2", "3", "4", "5", "5", "5", "5"})
            splines.insert(splines.end(), {"40", knot});
        for (int j = 0; j < 8; ++j)
            splines.insert(splines.end(),
                           {"10", std::to_string(x + j), "20", std::to_string(y + (j % 2) * 3), "30", "0"});
    }
    std::ofstream(drawing, std::ios::binary | std::ios::trunc) << sampleWith(splines);
    const std::string profile = (dir_ / "Kurven.ini").string();
    const std::vector<std::uint8_t> bytes = mox::sample::sampleProfile({.routed = "Polyline,Spline,Layer.KONTUR"});
    std::ofstream(profile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<std::string> twoCpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (fs::exists("/usr/bin/taskset") && ::sched_getaffinity(0, sizeof set, &set) == 0) {
        std::string cpus;
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus += (taken++ ? "," : "") + std::to_string(cpu);
        twoCpus = {"/usr/bin/taskset", "-c", cpus};
    }
    const std::vector<std::string> args = {drawing, "/Profile=" + profile, "/Context=Test", "/Convert=1"};
    const fs::path target = mpr("Werkstueck.mpr");

    const Run free = mox5(twoCpus, args, true, 60);
    ASSERT_EQ(free.status, 0) << free.output << "\n---- log:\n" << free.log;
    const std::string whole = readFile(target);
    // Every spline is a contour of its own, beside the sample's one.
    std::size_t contours = 0;
    for (std::size_t at = 0; (at = whole.find("\r\n]", at)) != std::string::npos; ++at)
        ++contours;
    ASSERT_GE(contours, std::size_t(kSplines + 1)) << free.log;

    for (const int mib : {180, 210, 240, 300}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        std::ofstream(target, std::ios::binary | std::ios::trunc) << oldMpr;
        std::vector<std::string> prefix = twoCpus;
        prefix.insert(prefix.end(), {"/usr/bin/prlimit", "--as=" + std::to_string(std::uint64_t(mib) << 20), "--"});
        const Run run = mox5(prefix, args, true, 60);
        const std::string written = readFile(target);
        for (const char* geometry : {"XY-Ebene", "nicht initialisiert"})
            EXPECT_EQ(run.log.find(geometry), std::string::npos) << run.log;
        if (run.status == 4) {
            expectShortageTold(run, written, oldMpr);
        } else {
            EXPECT_EQ(run.status, 0) << run.output << "\n---- log:\n" << run.log;
            EXPECT_TRUE(written == whole)
                << written.size() << " bytes written, " << whole.size() << " in the whole program\n"
                << run.log;
        }
        if (mib == 180)
            EXPECT_EQ(run.status, 4) << "180 MiB do not hold the drawing, its curves and its conversion";
    }
}
