// Mox5 as a process on a machine that another local user shares: links and
// files planted in shared folders, a lock or hive of another user, a drawing
// name that would lead out of the MPR folder, descriptors of a launched
// program. The other user is made by the test as root (files given to uid
// 65534, steps run as a uid without a password entry); without root those
// parts are skipped with a note.
#include "app/program/tests/SampleRunFixture.h"
#include "platform/automation/Creation.h"
#include "platform/registry/Registry.h"
#include "platform/system/SingleInstance.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/testing/SharedFolderTrace.h"
#include "platform/testing/XServer.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using mox::testing::readFile;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;
constexpr uid_t kOtherUser = 65534;

using mox::testing::EndsWithTheTest;

class SharedMachine : public mox::testing::SampleRunFixture {
protected:
    SharedMachine() : SampleRunFixture("mox5-shared") {}

    // Converts the drawing in the context "Test"; standard output and error land in output_.
    int convert(const std::string& drawing, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {kBin + "/Mox5", drawing, "/Profile=" + profile_, "/Context=Test",
                                         "/Convert=1"};
        args.insert(args.end(), more.begin(), more.end());
        const int status = mox::testing::runProgram(args, (out_ / "output.txt").string());
        output_ = readFile(out_ / "output.txt");
        return status;
    }
    mox::testing::ScopedTempDir out_{"mox5-shared-out"};
    mox::testing::ScopedTempDir victim_{"mox5-victim"};
    std::string output_;
};

} // namespace

// Links that another user planted where the run writes (the MPR file, the log
// file) are never written through: the MPR file takes the link's place, the
// log file is refused with its reason on standard error, and the run goes on.
TEST_F(SharedMachine, PlantedLinksAtTheMprAndTheLogAreNeverWrittenThrough)
{
    const fs::path rc = victim_ / ".bashrc";
    std::ofstream(rc) << "export PATH\n";
    fs::create_symlink(rc, mpr("Werkstueck.mpr"));
    const fs::path log = dir_ / "Mox5.log";
    fs::create_symlink(victim_ / "made-through-link", log);

    const int status = convert(kSample, {"/Logfile=" + log.string()});
    EXPECT_TRUE(status == 0 || status == 2) << status << output_;
    EXPECT_EQ(readFile(rc), "export PATH\n");
    EXPECT_FALSE(fs::exists(victim_ / "made-through-link"));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(mpr("Werkstueck.mpr"))));
    EXPECT_EQ(readFile(mpr("Werkstueck.mpr")).rfind("[H\r\n", 0), 0u);
    EXPECT_NE(output_.find("Logfile [" + log.string()
                           + "] kann nicht geöffnet werden. (der Name ist ein symbolischer Verweis)"),
              std::string::npos)
        << output_;
}

// A log file that cannot be used: the reason on standard error, the MPR
// file written all the same.
TEST_F(SharedMachine, AnUnusableLogfileIsToldAndTheRunGoesOn)
{
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {{"", "kein Dateiname angegeben"},
                               {dir_.str(), "an dieser Stelle steht ein Ordner"},
                               {(dir_ / "fehlt" / "x.log").string(), "Datei oder Ordner nicht vorhanden"},
                               {(dir_ / std::string(300, 'n')).string(), "File name too long"}};
    if (geteuid() == 0) {
        const fs::path foreign = victim_ / "foreign.log";
        std::ofstream(foreign) << "another user's\n";
        ASSERT_EQ(chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
        cases.push_back({foreign.string(), "die Datei gehört einem anderen Benutzer"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::remove(mpr("Werkstueck.mpr"));
        const int status = convert(kSample, {"/Logfile=" + c.path});
        EXPECT_TRUE(status == 0 || status == 2) << status << output_;
        EXPECT_NE(output_.find("Logfile [" + c.path + "] kann nicht geöffnet werden. (" + c.reason + ")"),
                  std::string::npos)
            << output_;
        EXPECT_TRUE(fs::exists(mpr("Werkstueck.mpr")));
    }
    if (geteuid() == 0)
        EXPECT_EQ(readFile(victim_ / "foreign.log"), "another user's\n");
    // A usable one is the user's alone.
    const fs::path good = dir_ / "gut.log";
    EXPECT_EQ(convert(kSample, {"/Logfile=" + good.string()}), 0) << output_;
    struct stat st {};
    ASSERT_EQ(stat(good.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (geteuid() != 0)
        GTEST_SKIP() << "a log file of another user needs root to make (chown)";
}

// A run killed while writing left its temporary file; the next write of the
// same MPR file removes it.
TEST_F(SharedMachine, TheNextWriteRemovesTheLeftoverOfAKilledRun)
{
    const fs::path leftover = mpr(".Werkstueck.mpr.k1LLed");
    std::ofstream(leftover) << "[H\r\nhalf";
    const fs::path otherDrawing = mpr(".Tisch.mpr.k1LLed");
    std::ofstream(otherDrawing) << "[H\r\nhalf";
    EXPECT_EQ(convert(kSample), 0) << output_;
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(otherDrawing)) << "another target's file waits for its own next write";
    EXPECT_TRUE(fs::exists(mpr("Werkstueck.mpr")));
}

// With long names cut into folders of eight characters, a drawing named
// "..EVILNAME.dxf" would write one folder above the MPR folder. It is refused.
TEST_F(SharedMachine, CuttingNamesNeverLeadsOutOfTheMprFolder)
{
    // An MPR folder whose own names are short enough to stay uncut.
    mox::testing::ScopedTempDir parent("n");
    const fs::path mprDir = parent / "mpr";
    fs::create_directory(mprDir);
    setContext("Mpr", mprDir.string());
    setContext("NM8", "1");
    const fs::path drawing = dir_ / "dxf" / "..EVILNAME.dxf";
    fs::copy_file(kSample, drawing);
    EXPECT_EQ(convert(drawing.string()), 3) << output_;
    EXPECT_EQ(std::distance(fs::directory_iterator(parent.path()), fs::directory_iterator()), 1) << "only mpr";
    EXPECT_TRUE(fs::is_empty(mprDir));

    // An ordinary long name is still cut into folders below the MPR folder.
    const fs::path longName = dir_ / "dxf" / "SCHRANKTUER_LINKS.dxf";
    fs::copy_file(kSample, longName);
    EXPECT_EQ(convert(longName.string()), 0) << output_;
    EXPECT_TRUE(fs::exists(mprDir / "S" / "CHRANKTU" / "ER_LINKS.mpr"));
}

// The program that a context launches on the written MPR file inherits no
// descriptor of Mox5 (the log file, the lock, the MPR folder's files).
TEST_F(SharedMachine, ALaunchedProgramInheritsNoDescriptor)
{
    const fs::path listing = out_ / "fds.txt";
    ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, "mprFileType\\shell\\open\\command", "",
                                       "/bin/sh -c \"exec ls -l /proc/self/fd > " + listing.string() + "\" %1"));
    setContext("CXL", "1");
    const fs::path log = dir_ / "Mox5.log";
    EXPECT_EQ(convert(kSample, {"/Logfile=" + log.string()}), 0) << output_;
    std::string fds;
    for (int i = 0; i < 200 && fds.find(" 2 -> ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        fds = readFile(listing);
    }
    ASSERT_NE(fds.find(" 2 -> "), std::string::npos) << "the program did not run: " << output_;
    EXPECT_EQ(fds.find(dir_.str()), std::string::npos) << fds;
    EXPECT_EQ(fds.find(registry_.str()), std::string::npos) << fds;
}

// The program that a context launches gets the environment Mox5 was started
// with and nothing more: started without a display, Mox5 picks the offscreen
// platform for itself without putting it into the environment, and no
// setting of the C library's is added.
TEST_F(SharedMachine, ALaunchedProgramGetsTheEnvironmentMox5Got)
{
    ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, "mprFileType\\shell\\open\\command", "",
                                       "/bin/cp /proc/self/environ \"%1.env\""));
    setContext("CXL", "1");
    const std::vector<std::string> unset = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::string> args = {"/usr/bin/env"};
    for (const std::string& name : unset)
        args.insert(args.end(), {"-u", name});
    args.insert(args.end(), {kBin + "/Mox5", kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"});
    EXPECT_EQ(mox::testing::runProgram(args, (out_ / "output.txt").string()), 0) << readFile(out_ / "output.txt");
    std::multiset<std::string> given;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(unset.begin(), unset.end(),
                         [&](const std::string& name) { return entry.rfind(name + "=", 0) == 0; }))
            given.insert(entry);
    }
    const fs::path copy = mpr("Werkstueck.mpr").string() + ".env";
    std::string text;
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (fs::exists(copy))
            text = readFile(copy);
    }
    ASSERT_FALSE(text.empty()) << "the program did not run";
    std::multiset<std::string> launched;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        launched.insert(text.substr(at, end - at));
    }
    EXPECT_EQ(launched, given);
}

// A classes hive that another user owns (planted to have their library
// loaded) is never read: the run fails and says why.
TEST_F(SharedMachine, AHiveOfAnotherUserIsRefusedWithItsReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a hive of another user needs root to make (chown)";
    const fs::path hive = registry_.path() / "HKEY_CLASSES_ROOT.reg";
    ASSERT_EQ(chown(hive.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(convert(kSample), 3) << output_;
    EXPECT_NE(output_.find("belongs to user 65534"), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}

// A container with an arbitrary user id: no HOME, no password entry, no XDG
// or registry setting. Nothing is read from or made in a shared folder,
// whatever another user has put there: the registry names no folder, and the
// stranger's files in the shared folders stay as they were.
TEST_F(SharedMachine, WithoutAHomeNothingFallsBackToASharedFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a step as a user id without a password entry";
    const uid_t stranger = 54321;
    mox::testing::ScopedTempDir runtime("mox5-runtime");
    ASSERT_EQ(chown(runtime.str().c_str(), stranger, stranger), 0);
    // The runtime folder given to the stranger is the one place their runs may
    // use. Without XDG_RUNTIME_DIR the toolkit makes its own private runtime
    // folder, /tmp/runtime-<user name> (no name here), while the application
    // object is made, before a line of the program's own runs; it refuses one
    // that is not the user's. It must be the stranger's, closed to others and
    // empty: nothing of the program's lands there.
    const fs::path toolkitRuntime = "/tmp/runtime-";
    auto trace = [&] {
        auto t = mox::testing::sharedFolderTrace(stranger);
        t.erase(runtime.str());
        t.erase(toolkitRuntime.string());
        return t;
    };
    const auto before = trace();
    ASSERT_EQ(chmod(out_.str().c_str(), 0777), 0);
    const std::string output = (out_ / "stranger.txt").string();
    auto run = [&](std::vector<std::string> env) {
        std::vector<std::string> args = {"/usr/bin/setpriv",   "--reuid=54321",
                                         "--regid=54321",      "--clear-groups",
                                         "/usr/bin/env",       "-i",
                                         "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"};
        args.insert(args.end(), env.begin(), env.end());
        args.insert(args.end(), {kBin + "/Mox5", kSample, "/Convert=1"});
        const int status = mox::testing::runProgram(args, output);
        output_ = readFile(output);
        return status;
    };
    // No place for the single-instance lock: an error with its reason.
    EXPECT_EQ(run({}), 3) << output_;
    EXPECT_NE(output_.find("Mox5: Die Sperre gegen einen zweiten Start kann nicht genommen werden: sie hat keinen Ort"),
              std::string::npos)
        << output_;
    // With a runtime folder: the registry has no place, and says so.
    EXPECT_EQ(run({"XDG_RUNTIME_DIR=" + runtime.str()}), 3) << output_;
    EXPECT_NE(output_.find("no registry folder"), std::string::npos) << output_;
    EXPECT_EQ(trace(), before);
    struct stat st {};
    if (::lstat(toolkitRuntime.c_str(), &st) == 0 && st.st_uid == stranger) {
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        std::error_code ec;
        EXPECT_TRUE(fs::is_empty(toolkitRuntime, ec)) << ec.message();
    }
}

// Another user's lock file, or a link planted in the lock's place, is an
// error with its reason (status 3), never "another instance is running".
TEST_F(SharedMachine, AnUnfitLockIsAnErrorNotASecondInstance)
{
    const fs::path lock = dir_ / "Mox5.lock";
    fs::create_symlink(victim_ / "made-through-link", lock);
    EXPECT_EQ(convert(kSample), 3) << output_;
    EXPECT_NE(output_.find("Mox5: Die Sperre gegen einen zweiten Start kann nicht genommen werden: [" + lock.string()
                           + "] ist ein symbolischer Verweis"),
              std::string::npos)
        << output_;
    EXPECT_EQ(output_.find("another instance"), std::string::npos) << output_;
    EXPECT_EQ(output_.find("läuft bereits"), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(victim_ / "made-through-link"));
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
    fs::remove(lock);
    if (geteuid() != 0)
        GTEST_SKIP() << "a lock file of another user needs root to make (chown)";
    std::ofstream(lock.string()) << "";
    ASSERT_EQ(chown(lock.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(convert(kSample), 3) << output_;
    EXPECT_NE(output_.find("[" + lock.string() + "] gehört dem Benutzer 65534, nicht dem Benutzer 0"),
              std::string::npos)
        << output_;
}

// The running program's raise socket under a flood of connections that each
// send far more than a request: the program reads nothing, closes each one
// itself, holds no descriptor for any of them, and still answers. Needs
// a display (Xvfb), as only a program with a window listens.
TEST_F(SharedMachine, TheRaiseSocketOutlivesAFloodOfConnections)
{
    if (!fs::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is missing (scripts/setup.sh installs it)";
    // The server picks a display number that no other server holds.
    const mox::testing::XServer server = mox::testing::startXServer("/usr/bin/Xvfb", {"-nolisten", "tcp"});
    ASSERT_GT(server.pid, 0) << "Xvfb did not start";
    EndsWithTheTest serverEnds{server.pid};
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const fs::path said = dir_ / "program.out";
    const pid_t program = mox::testing::startProgram({kBin + "/Mox5"}, said.string());
    ASSERT_GT(program, 0);
    EndsWithTheTest programEnds{program};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string socketPath = (dir_ / "Mox5.sock").string();
    // A window's start on a loaded machine (the test suite runs on every
    // CPU) can take well over ten seconds; the wait only bounds a start that
    // never comes, or a program that ended.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 2400 && !fs::exists(socketPath) && ended == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ended = waitpid(program, &status, WNOHANG);
    }
    if (ended == program)
        programEnds.pid = -1;
    ASSERT_TRUE(fs::exists(socketPath)) << "the program did not start listening"
                                        << (ended == program ? ", it ended with status " + std::to_string(status) : "")
                                        << ": " << readFile(said);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const fs::path fds = "/proc/" + std::to_string(program) + "/fd";
    auto count = [&] { return std::distance(fs::directory_iterator(fds), fs::directory_iterator()); };
    const auto before = count();
    const std::string payload(256 * 1024, 'x');
    // This side keeps its ends open, so that only the program can end each
    // connection; at most 300 at once, well below a descriptor limit. A
    // program on a busy machine takes its connections slowly: the flood goes
    // on for a time, not a count of tries.
    std::vector<int> clients;
    const auto floodEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (clients.size() < 300 && std::chrono::steady_clock::now() < floodEnd) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socketPath.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            (void)!send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
            clients.push_back(fd);
        } else {
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the backlog is full
        }
    }
    EXPECT_GT(clients.size(), 100u);
    // Each connection reads as ended from the program's side: end of file, or
    // a reset for the bytes it never read.
    std::size_t closed = 0;
    for (const int fd : clients) {
        bool ended = false;
        for (int wait = 0; wait < 200 && !ended; ++wait) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
        }
        closed += ended ? 1 : 0;
        close(fd);
    }
    EXPECT_EQ(closed, clients.size()) << "connections left open by the program";
    // A connection kept open would hold a descriptor each: hundreds. The
    // margin is for what a starting program still opens meanwhile.
    EXPECT_LT(count(), before + 10) << "descriptors grew";
    EXPECT_TRUE(mox::sys::requestRaise(socketPath)) << "the program stopped listening";
    // A second start raises the first and ends.
    EXPECT_EQ(mox::testing::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=xcb", kBin + "/Mox5"}), 0);

    unsetenv("DISPLAY");
}

// A folder that another user may change anywhere on the way to the MPR
// folder, the log file or the registry lets them rename the closed folders
// below it away whole and put their own in their place; a link of theirs on
// the way lets them point it elsewhere. Each is a warning that names it and
// who may change it (status 2), at every level up to the root, the path taken
// as written. The test's own folders in the sticky, root-owned /tmp tell
// nothing. Another user is the group "users" (100) and the user 65534.
TEST_F(SharedMachine, EveryFolderAndLinkOnTheWayToTheRunsFilesIsTold)
{
    const std::string clean = (out_ / "clean.log").string();
    EXPECT_EQ(convert(kSample, {"/Logfile=" + clean}), 0) << output_;
    EXPECT_EQ(output_.find("Benutzer"), std::string::npos) << output_;
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of a group and a link of another user need root to make (chown)";
    const gid_t group = 100;
    if (!getgrgid(group))
        GTEST_SKIP() << "no group 100 in the user database";

    enum Target { kMpr, kLog, kRegistry };
    enum Change { kGroupWrites, kNeighboursLink, kNeighboursLinkInTmp };
    const char* const targetNames[] = {"MPR folder", "log file", "registry"};
    const char* const changeNames[] = {"group may write", "neighbour's link", "neighbour's link in /tmp"};
    mox::testing::ScopedTempDir way("mox5-way");
    int row = 0;
    for (const Target target : {kMpr, kLog, kRegistry})
        for (const Change change : {kGroupWrites, kNeighboursLink, kNeighboursLinkInTmp})
            for (const int level : {1, 2, 3}) {
                // The link in /tmp stands where the great-grandparent is.
                if (change == kNeighboursLinkInTmp && level != 3)
                    continue;
                SCOPED_TRACE(std::string(targetNames[target]) + ", " + changeNames[change] + ", level "
                             + std::to_string(level));
                const fs::path base = way / ("r" + std::to_string(++row));
                const fs::path g3 = base / "g3", g2 = g3 / "g2", g1 = g2 / "g1";
                const fs::path named = g1 / (target == kMpr ? "mpr" : target == kLog ? "Mox5.log" : "registry");
                fs::create_directories(g1);
                if (target == kMpr)
                    fs::create_directory(named);
                if (target == kRegistry) {
                    fs::create_directory(named);
                    for (const auto& hive : fs::directory_iterator(registry_.path()))
                        if (hive.is_regular_file())
                            fs::copy_file(hive.path(), named / hive.path().filename());
                }
                const fs::path at = level == 1 ? g1 : level == 2 ? g2 : g3;
                fs::path path = named; // as the run is given it
                fs::path told = at; // the place the warning names
                std::string reason = "die Mitglieder der Gruppe 100 dürfen schreiben";
                fs::path tmpLink;
                if (change == kGroupWrites) {
                    ASSERT_EQ(chown(at.c_str(), 0, group), 0);
                    ASSERT_EQ(chmod(at.c_str(), 02775), 0);
                } else if (change == kNeighboursLink) {
                    // Another folder of the owner's, which the neighbour's link names.
                    const fs::path real = base / ("other-" + at.filename().string());
                    fs::rename(at, real);
                    fs::create_directory_symlink(real, at);
                    ASSERT_EQ(lchown(at.c_str(), kOtherUser, kOtherUser), 0);
                    reason = "gehört dem Benutzer 65534";
                } else {
                    tmpLink = "/tmp/mox5-neighbour-" + std::to_string(getpid()) + "-" + std::to_string(row);
                    fs::create_directory_symlink(g3, tmpLink);
                    ASSERT_EQ(lchown(tmpLink.c_str(), kOtherUser, kOtherUser), 0);
                    path = tmpLink / fs::relative(named, g3);
                    told = tmpLink;
                    reason = "gehört dem Benutzer 65534";
                }
                std::string warning;
                int status = -1;
                if (target == kMpr) {
                    setContext("Mpr", path.string());
                    status = convert(kSample);
                    setContext("Mpr", (dir_ / "mpr").string());
                    warning = change == kGroupWrites
                                  ? "In den Ordner [" + told.string() + "] über dem Ordner [" + path.string()
                                        + "] der MPR-Datei darf ein anderer Benutzer schreiben (" + reason
                                        + "); er könnte den Ordner samt der Datei austauschen\n"
                                  : "Der Verweis [" + told.string() + "] auf dem Weg zum Ordner [" + path.string()
                                        + "] der MPR-Datei gehört einem anderen Benutzer (65534); er könnte den "
                                          "Ordner samt der Datei austauschen\n";
                    EXPECT_EQ(readFile(path / "Werkstueck.mpr").rfind("[H\r\n", 0), 0u);
                } else if (target == kLog) {
                    status = convert(kSample, {"/Logfile=" + path.string()});
                    warning = "Logfile [" + path.string() + "]: ein anderer Benutzer könnte es austauschen (["
                              + told.string() + "] " + reason
                              + "); was darin steht, muss nicht von diesem Lauf stammen\n";
                    EXPECT_NE(readFile(path).find(warning.substr(0, warning.size() - 1)), std::string::npos);
                } else {
                    setenv("QUORIN_REGISTRY", path.c_str(), 1);
                    status = convert(kSample);
                    setenv("QUORIN_REGISTRY", registry_.str().c_str(), 1);
                    warning = "Registry [" + path.string() + "]: ein anderer Benutzer könnte sie austauschen (["
                              + told.string() + "] " + reason + "); sie nennt die Module, die das Programm lädt\n";
                }
                EXPECT_EQ(status, 2) << output_;
                EXPECT_NE(output_.find("Mox5: " + warning), std::string::npos) << warning << "\n---- output:\n"
                                                                               << output_;
                if (!tmpLink.empty())
                    fs::remove(tmpLink);
            }
}
