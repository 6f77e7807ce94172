// The sample conversion as a process with one allocation failed, the K-th
// of the process, for K across the whole run after the program's static
// initialisation (the fault injector of the tests, preloaded). Whichever
// allocation fails, the run ends either whole (status 0 and the very MPR
// file of a run without a failure) or with the shortage on standard error,
// status 4 and the former MPR file byte for byte (or the whole new one, when
// memory ran short only after it was written); never with a different
// program, another status or a hang. A crash is
// allowed only where the failed allocation was the toolkit's own (its
// widgets, fonts and text layout do not survive one), and only with the
// former file or the whole new one on disk.
#include "app/program/tests/SampleRunFixture.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using mox::testing::kBin;
using mox::testing::kSample;
using mox::testing::readFile;

namespace {

const std::string kInjector = std::string(MOX_TEST_BIN_DIR) + "/mox_fail_alloc.so";
const std::string kOldMpr = "[H\r\nVERSION=\"4.0 Alpha\"\r\n<100 \\WerkStck\\\r\nLA=\"600\"\r\n!\r\n";
// How many runs the sweep makes: spread evenly over the allocations of a
// whole run after the program's static initialisation, two at a time, they
// take about a minute on two CPUs.
constexpr std::uint64_t kRuns = 500;
// The sweep over the start alone: finer, about as many runs.
constexpr std::uint64_t kStartRuns = 400;

// What the injector leaves in its report file (see FailAlloc.cpp).
struct Report {
    std::uint64_t counted = 0;
    std::uint64_t failed = 0;
    std::uint64_t atMain = 0;
    std::string asker;
};

Report readReport(const fs::path& file)
{
    const std::string bytes = readFile(file);
    Report r;
    if (bytes.size() < 64)
        return r;
    std::memcpy(&r.counted, bytes.data(), 8);
    std::memcpy(&r.failed, bytes.data() + 8, 8);
    std::memcpy(&r.atMain, bytes.data() + 16, 8);
    r.asker = std::string(bytes.c_str() + 64);
    return r;
}

// Libraries of the toolkit and of what it draws text with, and the tree
// control, whose drawing runs inside the toolkit's event handling (an
// exception cannot pass through it: the process ends); and the C library,
// named by the injector where it allocates for itself (its name-service
// databases assert when that fails).
bool isToolkit(const std::string& file)
{
    const std::string name = fs::path(file).filename().string();
    if (name == "Arbor60.so" || name.rfind("libc.so", 0) == 0)
        return true;
    for (const char* lib : {"libQt6", "libfreetype", "libfontconfig", "libharfbuzz", "libicu", "libglib", "libpcre2",
                            "libpng", "libz.", "libexpat", "libgraphite", "libb2", "libdouble-conversion", "libmd4c"})
        if (name.rfind(lib, 0) == 0)
            return true;
    return false;
}

// The CPU time a process used so far, in clock ticks (-1: unknown).
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    // After the name: state (3rd field) ... utime (14th), stime (15th).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atol(field.c_str());
        if (i == 15)
            stime = std::atol(field.c_str());
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

struct Outcome {
    int status = -1; // exit status, 128 + signal, -1: killed after the bound
    std::string output; // standard error and output
    std::string mpr;
    Report report;
};

class FailedAllocation : public mox::testing::SampleRunFixture {
public:
    FailedAllocation() : SampleRunFixture("mox5-failalloc") {}

    // One place to run in: its own context (MPR folder), lock folder and report file.
    struct Lane {
        std::string context;
        fs::path dir;
        int cpu; // the one CPU its runs take, -1: any
    };

    void SetUp() override
    {
        SampleRunFixture::SetUp();
        if (::testing::Test::IsSkipped() || HasFatalFailure())
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        std::vector<int> cpus;
        if (::sched_getaffinity(0, sizeof set, &set) == 0)
            for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
                if (CPU_ISSET(cpu, &set))
                    cpus.push_back(cpu);
        if (cpus.empty())
            cpus.push_back(-1);
        for (std::size_t i = 0; i < cpus.size(); ++i) {
            Lane lane{i == 0 ? "Test" : "Test" + std::to_string(i),
                      i == 0 ? dir_.path() : dir_ / ("lane" + std::to_string(i)), cpus[i]};
            fs::create_directories(lane.dir / "run");
            fs::permissions(lane.dir / "run", fs::perms::owner_all);
            if (i > 0)
                ASSERT_EQ(mox::testing::runProgram(
                              {kBin + "/mox-sample", "context", lane.context, lane.dir.string(), profile_}),
                          0);
            lanes_.push_back(lane);
        }
    }

    // The sample conversion (or that of another drawing) in the lane with the
    // K-th allocation failed (0: none).
    Outcome run(const Lane& lane, std::uint64_t k, const std::string& drawing = kSample)
    {
        const fs::path target = lane.dir / "mpr" / "Werkstueck.mpr";
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << kOldMpr;
        const fs::path report = lane.dir / "alloc.report";
        std::ofstream(report, std::ios::binary | std::ios::trunc) << std::string(4096, '\0');
        const fs::path output = lane.dir / "output.txt";

        // No wrapper program: the injector would count and fail its allocations too.
        std::vector<std::string> argv = {kBin + "/Mox5", drawing, "/Profile=" + profile_, "/Context=" + lane.context,
                                         "/Convert=1"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view v(*e);
            if (!v.starts_with("XDG_RUNTIME_DIR=") && !v.starts_with("LD_PRELOAD=") && !v.starts_with("MOX_FAIL_ALLOC"))
                env.emplace_back(v);
        }
        env.push_back("XDG_RUNTIME_DIR=" + (lane.dir / "run").string());
        env.push_back("LD_PRELOAD=" + kInjector);
        env.push_back("MOX_FAIL_ALLOC=" + std::to_string(k));
        env.push_back("MOX_FAIL_ALLOC_REPORT=" + report.string());

        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The process runs on the lane's CPU (it takes the calling thread's
        // set), so that the pool adds no thread and a run fails where the
        // run before it counted.
        cpu_set_t before;
        const bool pinned = lane.cpu >= 0 && ::sched_getaffinity(0, sizeof before, &before) == 0;
        if (pinned) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(lane.cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
        }
        pid_t pid = -1;
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid = -1;
        if (pinned)
            ::sched_setaffinity(0, sizeof before, &before);
        posix_spawn_file_actions_destroy(&actions);
        Outcome o;
        if (pid < 0)
            return o;
        mox::testing::EndsWithTheTest process{pid};
        int raw = 0;
        // The time bound: a run still busy at it (a loaded machine gives it
        // little of its CPU) is given more time, up to the outer bound; one
        // that uses no CPU any more waits for ever.
        const auto start = std::chrono::steady_clock::now();
        auto end = start + std::chrono::seconds(mox::testing::kHangSeconds);
        const auto outer = start + std::chrono::seconds(6 * mox::testing::kHangSeconds);
        long cpuAtBound = -1;
        for (;;) {
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                process.pid = -1;
                o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) {
                const long cpu = cpuTicks(pid);
                if (now >= outer || cpu < 0 || cpu == cpuAtBound)
                    break;
                cpuAtBound = cpu;
                end = now + std::chrono::seconds(2);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (process.pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            process.pid = -1;
        }
        o.output = readFile(output);
        o.mpr = readFile(target);
        o.report = readReport(report);
        return o;
    }

    std::vector<Lane> lanes_;
};

// How a sweep ended.
struct Sweep {
    std::map<int, int> statuses;
    int crashes = 0;
    int timeBound = 0;
    int failed = 0;
    std::string summary;
};

// Fails every stride-th allocation from first up to last, each in a run of
// its own, and judges every run: whole, short of memory with the former or
// the whole file, or a crash whose failed allocation was the toolkit's (or
// the C library's own) with the former or the whole file on disk.
Sweep sweepRuns(FailedAllocation& test, const std::vector<FailedAllocation::Lane>& lanes, const std::string& wholeMpr,
                std::uint64_t first, std::uint64_t last, std::uint64_t stride)
{
    std::mutex lock;
    std::uint64_t next = first;
    Sweep sweep;
    auto work = [&](const FailedAllocation::Lane& lane) {
        for (;;) {
            std::uint64_t k = 0;
            {
                std::lock_guard<std::mutex> hold(lock);
                if (next > last)
                    return;
                k = next;
                next += stride;
            }
            const Outcome o = test.run(lane, k);
            std::lock_guard<std::mutex> hold(lock);
            ++sweep.statuses[o.status];
            SCOPED_TRACE("allocation " + std::to_string(k) + " (failed: " + std::to_string(o.report.failed)
                         + ", asked by " + o.report.asker + ")");
            const bool whole = o.status == 0 && o.mpr == wholeMpr;
            // Short of memory: told, status 4, and the former file; or the
            // whole new one when the shortage came after it was written.
            const bool shortage = o.status == 4 && (o.mpr == kOldMpr || o.mpr == wholeMpr)
                                  && o.output.find("Speicher") != std::string::npos;
            // A failure inside the toolkit (a crash, a start that gives up)
            // or inside the C library's own allocations (an assertion): the
            // file on disk is the former one or the whole new one.
            const bool intact = o.mpr == kOldMpr || o.mpr == wholeMpr;
            const bool toolkitCrash =
                o.status != 0 && o.status != 4 && o.status != -1 && isToolkit(o.report.asker) && intact;
            // The dynamic loader cannot give a thread the thread-local data
            // of a loaded module: the C library ends the process at once
            // (status 127), before any code of ours can see it. The file on
            // disk must still be the former one or the whole new one.
            const bool loaderEnd = o.status == 127
                                   && o.output.find("cannot allocate memory for thread-local data") != std::string::npos
                                   && intact;
            // A run that reached the time bound is told apart from a crash:
            // no run may wait for ever.
            sweep.timeBound += o.status == -1 ? 1 : 0;
            sweep.crashes += toolkitCrash || loaderEnd ? 1 : 0;
            if (!whole && !shortage && !toolkitCrash && !loaderEnd && ++sweep.failed <= 20) {
                ADD_FAILURE() << "status " << o.status << ", " << o.mpr.size() << " bytes in the MPR file ("
                              << wholeMpr.size() << " whole, " << kOldMpr.size() << " former)\n"
                              << o.output;
            }
        }
    };
    std::vector<std::thread> threads;
    for (const FailedAllocation::Lane& lane : lanes)
        threads.emplace_back(work, std::cref(lane));
    for (std::thread& t : threads)
        t.join();

    std::ostringstream summary;
    summary << "allocations " << first << " to " << last << ", every " << stride << "th failed:";
    for (const auto& [status, n] : sweep.statuses)
        summary << " status " << status << ": " << n << ";";
    summary << " crashes inside the toolkit, the C library or the loader: " << sweep.crashes
            << "; runs that reached the time bound: " << sweep.timeBound;
    sweep.summary = summary.str();
    return sweep;
}

TEST_F(FailedAllocation, EveryRunEndsWholeOrWithItsShortageAndTheFormerFile)
{
    if (mox::testing::kSanitized || !fs::exists(kInjector))
        GTEST_SKIP() << "needs the fault injector, which a build with the sanitizers does not make";

    // The run without a failure: the program every whole run must write, and
    // how many allocations a run makes.
    const Outcome free = run(lanes_[0], 0);
    ASSERT_EQ(free.status, 0) << free.output;
    ASSERT_NE(free.mpr, kOldMpr);
    ASSERT_EQ(free.mpr.rfind("[H\r\n", 0), 0u) << free.mpr;
    const std::uint64_t total = free.report.counted;
    ASSERT_GT(total, 1000u) << "the injector counted no allocations: is it preloaded?";
    // A run fails in other places than the run before it: the pool's and
    // the toolkit's threads allocate alongside. The sweep stays short of the
    // last allocations, which a run may not reach.
    // The sweep starts with the program's main: the static initialisation
    // before it can only end the process (nothing is opened yet, nobody can
    // be told).
    const std::uint64_t first = free.report.atMain + 1;
    ASSERT_GT(first, 1u) << "the injector did not see the program's main begin";
    ASSERT_LT(first, total);
    const std::uint64_t stride = std::max<std::uint64_t>(1, (total - first) / kRuns);

    const Sweep sweep = sweepRuns(*this, lanes_, free.mpr, first, total - total / 50, stride);
    RecordProperty("summary", sweep.summary);
    std::cout << total << " allocations (" << free.report.atMain << " before main); " << sweep.summary << "\n";
    EXPECT_EQ(sweep.failed, 0) << sweep.summary;
    EXPECT_EQ(sweep.timeBound, 0) << sweep.summary;
    // The sweep reached the conversion: some runs ended short of memory.
    EXPECT_TRUE(sweep.statuses.count(4) && sweep.statuses.at(4) > 0) << sweep.summary;
}

// The start (the toolkit, its fonts, the window, the modules) at a finer
// stride: where the toolkit cannot survive a failed allocation, the run ends
// at once; none waits for ever on a lock that the failure left held.
TEST_F(FailedAllocation, NoStartWaitsForEverAfterAShortage)
{
    if (mox::testing::kSanitized || !fs::exists(kInjector))
        GTEST_SKIP() << "needs the fault injector, which a build with the sanitizers does not make";
    const Outcome free = run(lanes_[0], 0);
    ASSERT_EQ(free.status, 0) << free.output;
    // A run whose drawing does not exist stands up as the conversion does
    // and ends before converting: its allocations are the start's.
    const Outcome started = run(lanes_[0], 0, dir_.str() + "/missing.dxf");
    ASSERT_EQ(started.status, 3) << started.output;
    const std::uint64_t first = free.report.atMain + 1;
    const std::uint64_t last = started.report.counted;
    ASSERT_LT(first, last);
    const std::uint64_t stride = std::max<std::uint64_t>(1, (last - first) / kStartRuns);

    const Sweep sweep = sweepRuns(*this, lanes_, free.mpr, first, last, stride);
    RecordProperty("summary", sweep.summary);
    std::cout << sweep.summary << "\n";
    EXPECT_EQ(sweep.failed, 0) << sweep.summary;
    EXPECT_EQ(sweep.timeBound, 0) << sweep.summary;
}

} // namespace
