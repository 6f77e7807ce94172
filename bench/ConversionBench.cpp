// conversion_bench: the whole unattended conversion as a user runs it, against
// the DXF read benchmark's read of the same file in the same run.
//
//   conversion_bench [--sizes=25000,50000,...] [--runs=3] [--keep] [--unused-curves] [--bin=<dir>]...
//                    [--mechanisms=<setting>]...
//   conversion_bench --batch[=200] [--bin=<dir>]... [--mechanisms=<setting>]...
//
// For each size (25,000 to 400,000 entities unless given) it generates the
// conversion drawing (every entity feeds a rule of the sample profile, whose
// selections name the drawing's kinds: see WriteProfile), reads
// it once into the plain drawing model as the DXF read benchmark does (the
// best of three reads), and then runs the program itself:
//
//   Mox5 <drawing> /Profile=<sample profile> /Context=Bench /Convert=1 /Logfile=...
//
// as its own process, which loads the drawing, then the profile, converts and
// writes the MPR file. The process runs as often as --runs says (three times
// unless given) and, like the read, counts with its best wall and its best CPU
// time: on a shared machine a single run takes whatever else the machine does
// at that moment. Printed per size: the process's wall and CPU time, its
// highest peak memory over the runs, the read's wall and CPU time and the
// ratios of the CPU times and of the wall times (the process samples curves on
// several threads, so its wall time can be below its CPU time; the read runs
// on one); at the end the growth of the process time and memory per doubling.
// The modules, the sample profile and the context live in a temporary registry
// and directory; --keep leaves them (and the drawings) there and prints where
// they are, so that a profiler can run the same command line.
//
// --unused-curves takes the drawing whose splines and ellipses (a quarter of
// the entities) lie on a layer no rule selects: the MPR file is the same as
// without them, and so should the work be. Each --bin names a build's program
// folder (the build's own unless given); with several, the process runs
// alternate between them on the same drawing, each build's figures are
// printed in a row of their own, and the MPR files are compared byte for byte.
// Each build runs once unmeasured first: its first batch start stores the
// window layout of batch starts.
//
// --batch: a shop's batch of small drawings. The shipped sample drawing is
// converted with the sample profile (as the main job does) as many times as
// given (200 unless given), one process after the other; printed are the
// drawings per second (runs over their summed wall time) and the mean CPU
// time per run. Each --bin names a build's program folder (the build's own
// unless given); with several, the runs alternate between them, so that each
// build sees the same moments of a shared machine, and the MPR files and
// logs (without their times) of the builds are compared byte for byte.
//
// --mechanisms=<setting> adds a run of the program folder of the last --bin
// before it (the build's own unless given) with the speed mechanisms as the
// setting says (MOX_MECHANISMS, platform/threads/Mechanisms.h), taking turns
// with the other builds like a --bin of its own: a mechanism on and off is
// compared on one build, e.g. --mechanisms= --mechanisms=-curve-batch-pool.
// A --bin or the build's own folder run without --mechanisms keeps the
// setting of the environment.
//
//   conversion_bench --rule-parameters [--runs=1] [--bin=<dir>]... [--mechanisms=<setting>]...
//
// converts the sample drawing with the sample profile whose routing rule
// names n parameters: P.TNO=7 and then P.A1=1, P.A2=1, ... up to 65,535 in
// all (the most a machining holds), and P.TNO=7 repeated up to 40,000 times.
// Printed per n and build: the best wall and CPU time of the runs (one unless
// given). The parameters cost linear time when the time grows in step with
// n; with several builds the MPR files are compared byte for byte.
//
//   conversion_bench --rule-count [--runs=1] [--bin=<dir>]... [--mechanisms=<setting>]...
//
// converts the sample drawing with the sample profile whose saw section holds
// n rules (10,000 and 40,000): n - 1 rules whose selections find nothing
// ("Line,Layer.R1", ...) in front of the sample's saw rule, so that the MPR
// file is the sample's. Printed per n and build: the best wall and CPU time
// of the runs (one unless given), the profile's size and the MPR file's. The
// rules cost linear time when the time grows in step with n; with several
// builds the MPR files are compared byte for byte.
//
//   conversion_bench --status-dialog [--sizes=50000,200000] [--runs=5] [--bin=<dir>]
//
// measures what the status dialog costs as a user meets it: Mox5 in its
// window (on the display of $DISPLAY, e.g. xvfb-run -a -s "-screen 0
// 1280x1024x24") with the drawing and the profile loaded, a click on the
// convert button (xdotool) and the time until the MPR file is written
// (closed or renamed into its folder), with the context "Bench" (status
// dialog off) and with the context "BenchStatus" (status dialog on), the
// runs alternating (off, on, on, off, ...) so that both meet the same
// moments of a shared machine.
// Each process is left until it is idle (its CPU time unchanged for a while)
// before the click, and ended after the MPR file is there. Printed are the
// medians of each, wall and CPU time of the process (all its threads) from
// the click to the file, and their ratios; --bin names the program folder
// whose Mox5 runs (the build's own unless given).

#include "DrawingGenerator.h"
#include "app/program/tools/SampleProfile.h"

#include "cad/DxfReader.h"
#include "cad/testing/PlainDrawing.h"
#include "platform/registry/Registry.h"
#include "platform/system/ReplaceFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/threads/Mechanisms.h"
#include "postproc/ProfileFile.h"
#include "postproc/Rule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = MOX_BIN_DIR;

// A program folder to run, with the speed mechanisms' setting for its runs
// (none: the environment's).
struct Program {
    std::string bin;
    std::optional<std::string> mechanisms;

    std::string Label() const { return mechanisms ? bin + " [" + *mechanisms + "]" : bin; }
    // Sets the environment for the next run of this program.
    void UseMechanisms(const char* inherited) const
    {
        if (mechanisms)
            setenv(mox::sys::kMechanismsVariable, mechanisms->c_str(), 1);
        else if (inherited)
            setenv(mox::sys::kMechanismsVariable, inherited, 1);
        else
            unsetenv(mox::sys::kMechanismsVariable);
    }
};

// The setting the bench itself was started with, handed to the runs without one of their own.
const char* InheritedMechanisms()
{
    static const std::string* setting = [] {
        const char* s = std::getenv(mox::sys::kMechanismsVariable);
        return s ? new std::string(s) : nullptr;
    }();
    return setting ? setting->c_str() : nullptr;
}
const std::string kSampleDrawing = MOX_SOURCE_DIR "/samples/Werkstueck.dxf";

struct Run {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the process
    double peakMegabytes = 0;
};

double CpuSeconds(const struct timeval& user, const struct timeval& system)
{
    return double(user.tv_sec + system.tv_sec) + double(user.tv_usec + system.tv_usec) / 1e6;
}

double ProcessCpuSeconds()
{
    struct timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs a program without a shell, its output into outFile, and waits for it;
// its wall time, CPU time and peak RSS. The peak RSS a process is given at
// its end counts the address space it was started from as well (a spawned
// child shares its parent's until it executes the program), so the peak of a
// program started by this process, which holds a read drawing, would show
// this process's own: RunMeasured starts the program through a fresh copy of
// this benchmark (MeasureChild), which holds next to nothing.
Run RunDirect(std::vector<std::string> argv, const std::string& outFile)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = mox::testing::startProgram(std::move(argv), outFile);
    if (pid < 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    run.cpuSeconds = CpuSeconds(usage.ru_utime, usage.ru_stime);
    return run;
}

// The helper's side: `conversion_bench --measure <figures file> <out file>
// <program> <arguments>...` runs the program and writes its status, CPU time
// and peak RSS into the figures file.
int MeasureChild(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const Run run = RunDirect(std::vector<std::string>(argv + 4, argv + argc), argv[3]);
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f)
        return 2;
    std::fprintf(f, "%d %.6f %.3f\n", run.status, run.cpuSeconds, run.peakMegabytes);
    return std::fclose(f) == 0 ? 0 : 2;
}

Run RunMeasured(std::vector<std::string> argv, const std::string& outFile)
{
    char pattern[] = "/tmp/mox_bench_figures_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return Run{};
    close(fd);
    std::vector<std::string> helper{fs::read_symlink("/proc/self/exe").string(), "--measure", pattern, outFile};
    helper.insert(helper.end(), argv.begin(), argv.end());
    Run run = RunDirect(std::move(helper), "/dev/null");
    Run child;
    if (std::FILE* f = std::fopen(pattern, "r")) {
        if (std::fscanf(f, "%d %lf %lf", &child.status, &child.cpuSeconds, &child.peakMegabytes) != 3)
            child.status = -1;
        std::fclose(f);
    }
    std::remove(pattern);
    // The wall time is the helper's: the program's and a start of the helper (a few milliseconds).
    child.seconds = run.seconds;
    if (run.status != 0)
        child.status = -1;
    return child;
}

// The last lines of a file on standard error, each indented: what a run that
// failed said, before its folder is removed.
void PrintTail(const fs::path& path, std::size_t lines)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    std::vector<std::string> tail;
    std::string line;
    for (int c = std::fgetc(f);; c = std::fgetc(f)) {
        if (c == EOF || c == '\n') {
            if (!line.empty() || c == '\n')
                tail.push_back(line);
            if (tail.size() > lines)
                tail.erase(tail.begin());
            line.clear();
            if (c == EOF)
                break;
        } else {
            line += char(c);
        }
    }
    std::fclose(f);
    std::fprintf(stderr, "  %s:\n", path.c_str());
    for (const std::string& l : tail)
        std::fprintf(stderr, "    %s\n", l.c_str());
}

// The DXF read benchmark's full read into the drawing model: the best of
// three, wall and CPU time.
bool ReadSeconds(const std::string& path, double& wall, double& cpu)
{
    for (int i = 0; i < 3; ++i) {
        auto drawing = std::make_unique<CPlainDrawing>();
        CDxfReader reader;
        reader.SetPath(path.c_str());
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        if (reader.Read(*drawing) != 0)
            return false;
        const double c = ProcessCpuSeconds() - cpuStart;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wall = i == 0 ? s : std::fmin(wall, s);
        cpu = i == 0 ? c : std::fmin(cpu, c);
    }
    return true;
}

// The sample profile (the one mox-sample writes), its selections naming every
// kind the drawing puts on their layers: the sample profile itself selects
// only polylines on KONTUR, circles on BOHRUNG_8 and BOHRUNG_5, and half of
// the drawing would feed no rule.
bool WriteProfile(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = mox::sample::sampleProfile({
        .drilled = "Circle,Insert.*,Layer.BOHRUNG_8",
        .routed = "Polyline,Arc,Spline,Ellipse,Layer.KONTUR",
        .freeMacro = "Line,Layer.BOHRUNG_5",
    });
    return mox::sys::replaceFile(path.string(),
                                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Setup(const std::string& bin, const fs::path& dir, bool window)
{
    setenv("QUORIN_REGISTRY", (dir / "registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1); // no other Mox5 counts as running
    setenv("QT_QPA_PLATFORM", window ? "xcb" : "offscreen", 1);
    fs::create_directories(dir / "registry");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& entry : fs::directory_iterator(bin))
        if (entry.path().extension() == ".so"
            && RunMeasured({bin + "/regsvr", "--if-server", entry.path().string()}, "/dev/null").status != 0)
            return false;
    return RunMeasured({bin + "/mox-sample", "install-path", bin + "/Mox5"}, "/dev/null").status == 0
           && WriteProfile(dir / "profile.ini")
           && RunMeasured({bin + "/mox-sample", "context", "Bench", dir.string(), (dir / "profile.ini").string()},
                          "/dev/null")
                      .status
                  == 0
           && (!window
               || (RunMeasured(
                       {bin + "/mox-sample", "context", "BenchStatus", dir.string(), (dir / "profile.ini").string()},
                       "/dev/null")
                           .status
                       == 0
                   && mox::reg::regSetString(mox::reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context\\BenchStatus",
                                             "CSD", "1")));
}

// The whole file, empty when it cannot be read.
std::string ReadAll(const fs::path& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// What a tool of the display (xdotool) prints on its standard output, run
// without a shell; empty when it fails.
std::string ToolOutput(const fs::path& dir, std::vector<std::string> argv)
{
    const fs::path out = dir / "tool.out";
    const int status = mox::testing::runProgram(std::move(argv), out.string());
    const std::string text = ReadAll(out);
    return status == 0 ? text : std::string();
}

// The CPU time of a process in clock ticks (user and system), -1 when it is gone.
long long CpuTicks(pid_t pid)
{
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1;
    // After the command's closing parenthesis: state (field 3) ... utime (14), stime (15).
    const char* p = stat.c_str() + end + 1;
    long long field[13] = {};
    char state = 0;
    if (std::sscanf(p, " %c %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &state, &field[0], &field[1],
                    &field[2], &field[3], &field[4], &field[5], &field[6], &field[7], &field[8], &field[9], &field[10],
                    &field[11])
            != 13
        || state == 'Z')
        return -1;
    return field[10] + field[11];
}

// Waits until the process has used no CPU time for `quiet` (it waits for
// input), at most `limit`; false when it ended or did not settle.
bool WaitIdle(pid_t pid, std::chrono::milliseconds quiet, std::chrono::seconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    long long last = CpuTicks(pid);
    auto since = start;
    for (;;) {
        usleep(10000);
        const long long now = CpuTicks(pid);
        if (now < 0)
            return false;
        const auto t = std::chrono::steady_clock::now();
        if (now != last) {
            last = now;
            since = t;
        } else if (t - since >= quiet) {
            return true;
        }
        if (t - start > limit)
            return false;
    }
}

// Waits until a file of the given name is written into the folder watched
// by `fd` (closed after writing, or renamed into it); false after `limit`.
bool WaitWritten(int fd, const std::string& name, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        struct pollfd p {
            fd, POLLIN, 0
        };
        if (poll(&p, 1, int(left.count())) <= 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && name == e->name)
                return true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

// The time from the click on the convert button to the MPR file: wall
// seconds, and the CPU seconds the process used meanwhile (all its threads).
struct ClickTime {
    double seconds = 0;
    double cpuSeconds = 0;
};

// One conversion as a user starts it: Mox5 in its window with the drawing,
// the profile and the context; once it waits for input, a click on the
// convert button; the time until the MPR file is written, none when
// something failed (said on standard error).
std::optional<ClickTime> ClickToMpr(const std::string& bin, const fs::path& dir, const fs::path& drawing,
                                    const std::string& context)
{
    const std::string name = drawing.stem().string();
    const fs::path mpr = dir / "mpr" / (name + ".mpr");
    const fs::path out = dir / (name + ".out");
    std::error_code ec;
    fs::remove(mpr, ec);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, mpr.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        std::fprintf(stderr, "cannot watch %s\n", mpr.parent_path().c_str());
        if (watch >= 0)
            close(watch);
        return std::nullopt;
    }
    struct Closes {
        int fd;
        ~Closes() { close(fd); }
    } closes{watch};
    mox::testing::EndsWithTheTest process{
        mox::testing::startProgram({bin + "/Mox5", drawing.string(), "/Profile=" + (dir / "profile.ini").string(),
                                    "/Context=" + context, "/Logfile=" + (dir / (name + ".log")).string()},
                                   out.string())};
    if (process.pid < 0) {
        std::fprintf(stderr, "cannot start %s/Mox5\n", bin.c_str());
        return std::nullopt;
    }
    const std::string xdotool = "/usr/bin/xdotool";
    const std::string pid = std::to_string(process.pid);
    std::string window;
    for (int i = 0; i < 6000 && window.empty() && CpuTicks(process.pid) >= 0; ++i) {
        window = ToolOutput(dir, {xdotool, "search", "--onlyvisible", "--pid", pid, "--name", "^Mox5$"});
        window = window.substr(0, window.find('\n'));
        if (window.empty())
            usleep(20000);
    }
    if (window.empty() || !WaitIdle(process.pid, std::chrono::milliseconds(300), std::chrono::seconds(300))) {
        std::fprintf(stderr, "Mox5 showed no window that waits for input\n");
        PrintTail(out, 5);
        return std::nullopt;
    }
    // The convert button spans the bottom of the work view, left of the page
    // button (40 wide), above the status bar; it is 28 high.
    int width = 0, height = 0;
    const std::string geometry = ToolOutput(dir, {xdotool, "getwindowgeometry", "--shell", window});
    if (const std::size_t w = geometry.find("WIDTH="), h = geometry.find("HEIGHT=");
        w != std::string::npos && h != std::string::npos) {
        width = std::atoi(geometry.c_str() + w + 6);
        height = std::atoi(geometry.c_str() + h + 7);
    }
    int screenWidth = 0, screenHeight = 0;
    const std::string screen = ToolOutput(dir, {xdotool, "getdisplaygeometry"});
    if (std::sscanf(screen.c_str(), "%d %d", &screenWidth, &screenHeight) != 2 || width <= 40 || height <= 60
        || screenWidth < width || screenHeight < height) {
        std::fprintf(stderr,
                     "the window (%dx%d) does not fit the screen (%dx%d): run under xvfb-run -a -s \"-screen 0 "
                     "1280x1024x24\"\n",
                     width, height, screenWidth, screenHeight);
        return std::nullopt;
    }
    if (mox::testing::runProgram(
            {xdotool, "mousemove", "--window", window, std::to_string((width - 40) / 2), std::to_string(height - 36)})
            != 0
        || !WaitIdle(process.pid, std::chrono::milliseconds(200), std::chrono::seconds(60)))
        return std::nullopt;
    const long long startTicks = CpuTicks(process.pid);
    const auto start = std::chrono::steady_clock::now();
    if (mox::testing::runProgram({xdotool, "click", "1"}) != 0) {
        std::fprintf(stderr, "xdotool cannot click\n");
        return std::nullopt;
    }
    if (!WaitWritten(watch, mpr.filename().string(), std::chrono::seconds(600))) {
        std::fprintf(stderr, "no MPR file after the click on the convert button\n");
        PrintTail(out, 5);
        return std::nullopt;
    }
    ClickTime time;
    time.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    time.cpuSeconds = double(CpuTicks(process.pid) - startTicks) / double(sysconf(_SC_CLK_TCK));
    return time;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Click to MPR file in the window with the status dialog off and on, the runs
// alternating so that both meet the same load; the median of each.
int StatusDialogFigures(const std::string& bin, const fs::path& dir, const std::vector<unsigned>& sizes, long runs)
{
    if (!fs::exists("/usr/bin/xdotool")) {
        std::fprintf(stderr, "--status-dialog clicks with /usr/bin/xdotool, which is missing (scripts/setup.sh)\n");
        return 1;
    }
    std::printf("%9s %5s %27s %27s %7s %10s\n", "entities", "runs", "without dialog s wall/cpu",
                "with dialog s wall/cpu", "ratio", "cpu ratio");
    for (unsigned n : sizes) {
        const std::string generated = GenerateConversionDrawing(n);
        if (generated.empty())
            return 1;
        const fs::path drawing = dir / "dxf" / ("status" + std::to_string(n) + ".dxf");
        fs::copy_file(generated, drawing, fs::copy_options::overwrite_existing);
        fs::remove(generated);
        // One unmeasured run first: the first start stores the window layout.
        if (!ClickToMpr(bin, dir, drawing, "Bench"))
            return 1;
        std::vector<double> seconds[2], cpu[2];
        for (long r = 0; r < runs; ++r)
            for (int turn = 0; turn < 2; ++turn) {
                // Off then on, then on then off: neither comes always second.
                const int with = r % 2 ? 1 - turn : turn;
                const std::optional<ClickTime> t = ClickToMpr(bin, dir, drawing, with ? "BenchStatus" : "Bench");
                if (!t)
                    return 1;
                seconds[with].push_back(t->seconds);
                cpu[with].push_back(t->cpuSeconds);
            }
        const double without = Median(seconds[0]), with = Median(seconds[1]);
        const double cpuWithout = Median(cpu[0]), cpuWith = Median(cpu[1]);
        std::printf("%9u %5ld %18.3f/%8.3f %18.3f/%8.3f %7.3f %10.3f\n", n, runs, without, cpuWithout, with, cpuWith,
                    with / without, cpuWith / cpuWithout);
        std::fflush(stdout);
        fs::remove(drawing);
    }
    return 0;
}

std::vector<unsigned> ParseSizes(const char* text)
{
    std::vector<unsigned> sizes;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(p, &end, 10);
        if (end == p || n == 0 || n > 10000000)
            return {};
        sizes.push_back(unsigned(n));
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return {};
    }
    return sizes;
}

struct Figures {
    unsigned entities = 0;
    double megabytes = 0;
    double readSeconds = 0;
    double readCpuSeconds = 0;
    Run run;
};

// The program folder's modules registered into a registry of its own under
// dir, the sample profile and a context "Batch" there; the environment names
// that registry and a lock folder of its own.
bool SetupBatch(const std::string& bin, const fs::path& dir)
{
    setenv("QUORIN_REGISTRY", (dir / "registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_directories(dir / "registry");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& entry : fs::directory_iterator(bin))
        if (entry.path().extension() == ".so"
            && RunMeasured({bin + "/regsvr", "--if-server", entry.path().string()}, "/dev/null").status != 0)
            return false;
    const std::string profile = (dir / "Werkstueck.ini").string();
    return RunMeasured({bin + "/mox-sample", "install-path", bin + "/Mox5"}, "/dev/null").status == 0
           && RunMeasured({bin + "/mox-sample", "profile", profile}, "/dev/null").status == 0
           && RunMeasured({bin + "/mox-sample", "context", "Batch", dir.string(), profile}, "/dev/null").status == 0;
}

// A log without the times of its stamps and of its start and end lines, which
// differ from run to run: the stamps end with "at hh:mm:ss", the others hold
// the time in brackets.
std::string WithoutTimes(const std::string& log)
{
    std::string out;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(start, end - start);
        const bool stampLine =
            line.starts_with("created: ") || line.starts_with("closed: ") || line.starts_with("reopened:");
        if (stampLine)
            line = line.substr(0, line.find(':') + 1) + "\n";
        else if (const std::size_t close = line.find(']'); line.starts_with("[") && close != std::string::npos
                                                           && line.substr(0, close).find(':') != std::string::npos)
            line = "[time]" + line.substr(close);
        out += line;
        start = end;
    }
    return out;
}

int RunBatch(long count, std::vector<Program> bins)
{
    if (bins.empty())
        bins.push_back({kBin, std::nullopt});
    char pattern[] = "/tmp/mox_batch_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "cannot make the working directory\n");
        return 1;
    }
    const fs::path root = pattern;
    struct Build {
        Program program;
        std::string bin;
        fs::path dir;
        double wall = 0;
        double cpu = 0;
        int failed = 0;
    };
    std::vector<Build> builds;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        Build b{bins[i], bins[i].bin, root / ("build" + std::to_string(i))};
        if (!SetupBatch(b.bin, b.dir)) {
            std::fprintf(stderr, "%s: cannot register the modules or write the sample profile and context\n",
                         b.bin.c_str());
            fs::remove_all(root);
            return 1;
        }
        fs::copy_file(kSampleDrawing, b.dir / "Werkstueck.dxf");
        builds.push_back(b);
    }
    for (long r = 0; r < count; ++r)
        for (Build& b : builds) {
            setenv("QUORIN_REGISTRY", (b.dir / "registry").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (b.dir / "run").c_str(), 1);
            b.program.UseMechanisms(InheritedMechanisms());
            // No peak memory is reported here: the program is started directly,
            // without the helper's start in its wall time.
            const Run run = RunDirect({b.bin + "/Mox5", (b.dir / "Werkstueck.dxf").string(),
                                       "/Profile=" + (b.dir / "Werkstueck.ini").string(), "/Context=Batch",
                                       "/Convert=1", "/Logfile=" + (b.dir / "Mox5.log").string()},
                                      (b.dir / "Mox5.out").string());
            b.wall += run.seconds;
            b.cpu += run.cpuSeconds;
            if (run.status != 0 && b.failed++ == 0) {
                std::fprintf(stderr, "%s/Mox5 ended with status %d\n", b.bin.c_str(), run.status);
                PrintTail(b.dir / "Mox5.out", 5);
                PrintTail(b.dir / "Mox5.log", 5);
            }
        }
    std::printf("%ld runs of the sample conversion, one process after the other%s\n", count,
                builds.size() > 1 ? ", alternating between the builds" : "");
    std::printf("%-50s %12s %14s %12s %7s\n", "build", "drawings/s", "wall ms/run", "CPU ms/run", "failed");
    for (const Build& b : builds)
        std::printf("%-50s %12.2f %14.1f %12.1f %7d\n", b.program.Label().c_str(), double(count) / b.wall,
                    1e3 * b.wall / double(count), 1e3 * b.cpu / double(count), b.failed);
    int result = 0;
    for (const Build& b : builds)
        result |= b.failed != 0;
    for (std::size_t i = 1; i < builds.size(); ++i) {
        const bool sameMpr =
            ReadAll(builds[0].dir / "mpr" / "Werkstueck.mpr") == ReadAll(builds[i].dir / "mpr" / "Werkstueck.mpr");
        // The logs name their own folders: compared with the folder's name made the same.
        std::string first = WithoutTimes(ReadAll(builds[0].dir / "Mox5.log"));
        std::string other = WithoutTimes(ReadAll(builds[i].dir / "Mox5.log"));
        for (std::string* log : {&first, &other}) {
            const std::string own = (log == &first ? builds[0] : builds[i]).dir.string();
            for (std::size_t at; (at = log->find(own)) != std::string::npos;)
                log->replace(at, own.size(), "<dir>");
        }
        std::printf("%s against %s: MPR file %s, log %s\n", builds[i].program.Label().c_str(),
                    builds[0].program.Label().c_str(), sameMpr ? "identical" : "DIFFERS",
                    first == other ? "identical apart from its times" : "DIFFERS");
        result |= !sameMpr || first != other;
    }
    fs::remove_all(root);
    return result;
}

// The routing rule's result text with count parameters: P.TNO=7 and then
// P.A1=1, P.A2=1, ... (named) or P.TNO=7 again (repeated).
std::string RoutingText(long count, bool repeated)
{
    std::string text = "Macro=105,P.TNO=7";
    for (long i = 1; i < count; ++i)
        text += repeated ? ",P.TNO=7" : ",P.A" + std::to_string(i) + "=1";
    return text;
}

// A working folder of its own for each build under a new folder of /tmp
// named after prefix: the modules registered, the sample profile, context and
// drawing in place. False (and said) when any of it cannot be made.
bool SampleFolders(const std::string& prefix, const std::vector<Program>& bins, fs::path& root,
                   std::vector<fs::path>& dirs)
{
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make the working directory\n");
        return false;
    }
    root = pattern;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        dirs.push_back(root / ("build" + std::to_string(i)));
        if (!SetupBatch(bins[i].bin, dirs.back())) {
            std::fprintf(stderr, "%s: cannot register the modules or write the sample profile and context\n",
                         bins[i].bin.c_str());
            fs::remove_all(root);
            return false;
        }
        fs::copy_file(kSampleDrawing, dirs.back() / "Werkstueck.dxf");
    }
    return true;
}

int RunRuleParameters(long runs, std::vector<Program> bins)
{
    if (bins.empty())
        bins.push_back({kBin, std::nullopt});
    fs::path root;
    std::vector<fs::path> dirs;
    if (!SampleFolders("mox_rule_bench", bins, root, dirs))
        return 1;
    std::printf("the sample drawing with a routing rule of n parameters, best of %ld run%s\n", runs,
                runs > 1 ? "s" : "");
    std::printf("%-9s %6s  %-50s %9s %9s %9s\n", "rule", "n", "build", "wall s", "CPU s", "KB rule");
    int result = 0;
    for (const bool repeated : {false, true})
        for (const long count :
             repeated ? std::vector<long>{5000, 10000, 20000, 40000} : std::vector<long>{8192, 16384, 32768, 65535}) {
            const std::string text = RoutingText(count, repeated);
            const std::vector<std::uint8_t> bytes = mox::sample::sampleProfile({.routing = text.c_str()});
            std::vector<std::string> mprs;
            for (std::size_t i = 0; i < bins.size(); ++i) {
                const fs::path& dir = dirs[i];
                setenv("QUORIN_REGISTRY", (dir / "registry").c_str(), 1);
                setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
                bins[i].UseMechanisms(InheritedMechanisms());
                if (!mox::sys::replaceFile((dir / "rules.ini").string(),
                                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
                    return 1;
                double wall = 0, cpu = 0;
                for (long r = 0; r < runs; ++r) {
                    fs::remove(dir / "mpr" / "Werkstueck.mpr");
                    const Run run = RunDirect({bins[i].bin + "/Mox5", (dir / "Werkstueck.dxf").string(),
                                               "/Profile=" + (dir / "rules.ini").string(), "/Context=Batch",
                                               "/Convert=1", "/Logfile=" + (dir / "Mox5.log").string()},
                                              (dir / "Mox5.out").string());
                    if (run.status != 0) {
                        std::fprintf(stderr, "%s/Mox5 ended with status %d\n", bins[i].bin.c_str(), run.status);
                        PrintTail(dir / "Mox5.out", 5);
                        PrintTail(dir / "Mox5.log", 5);
                        result = 1;
                    }
                    wall = r == 0 ? run.seconds : std::fmin(wall, run.seconds);
                    cpu = r == 0 ? run.cpuSeconds : std::fmin(cpu, run.cpuSeconds);
                }
                std::printf("%-9s %6ld  %-50s %9.3f %9.3f %9zu\n", repeated ? "repeated" : "named", count,
                            bins[i].Label().c_str(), wall, cpu, bytes.size() / 1024);
                std::fflush(stdout);
                mprs.push_back(ReadAll(dir / "mpr" / "Werkstueck.mpr"));
            }
            for (std::size_t i = 1; i < mprs.size(); ++i)
                if (mprs[i] != mprs[0]) {
                    std::printf("  %s: the MPR file DIFFERS from that of %s\n", bins[i].Label().c_str(),
                                bins[0].Label().c_str());
                    result = 1;
                }
        }
    fs::remove_all(root);
    return result;
}

// The sample profile with n rules in its saw section: n - 1 rules that select
// nothing in front of the saw rule.
std::vector<std::uint8_t> RuleCountProfile(long count)
{
    using namespace mox::postproc;
    const std::vector<std::uint8_t> sample = mox::sample::sampleProfile();
    ProfileTree tree;
    ProfileFile::LoadTree(sample, tree);
    ProfileNode& saw = *tree.FindSection(4);
    for (long i = 1; i < count; ++i)
        tree.InsertObject(saw, std::size_t(i - 1),
                          std::make_unique<CRule>("Line,Layer.R" + std::to_string(i), "Macro=109,P.TI=5"));
    return ProfileFile::StoreTree(tree);
}

int RunRuleCount(long runs, std::vector<Program> bins)
{
    if (bins.empty())
        bins.push_back({kBin, std::nullopt});
    fs::path root;
    std::vector<fs::path> dirs;
    if (!SampleFolders("mox_rule_count_bench", bins, root, dirs))
        return 1;
    std::printf("the sample drawing with a saw section of n rules, best of %ld run%s\n", runs, runs > 1 ? "s" : "");
    std::printf("%6s  %-50s %9s %9s %10s %9s\n", "rules", "build", "wall s", "CPU s", "KB profile", "MPR bytes");
    int result = 0;
    for (const long count : {10000L, 40000L}) {
        const std::vector<std::uint8_t> bytes = RuleCountProfile(count);
        std::vector<std::string> mprs;
        for (std::size_t i = 0; i < bins.size(); ++i) {
            const fs::path& dir = dirs[i];
            setenv("QUORIN_REGISTRY", (dir / "registry").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
            bins[i].UseMechanisms(InheritedMechanisms());
            if (!mox::sys::replaceFile((dir / "rules.ini").string(),
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
                return 1;
            double wall = 0, cpu = 0;
            for (long r = 0; r < runs; ++r) {
                fs::remove(dir / "mpr" / "Werkstueck.mpr");
                const Run run = RunDirect({bins[i].bin + "/Mox5", (dir / "Werkstueck.dxf").string(),
                                           "/Profile=" + (dir / "rules.ini").string(), "/Context=Batch", "/Convert=1",
                                           "/Logfile=" + (dir / "Mox5.log").string()},
                                          (dir / "Mox5.out").string());
                if (run.status != 0) {
                    std::fprintf(stderr, "%s/Mox5 ended with status %d\n", bins[i].bin.c_str(), run.status);
                    PrintTail(dir / "Mox5.out", 5);
                    PrintTail(dir / "Mox5.log", 5);
                    result = 1;
                }
                wall = r == 0 ? run.seconds : std::fmin(wall, run.seconds);
                cpu = r == 0 ? run.cpuSeconds : std::fmin(cpu, run.cpuSeconds);
            }
            mprs.push_back(ReadAll(dir / "mpr" / "Werkstueck.mpr"));
            std::printf("%6ld  %-50s %9.3f %9.3f %10zu %9zu\n", count, bins[i].Label().c_str(), wall, cpu,
                        bytes.size() / 1024, mprs.back().size());
            std::fflush(stdout);
        }
        for (std::size_t i = 1; i < mprs.size(); ++i)
            if (mprs[i] != mprs[0]) {
                std::printf("  %s: the MPR file DIFFERS from that of %s\n", bins[i].Label().c_str(),
                            bins[0].Label().c_str());
                result = 1;
            }
    }
    fs::remove_all(root);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--measure") == 0)
        return MeasureChild(argc, argv);
    std::vector<unsigned> sizes{25000, 50000, 100000, 200000, 400000};
    bool keep = false;
    bool statusDialog = false;
    bool sizesGiven = false;
    bool unusedCurves = false;
    bool ruleParameters = false;
    bool ruleCount = false;
    long runs = 3;
    bool runsGiven = false;
    long batch = 0;
    std::vector<Program> bins;
    std::string lastBin = kBin;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0) {
            batch = 200;
        } else if (std::strncmp(argv[i], "--batch=", 8) == 0) {
            char* end = nullptr;
            batch = std::strtol(argv[i] + 8, &end, 10);
            if (*end || batch < 1 || batch > 100000)
                sizes.clear();
        } else if (std::strncmp(argv[i], "--bin=", 6) == 0) {
            lastBin = fs::absolute(argv[i] + 6).lexically_normal().string();
            bins.push_back({lastBin, std::nullopt});
        } else if (std::strncmp(argv[i], "--mechanisms=", 13) == 0) {
            bins.push_back({lastBin, std::string(argv[i] + 13)});
        } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes = ParseSizes(argv[i] + 8);
            sizesGiven = true;
        } else if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            char* end = nullptr;
            runs = std::strtol(argv[i] + 7, &end, 10);
            runsGiven = true;
            if (*end || runs < 1 || runs > 100)
                sizes.clear();
        } else if (std::strcmp(argv[i], "--unused-curves") == 0) {
            unusedCurves = true;
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else if (std::strcmp(argv[i], "--status-dialog") == 0) {
            statusDialog = true;
        } else if (std::strcmp(argv[i], "--rule-parameters") == 0) {
            ruleParameters = true;
        } else if (std::strcmp(argv[i], "--rule-count") == 0) {
            ruleCount = true;
        } else {
            sizes.clear();
        }
        if (sizes.empty()) {
            std::fprintf(
                stderr,
                "usage: conversion_bench [--sizes=N,N,...] [--runs=N] [--keep] [--unused-curves] "
                "[--bin=<program folder>]... [--mechanisms=<setting>]...\n"
                "       conversion_bench --status-dialog [--sizes=N,N,...] [--runs=N] [--bin=<program folder>]\n"
                "       conversion_bench --batch[=N] [--bin=<program folder>]... [--mechanisms=<setting>]...\n"
                "       conversion_bench --rule-parameters [--runs=N] [--bin=<program folder>]... "
                "[--mechanisms=<setting>]...\n"
                "       conversion_bench --rule-count [--runs=N] [--bin=<program folder>]... "
                "[--mechanisms=<setting>]...\n");
            return 1;
        }
    }
    if (batch > 0)
        return RunBatch(batch, bins);
    if (ruleParameters)
        return RunRuleParameters(runsGiven ? runs : 1, bins);
    if (ruleCount)
        return RunRuleCount(runsGiven ? runs : 1, bins);
    if (statusDialog && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "--status-dialog needs a display (run it under xvfb-run)\n");
        return 1;
    }
    if (statusDialog && !sizesGiven)
        sizes = {50000, 200000};
    if (statusDialog && !runsGiven)
        runs = 5;
    if (statusDialog && bins.size() > 1) {
        std::fprintf(stderr, "--status-dialog runs one program folder's Mox5\n");
        return 1;
    }
    char pattern[] = "/tmp/mox_conversion_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "cannot make the working directory\n");
        return 1;
    }
    const fs::path dir = pattern;
    if (statusDialog) {
        const std::string bin = bins.empty() ? kBin : bins[0].bin;
        if (!bins.empty())
            bins[0].UseMechanisms(InheritedMechanisms());
        if (!Setup(bin, dir, true)) {
            std::fprintf(stderr, "cannot register the modules or write the sample profile and context\n");
            return 1;
        }
        const int result = StatusDialogFigures(bin, dir, sizes, runs);
        if (!keep)
            fs::remove_all(dir);
        return result;
    }
    // Each build has its registry, profile, context and MPR folder of its own.
    struct Build {
        Program program;
        std::string bin;
        fs::path dir;
        std::vector<Figures> figures;
    };
    std::vector<Build> builds;
    if (bins.empty())
        bins.push_back({kBin, std::nullopt});
    for (std::size_t i = 0; i < bins.size(); ++i) {
        Build b{bins[i], bins[i].bin, bins.size() == 1 ? dir : dir / ("build" + std::to_string(i)), {}};
        fs::create_directories(b.dir);
        if (!Setup(b.bin, b.dir, false)) {
            std::fprintf(stderr, "%s: cannot register the modules or write the sample profile and context\n",
                         b.bin.c_str());
            return 1;
        }
        builds.push_back(std::move(b));
    }
    fs::create_directories(dir / "dxf");

    // Times as wall / CPU seconds: on a shared machine the CPU time (user and
    // system) is the steadier figure; growth is taken from it. The ratio to the
    // read is given for both: CPU time is the work done, wall time what the
    // user waits.
    if (unusedCurves)
        std::printf("drawing with its splines and ellipses on a layer no rule selects\n");
    std::printf("%9s %8s %15s %17s %15s %9s %8s %8s%s\n", "entities", "file MB", "read s wall/cpu",
                "process s wall/cpu", "x read wall/cpu", "peak MB", "KB/ent", "MPR MB",
                builds.size() > 1 ? "  build" : "");
    int result = 0;
    for (unsigned n : sizes) {
        const std::string generated = GenerateConversionDrawing(n, unusedCurves);
        if (generated.empty()) {
            std::fprintf(stderr, "cannot write the drawing\n");
            return 1;
        }
        const std::string name = "bench" + std::to_string(n);
        const fs::path drawing = dir / "dxf" / (name + ".dxf");
        fs::copy_file(generated, drawing, fs::copy_options::overwrite_existing);
        fs::remove(generated);
        Figures read;
        read.entities = n;
        read.megabytes = double(fs::file_size(drawing)) / 1048576.0;
        if (!ReadSeconds(drawing.string(), read.readSeconds, read.readCpuSeconds)) {
            std::fprintf(stderr, "cannot read the drawing\n");
            return 1;
        }
        auto command = [&](const Build& b) {
            setenv("QUORIN_REGISTRY", (b.dir / "registry").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (b.dir / "run").c_str(), 1);
            b.program.UseMechanisms(InheritedMechanisms());
            return std::vector<std::string>{
                b.bin + "/Mox5",  drawing.string(), "/Profile=" + (b.dir / "profile.ini").string(),
                "/Context=Bench", "/Convert=1",     "/Logfile=" + (b.dir / (name + ".log")).string()};
        };
        for (Build& b : builds) {
            b.figures.push_back(read);
            // A build's first batch start in its registry shows the drawing
            // in its view (every curve sampled and drawn) and stores the
            // layout of batch starts, in which the view is closed: the runs
            // measured are those of a machine where the program ran before.
            if (b.figures.size() == 1)
                RunMeasured(command(b), (b.dir / (name + ".out")).string());
        }
        // The builds take turns run by run, so that each meets the same
        // moments of a shared machine.
        for (long r = 0; r < runs; ++r)
            for (Build& b : builds) {
                Figures& f = b.figures.back();
                const Run run = RunMeasured(command(b), (b.dir / (name + ".out")).string());
                if (run.status != 0) {
                    std::fprintf(stderr, "%s/Mox5 ended with status %d on %u entities\n", b.bin.c_str(), run.status, n);
                    PrintTail(b.dir / (name + ".out"), 5);
                    PrintTail(b.dir / (name + ".log"), 5);
                }
                if (r == 0) {
                    f.run = run;
                    continue;
                }
                if (run.status != 0)
                    f.run.status = run.status;
                f.run.seconds = std::fmin(f.run.seconds, run.seconds);
                f.run.cpuSeconds = std::fmin(f.run.cpuSeconds, run.cpuSeconds);
                f.run.peakMegabytes = std::fmax(f.run.peakMegabytes, run.peakMegabytes);
            }
        for (const Build& b : builds) {
            const Figures& f = b.figures.back();
            const fs::path mpr = b.dir / "mpr" / (name + ".mpr");
            std::error_code ec;
            const double mprMegabytes = double(fs::file_size(mpr, ec)) / 1048576.0;
            std::printf("%9u %8.1f %7.3f/%7.3f %8.2f/%8.2f %7.1f/%7.1f %9.1f %8.2f %8.1f%s%s\n", n, f.megabytes,
                        f.readSeconds, f.readCpuSeconds, f.run.seconds, f.run.cpuSeconds, f.run.seconds / f.readSeconds,
                        f.run.cpuSeconds / f.readCpuSeconds, f.run.peakMegabytes,
                        f.run.peakMegabytes * 1024.0 / double(n), ec ? 0.0 : mprMegabytes,
                        builds.size() > 1 ? ("  " + b.program.Label()).c_str() : "",
                        f.run.status == 0 ? "" : "  (Mox5 ended with a status other than 0: its output and log above)");
            result |= f.run.status != 0;
        }
        for (std::size_t i = 1; i < builds.size(); ++i) {
            const bool same =
                ReadAll(builds[0].dir / "mpr" / (name + ".mpr")) == ReadAll(builds[i].dir / "mpr" / (name + ".mpr"));
            std::printf("  %s against %s: MPR file %s\n", builds[i].program.Label().c_str(),
                        builds[0].program.Label().c_str(), same ? "identical" : "DIFFERS");
            result |= !same;
        }
        std::fflush(stdout);
        if (keep) {
            for (const Build& b : builds) {
                std::printf("  ");
                for (const auto& a : command(b))
                    std::printf("%s ", a.c_str());
                std::printf("\n");
            }
        } else {
            fs::remove(drawing);
            for (const Build& b : builds) {
                std::error_code ec;
                fs::remove(b.dir / "mpr" / (name + ".mpr"), ec);
            }
        }
    }
    for (const Build& build : builds)
        for (std::size_t i = 1; i < build.figures.size(); ++i) {
            const Figures& a = build.figures[i - 1];
            const Figures& b = build.figures[i];
            const double doublings = std::log2(double(b.entities) / double(a.entities));
            if (doublings <= 0)
                continue;
            std::printf("%u -> %u entities: process CPU time %.2f x per doubling (wall %.2f x), peak memory %.2f x "
                        "per doubling%s%s\n",
                        a.entities, b.entities, std::pow(b.run.cpuSeconds / a.run.cpuSeconds, 1.0 / doublings),
                        std::pow(b.run.seconds / a.run.seconds, 1.0 / doublings),
                        std::pow(b.run.peakMegabytes / a.run.peakMegabytes, 1.0 / doublings),
                        builds.size() > 1 ? "  " : "", builds.size() > 1 ? build.program.Label().c_str() : "");
        }
    if (keep) {
        std::printf("kept %s (QUORIN_REGISTRY=<build dir>/registry XDG_RUNTIME_DIR=<build dir>/run)\n", dir.c_str());
    } else {
        fs::remove_all(dir);
    }
    return result;
}
