// Mox5 as a process where its start or its run cannot go on as asked: a
// platform setting left over from a desktop session, a running instance that
// is stopped, a run that stalls. Each start ends by itself within seconds,
// with its status, one German line on standard error, and the former MPR
// file or the run's whole new one.
#include "app/program/tests/SampleRunFixture.h"
#include "platform/system/SingleInstance.h"
#include "platform/testing/ReadFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using mox::testing::kBin;
using mox::testing::kSample;
using mox::testing::readFile;

namespace {

const std::string kOldMpr = "[H\r\nVERSION=\"4.0 Alpha\"\r\n<100 \\WerkStck\\\r\nLA=\"600\"\r\n!\r\n";

struct Ended {
    int status = -1; // exit status; 128 + signal; -1: still running after the bound (then killed)
    std::string output;
};

// Starts Mox5 with the environment changed as given (a value of nullopt
// removes the variable); output to outFile.
pid_t startMox5(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& change,
                const std::string& outFile)
{
    std::vector<std::string> argv{kBin + "/Mox5"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!change.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : change)
        if (value)
            env.push_back(name + "=" + *value);
    std::vector<char*> a, e;
    for (auto& s : argv)
        a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env)
        e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Ended waitEnded(pid_t pid, const std::string& outFile, int seconds)
{
    Ended ended;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int raw = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended.status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ended.output = readFile(outFile);
    return ended;
}

// Two processes that keep one CPU busy for as long as they live, and the
// runs that this test starts in the meantime given only that CPU: the run
// shares it with them as on a loaded machine.
class BusyNeighbours {
public:
    BusyNeighbours()
    {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        if (sched_getaffinity(0, sizeof mine, &mine) != 0)
            return;
        saved_ = mine;
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &mine))
            ++cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        for (int i = 0; i < 2; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                sched_setaffinity(0, sizeof one, &one);
                for (;;)
                    asm volatile("");
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
        // Children spawned from this thread inherit the one CPU.
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~BusyNeighbours()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof saved_, &saved_);
        for (const pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BusyNeighbours(const BusyNeighbours&) = delete;
    BusyNeighbours& operator=(const BusyNeighbours&) = delete;
    bool Busy() const { return pinned_ && pids_.size() == 2; }

private:
    cpu_set_t saved_{};
    bool pinned_ = false;
    std::vector<pid_t> pids_;
};

class StartAndStall : public mox::testing::SampleRunFixture {
protected:
    StartAndStall() : SampleRunFixture("mox5-startstall") {}

    void SetUp() override
    {
        SampleRunFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The program of a run that nothing disturbs.
        const Ended whole = run({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, {});
        ASSERT_EQ(whole.status, 0) << whole.output;
        wholeMpr_ = readFile(mpr("Werkstueck.mpr"));
        ASSERT_NE(wholeMpr_.find("<100"), std::string::npos);
    }

    void putFormerMpr() { std::ofstream(mpr("Werkstueck.mpr"), std::ios::binary | std::ios::trunc) << kOldMpr; }

    Ended run(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& change,
              int seconds = mox::testing::kHangSeconds * 2)
    {
        const std::string out = (dir_ / "output.txt").string();
        const pid_t pid = startMox5(args, change, out);
        if (pid < 0)
            return {};
        return waitEnded(pid, out, seconds);
    }

    std::string wholeMpr_;
};

// A desktop session's platform setting that cannot start here (a display
// that does not answer, a Wayland compositor that is not there, a platform
// list) never aborts a run: the unattended run converts as without a display;
// a start with a window ends with status 3 and a German line.
TEST_F(StartAndStall, PlatformSettingsOfAnEndedDesktopSession)
{
    const std::string noDisplay = ":7391"; // no X server answers there
    const std::optional<std::string> unset;
    const char* aborts = "bricht auf diesem Rechner schon beim Start ab";
    struct Row {
        const char* what;
        std::map<std::string, std::optional<std::string>> env;
        const char* windowLine; // in the window start's line
        int windowStatus = 3;
    } rows[] = {
        {"an unreachable display named for xcb",
         {{"DISPLAY", noDisplay}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", unset}},
         "kann nicht starten"},
        {"an empty display named for xcb",
         {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", unset}},
         "DISPLAY nennt keine Anzeige"},
        {"a list of platforms, none reachable",
         {{"DISPLAY", noDisplay}, {"QT_QPA_PLATFORM", "wayland;xcb"}, {"WAYLAND_DISPLAY", "wayland-9"}},
         "kann nicht starten"},
        {"Wayland without a compositor",
         {{"DISPLAY", unset}, {"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-9"}},
         "kann nicht starten"},
        {"an unreachable display beside a Wayland name",
         {{"DISPLAY", noDisplay}, {"QT_QPA_PLATFORM", unset}, {"WAYLAND_DISPLAY", "wayland-9"}},
         "ist nicht erreichbar"},
        {"a platform that does not exist",
         {{"DISPLAY", unset}, {"QT_QPA_PLATFORM", "nosuchplatform"}, {"WAYLAND_DISPLAY", unset}},
         "nicht installiert"},
        // Platforms the toolkit aborts on where the machine lacks their device.
        {"EGL without a graphics device", {{"DISPLAY", unset}, {"QT_QPA_PLATFORM", "eglfs"}}, aborts},
        {"a frame buffer that is not there", {{"DISPLAY", unset}, {"QT_QPA_PLATFORM", "linuxfb"}}, aborts},
        {"minimal EGL without a device", {{"DISPLAY", unset}, {"QT_QPA_PLATFORM", "minimalegl"}}, aborts},
        // The next named platform starts: without a window, the start says so.
        {"EGL, then offscreen", {{"DISPLAY", unset}, {"QT_QPA_PLATFORM", "eglfs;offscreen"}}, "Keine Anzeige", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        putFormerMpr();
        const Ended unattended = run({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, row.env);
        EXPECT_EQ(unattended.status, 0) << unattended.output;
        EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), wholeMpr_);
        EXPECT_EQ(unattended.output.find("qt.qpa"), std::string::npos) << unattended.output;

        putFormerMpr();
        const Ended window = run({kSample, "/Profile=" + profile_, "/Context=Test"}, row.env);
        EXPECT_EQ(window.status, row.windowStatus) << window.output;
        EXPECT_EQ(window.output.rfind("Mox5: ", 0), 0u) << window.output;
        EXPECT_NE(window.output.find(row.windowLine), std::string::npos) << window.output;
        EXPECT_EQ(window.output.find("could not"), std::string::npos) << window.output;
        EXPECT_EQ(std::count(window.output.begin(), window.output.end(), '\n'), 1) << window.output;
        EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), kOldMpr);
    }
}

// A display that accepts a connection and never replies (a port whose
// forwarder's far end is gone, an X server that is stopped) counts as none:
// the unattended run converts without it within seconds, a start with a
// window says that the display cannot be reached.
TEST_F(StartAndStall, ADisplayThatNeverAnswersCountsAsNone)
{
    std::vector<std::pair<std::string, std::string>> displays; // what, DISPLAY
    // A TCP port of a display number that accepts and never replies.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int number = 100 + getpid() % 800;
    for (;; ++number) {
        ASSERT_LT(number, 2000) << "no free port for a display";
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(std::uint16_t(6000 + number));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            break;
    }
    ASSERT_EQ(listen(listener, 16), 0);
    displays.push_back({"a port that accepts and never replies", "127.0.0.1:" + std::to_string(number)});

    // An X server that stops once it listens.
    pid_t server = -1;
    if (fs::exists("/usr/bin/Xvfb")) {
        int x = 300 + getpid() % 500;
        while (fs::exists("/tmp/.X" + std::to_string(x) + "-lock"))
            ++x;
        server = mox::testing::startProgram(
            {"/usr/bin/Xvfb", ":" + std::to_string(x), "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(x);
        for (int i = 0; i < 1000 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (server > 0 && fs::exists(socket) && kill(server, SIGSTOP) == 0)
            displays.push_back({"a stopped X server", ":" + std::to_string(x)});
    }
    for (const auto& [what, display] : displays) {
        SCOPED_TRACE(what);
        const std::map<std::string, std::optional<std::string>> env{
            {"DISPLAY", display}, {"QT_QPA_PLATFORM", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        putFormerMpr();
        const Ended unattended = run({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, env);
        EXPECT_EQ(unattended.status, 0) << unattended.output;
        EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), wholeMpr_);

        putFormerMpr();
        const Ended window = run({kSample, "/Profile=" + profile_, "/Context=Test"}, env);
        EXPECT_EQ(window.status, 3) << window.output;
        EXPECT_NE(window.output.find("Mox5: Die Anzeige [" + display + "] ist nicht erreichbar"), std::string::npos)
            << window.output;
        EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), kOldMpr);
    }
    close(listener);
    if (server > 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    }
    if (displays.size() < 2)
        GTEST_SKIP() << "no stopped X server tried: Xvfb is missing (scripts/setup.sh installs it)";
}

#if !defined(__SANITIZE_ADDRESS__)
// A run that stops making progress (it waits on something that never comes)
// is ended with the reason, status 3, within 15 s also when two busy
// processes share its CPU; one where a thread meets a shortage of memory
// that no code catches ends with the shortage, status 4. Before its MPR file
// is in place the former file stays; after it the whole new one, and the
// line says which.
TEST_F(StartAndStall, AStalledRunOrAnUncaughtShortageEndsWithTheReasonAndAWholeFile)
{
    const char* before = "eine MPR-Datei, die noch nicht fertig war, wird nicht geschrieben";
    const char* after = "die MPR-Datei dieses Laufs war schon vollständig geschrieben und bleibt";
    struct Row {
        const char* trouble;
        int status;
        const char* reason;
        const char* line;
        bool written;
    } rows[] = {
        {"stall-before", 3, "Mox5: Der Lauf kommt seit 5 s nicht weiter", before, false},
        {"stall-after", 3, "Mox5: Der Lauf kommt seit 5 s nicht weiter", after, true},
        {"shortage-before", 4, "Mox5: Nicht genug Speicher", before, false},
        {"shortage-after", 4, "Mox5: Nicht genug Speicher", after, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trouble);
        putFormerMpr();
        const BusyNeighbours neighbours;
        ASSERT_TRUE(neighbours.Busy());
        const Ended ended = run({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"},
                                {{"LD_PRELOAD", MOX_TEST_BIN_DIR "/mox_trouble_at_mpr.so"},
                                 {"MOX_TROUBLE_AT_MPR", std::string(row.trouble)}},
                                15);
        EXPECT_EQ(ended.status, row.status) << ended.output;
        EXPECT_NE(ended.output.find(row.reason), std::string::npos) << ended.output;
        EXPECT_NE(ended.output.find(row.line), std::string::npos) << ended.output;
        EXPECT_EQ(ended.output.find("terminate called"), std::string::npos) << ended.output;
        EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), row.written ? wholeMpr_ : kOldMpr);
    }
}

// A disk that is slow to answer is no stall: a run whose every fsync, or
// the rename of its MPR file, takes far longer than the stall watch's five
// seconds ends as without the delay, status 0 and its whole new file, and
// leaves no temporary file behind.
TEST_F(StartAndStall, ARunThatWaitsOnASlowDiskEndsWellWithItsWholeFile)
{
    const struct {
        const char* trouble;
        const char* seconds;
    } rows[] = {{"slow-fsync", "12"}, {"slow-rename", "25"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trouble);
        putFormerMpr();
        const Ended ended = run({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"},
                                {{"LD_PRELOAD", MOX_TEST_BIN_DIR "/mox_trouble_at_mpr.so"},
                                 {"MOX_TROUBLE_AT_MPR", std::string(row.trouble)},
                                 {"MOX_TROUBLE_SLOW_SECONDS", std::string(row.seconds)}},
                                300);
        EXPECT_EQ(ended.status, 0) << ended.output;
        EXPECT_EQ(ended.output.find("Mox5:"), std::string::npos) << ended.output;
        EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), wholeMpr_);
        for (const auto& entry : fs::directory_iterator(fs::path(mpr("Werkstueck.mpr")).parent_path()))
            EXPECT_EQ(entry.path().filename().string().rfind('.', 0), std::string::npos) << entry.path();
    }
}

// One instance stopped: every later start ends within seconds with status 3
// and a German line that names the stopped instance; none waits on it, also
// once its queue of connections is full.
TEST_F(StartAndStall, AStoppedInstanceStopsNoLaterStart)
{
    // An instance that holds the lock and listens, then stops (it would
    // stall at its MPR file; stopped, it does not even get there).
    const std::string first = (dir_ / "first.txt").string();
    const pid_t stopped = startMox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"},
                                    {{"LD_PRELOAD", MOX_TEST_BIN_DIR "/mox_trouble_at_mpr.so"},
                                     {"MOX_TROUBLE_AT_MPR", std::string("stall-before")}},
                                    first);
    ASSERT_GT(stopped, 0);
    mox::testing::EndsWithTheTest ends{stopped};
    const std::string lock = dir_.str() + "/Mox5.lock";
    const std::string socket = mox::sys::instanceSocketPath(lock);
    for (int i = 0; i < 1000 && !(mox::sys::isInstanceRunning(lock) && fs::exists(socket)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(mox::sys::isInstanceRunning(lock));
    ASSERT_TRUE(fs::exists(socket));
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);

    putFormerMpr();
    constexpr int kStarts = 40;
    std::vector<pid_t> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(startMox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, {},
                                   (dir_ / ("start" + std::to_string(i) + ".txt")).string()));
    const std::string pidText = "(Prozess " + std::to_string(stopped) + ")";
    for (int i = 0; i < kStarts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        ASSERT_GT(starts[i], 0);
        const Ended e = waitEnded(starts[i], (dir_ / ("start" + std::to_string(i) + ".txt")).string(), 60);
        EXPECT_EQ(e.status, 3) << e.output;
        EXPECT_NE(e.output.find("antwortet nicht"), std::string::npos) << e.output;
        EXPECT_NE(e.output.find(pidText), std::string::npos) << e.output;
    }
    EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), kOldMpr);

    // Let go, the stopped instance stalls at its MPR file and ends by itself;
    // then a start converts again.
    ASSERT_EQ(kill(stopped, SIGCONT), 0);
    const Ended firstEnded = waitEnded(stopped, first, 60);
    ends.pid = -1;
    EXPECT_EQ(firstEnded.status, 3) << firstEnded.output;
    const Ended again = run({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, {});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), wholeMpr_);
}
#endif

} // namespace

// A start from the desktop session (XDG_RUNTIME_DIR names the user's run
// folder) and one from cron (no XDG_RUNTIME_DIR) find the same lock, either
// one running first: the later start is refused while the first runs (here
// stopped, it does not answer). A start with a runtime folder of its own
// stays apart. The user's run folder /run/user/<uid> is made on a file
// system of the test's own (a mount name space), so that nothing else on the
// machine sees it.
TEST_F(StartAndStall, StartsWithAndWithoutARuntimeFolderTakeOneLock)
{
    if (geteuid() != 0 || mox::testing::runProgram({"/usr/bin/unshare", "--mount", "/bin/true"}) != 0)
        GTEST_SKIP() << "needs root and a mount name space of its own (unshare) for a run folder /run/user/<uid>";
    // The first start runs until it would put its MPR file in place and is
    // stopped there; the second start's status and output are noted.
    const char* script = R"sh(
set -u
mount --make-rprivate / && mount -t tmpfs -o mode=0755 none /run/user || exit 90
mkdir -m 700 "/run/user/$(id -u)" || exit 91
start() { if [ -n "$1" ]; then export XDG_RUNTIME_DIR="$1"; else unset XDG_RUNTIME_DIR; fi; }
(start "$FIRST_XDG"; exec env LD_PRELOAD="$TROUBLE" MOX_TROUBLE_AT_MPR=stall-before "$@" >"$OUT/first.txt" 2>&1) &
first=$!
echo $first >"$OUT/first.pid"
i=0
while [ ! -S "$FIRST_SOCKET" ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done
kill -STOP $first
(start "$SECOND_XDG"; exec "$@" >"$OUT/second.txt" 2>&1)
echo $? >"$OUT/second.status"
kill -KILL $first
wait $first
exit 0
)sh";
    const std::string runFolder = "/run/user/" + std::to_string(geteuid());
    const std::string own = dir_.str();
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
    struct Row {
        const char* what;
        std::string firstXdg, secondXdg; // "" unset
        std::string firstSocket;
        bool refused;
    } rows[] = {
        {"the session first, then cron", runFolder, "", runFolder + "/Mox5.sock", true},
        {"cron first, then the session", "", runFolder, runFolder + "/Mox5.sock", true},
        {"a runtime folder of its own first, then cron", own, "", own + "/Mox5.sock", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        putFormerMpr();
        fs::remove(dir_ / "second.status");
        const std::vector<std::string> args = {"/usr/bin/env",
                                               "HOME=" + home.string(),
                                               "FIRST_XDG=" + row.firstXdg,
                                               "SECOND_XDG=" + row.secondXdg,
                                               "FIRST_SOCKET=" + row.firstSocket,
                                               "OUT=" + own,
                                               "TROUBLE=" MOX_TEST_BIN_DIR "/mox_trouble_at_mpr.so",
                                               "/usr/bin/unshare",
                                               "--mount",
                                               "/bin/sh",
                                               "-c",
                                               script,
                                               "sh",
                                               kBin + "/Mox5",
                                               kSample,
                                               "/Profile=" + profile_,
                                               "/Context=Test",
                                               "/Convert=1"};
        ASSERT_EQ(mox::testing::runProgram(args, (dir_ / "script.txt").string()), 0) << readFile(dir_ / "script.txt");
        const std::string second = readFile(dir_ / "second.txt");
        const std::string firstPid = readFile(dir_ / "first.pid");
        const int status = std::stoi(readFile(dir_ / "second.status"));
        if (row.refused) {
            EXPECT_EQ(status, 3) << second;
            EXPECT_NE(second.find("antwortet nicht"), std::string::npos) << second;
            EXPECT_NE(second.find("(Prozess " + firstPid.substr(0, firstPid.find('\n')) + ")"), std::string::npos)
                << second;
            EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), kOldMpr);
        } else {
            EXPECT_EQ(status, 0) << second;
            EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), wholeMpr_);
        }
    }
}
