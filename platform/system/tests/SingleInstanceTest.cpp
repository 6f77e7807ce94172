#include "platform/system/SingleInstance.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

using mox::sys::InstanceLock;
using mox::sys::InstanceState;
using mox::sys::LockFault;
using mox::sys::RaiseListener;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;

// Sets or unsets environment variables for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs body in a child process and gives its exit status (the body's result).
template <class Body>
int inChild(Body body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int openDescriptors()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace

TEST(SingleInstance, LockLivesInTheRuntimeFolderElseInAPrivateFolderOfTheHome)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    mox::testing::ScopedTempDir runRoot("mox-run-user"); // no run folder of the user in it
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.str());
        EXPECT_EQ(mox::sys::instanceLockPaths("Mox5", runRoot.str()),
                  std::vector<std::string>{dir.str() + "/Mox5.lock"});
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv home("HOME", dir.str());
    const std::vector<std::string> locks = mox::sys::instanceLockPaths("Mox5", runRoot.str());
    ASSERT_EQ(locks, std::vector<std::string>{dir.str() + "/.local/state/quorin/Mox5.lock"});
    const std::string lock = locks.front();
    EXPECT_EQ(mox::sys::instanceSocketPath("/run/x/Mox5.lock"), "/run/x/Mox5.sock");

    // The folder is made on the first start, private to the user.
    InstanceLock first;
    ASSERT_EQ(first.acquire(lock), InstanceLock::Result::acquired) << first.error();
    struct stat st {};
    ASSERT_EQ(lstat((dir.str() + "/.local/state/quorin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(mox::sys::isInstanceRunning(lock));
}

// The user's run folder (<root>/<uid>, made by the system for the user's
// sessions): a start whose XDG_RUNTIME_DIR names it and a start without
// XDG_RUNTIME_DIR take the same locks, there and in the home, so that either
// one finds the other running, whichever came first. A runtime folder of a
// start's own keeps it apart.
TEST(SingleInstance, StartsWithAndWithoutTheRunFolderMeet)
{
    mox::testing::ScopedTempDir homeDir("mox-instance-home");
    mox::testing::ScopedTempDir runRoot("mox-run-user");
    mox::testing::ScopedTempDir own("mox-instance-own");
    const std::string run = runRoot.str() + "/" + std::to_string(geteuid());
    ScopedEnv home("HOME", homeDir.str());
    const std::string homeLock = homeDir.str() + "/.local/state/quorin/Mox5.lock";
    auto locksWith = [&](std::optional<std::string> runtime) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        return mox::sys::instanceLockPaths("Mox5", runRoot.str());
    };
    // Without the user's run folder, a start without XDG_RUNTIME_DIR takes the home's lock alone.
    EXPECT_EQ(locksWith(std::nullopt), std::vector<std::string>{homeLock});
    InstanceLock cron;
    ASSERT_EQ(cron.acquire(locksWith(std::nullopt)), InstanceLock::Result::acquired) << cron.error();

    ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
    const std::vector<std::string> both{run + "/Mox5.lock", homeLock};
    EXPECT_EQ(locksWith(std::nullopt), both);
    EXPECT_EQ(locksWith(run), both);
    EXPECT_EQ(locksWith(run + "/"), both); // the same folder under another name
    EXPECT_EQ(locksWith(own.str()), std::vector<std::string>{own.str() + "/Mox5.lock"});

    // The session's start finds the cron run in the home; it holds nothing after.
    InstanceLock session;
    EXPECT_EQ(session.acquire(locksWith(run)), InstanceLock::Result::heldByOther);
    EXPECT_EQ(session.contested(), homeLock);
    EXPECT_FALSE(session.held());
    EXPECT_FALSE(mox::sys::isInstanceRunning(run + "/Mox5.lock"));
    cron.release();

    // The other way round: a cron run finds the session in the run folder,
    // where the session listens.
    ASSERT_EQ(session.acquire(locksWith(run)), InstanceLock::Result::acquired) << session.error();
    EXPECT_TRUE(mox::sys::isInstanceRunning(run + "/Mox5.lock"));
    EXPECT_TRUE(mox::sys::isInstanceRunning(homeLock));
    EXPECT_EQ(cron.acquire(locksWith(std::nullopt)), InstanceLock::Result::heldByOther);
    EXPECT_EQ(cron.contested(), run + "/Mox5.lock");
    // A start with a folder of its own does not.
    InstanceLock apart;
    EXPECT_EQ(apart.acquire(locksWith(own.str())), InstanceLock::Result::acquired) << apart.error();
}

// A container with an arbitrary user id: no HOME, no password entry, no
// runtime folder. The lock has no place, and says so; nothing goes to /tmp.
TEST(SingleInstance, WithoutRuntimeAndHomeFolderTheLockFailsWithItsReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a step as a user id without a password entry";
    const int status = inChild([] {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("HOME");
        if (setgid(54321) != 0 || setuid(54321) != 0)
            return 10;
        const std::string path = mox::sys::instanceLockPath("Mox5");
        if (!path.empty())
            return 11;
        InstanceLock lock;
        if (lock.acquire(path) != InstanceLock::Result::failed || lock.error().find("home folder") == std::string::npos
            || lock.fault().kind != LockFault::Kind::noPlace)
            return 12;
        std::string error;
        if (mox::sys::instanceState(path, getuid(), &error) != InstanceState::unknown || error.empty())
            return 13;
        return fs::exists("/tmp/Mox5-54321.lock") ? 14 : 0;
    });
    EXPECT_EQ(status, 0);
}

// A second process sees the lock held, cannot take it, and sees it free once
// the holder lets go; testing never takes the lock.
TEST(SingleInstance, SecondProcessSeesTheHolder)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    const std::string path = dir.str() + "/Mox5.lock";
    EXPECT_FALSE(mox::sys::isInstanceRunning(path)); // no file yet

    InstanceLock lock;
    ASSERT_EQ(lock.acquire(path), InstanceLock::Result::acquired);
    EXPECT_TRUE(mox::sys::isInstanceRunning(path));
    EXPECT_TRUE(lock.held()); // our own test did not drop the lock

    EXPECT_EQ(inChild([&] {
                  InstanceLock other;
                  const bool seen = mox::sys::isInstanceRunning(path);
                  return seen && other.acquire(path) == InstanceLock::Result::heldByOther ? 0 : 1;
              }),
              0);
    lock.release();
    EXPECT_FALSE(mox::sys::isInstanceRunning(path));
}

// What another user can do in the lock's place: a planted link, a folder of
// theirs or one they may write. Each is an error with its reason, never
// "another instance runs", and nothing is created where a link points.
TEST(SingleInstance, APlantedLinkOrAForeignFolderIsAnErrorNotARunningInstance)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    mox::testing::ScopedTempDir elsewhere("mox-victim");
    const std::string path = dir.str() + "/Mox5.lock";
    const fs::path pointed = elsewhere.path() / "created-through-link";
    fs::create_symlink(pointed, path);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(path), InstanceLock::Result::failed);
    EXPECT_NE(lock.error().find("symbolic link"), std::string::npos) << lock.error();
    EXPECT_EQ(lock.fault().kind, LockFault::Kind::link);
    EXPECT_EQ(lock.fault().path, path);
    EXPECT_FALSE(fs::exists(pointed));
    std::string error;
    EXPECT_EQ(mox::sys::instanceState(path, geteuid(), &error), InstanceState::unknown);
    EXPECT_FALSE(mox::sys::isInstanceRunning(path));
    fs::remove(path);

    // A folder that others may write.
    ASSERT_EQ(chmod(dir.str().c_str(), 0777), 0);
    EXPECT_EQ(lock.acquire(path), InstanceLock::Result::failed);
    EXPECT_NE(lock.error().find("mode 0777"), std::string::npos) << lock.error();
    EXPECT_EQ(lock.fault().kind, LockFault::Kind::openToOthers);
    EXPECT_EQ(lock.fault().path, dir.str());
    ASSERT_EQ(chmod(dir.str().c_str(), 0700), 0);

    // A link in the folder's place.
    const std::string linked = dir.str() + "/linked";
    fs::create_symlink(elsewhere.path(), linked);
    EXPECT_EQ(lock.acquire(linked + "/Mox5.lock"), InstanceLock::Result::failed);
    EXPECT_NE(lock.error().find("symbolic link"), std::string::npos) << lock.error();
    EXPECT_EQ(lock.fault().kind, LockFault::Kind::link);
    EXPECT_EQ(lock.fault().path, linked);

    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to make (chown)";
    ASSERT_EQ(chown(dir.str().c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(lock.acquire(path), InstanceLock::Result::failed);
    EXPECT_NE(lock.error().find("belongs to user 65534"), std::string::npos) << lock.error();
    EXPECT_EQ(lock.fault().kind, LockFault::Kind::otherOwner);
    EXPECT_EQ(lock.fault().owner, kOtherUser);
    EXPECT_EQ(mox::sys::instanceState(path, geteuid(), &error), InstanceState::unknown);
    EXPECT_EQ(mox::sys::instanceState(path, kOtherUser, &error), InstanceState::notRunning);
}

TEST(SingleInstance, RaiseRequestReachesTheListenerOfTheSameUserOnly)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    const std::string socketPath = dir.str() + "/Mox5.sock";
    EXPECT_FALSE(mox::sys::requestRaise(socketPath)); // nobody listens

    RaiseListener listener;
    ASSERT_TRUE(listener.listen(socketPath)) << listener.error();
    EXPECT_EQ(listener.acceptPending(), RaiseListener::Accepted::none);
    // The listener's instance takes requests in its own time; the start
    // waits for that.
    std::atomic<bool> taken{false};
    std::thread instance([&] {
        for (int i = 0; i < 1000 && !taken; ++i) {
            taken = listener.acceptPending() == RaiseListener::Accepted::raise;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_TRUE(mox::sys::requestRaise(socketPath));
    instance.join();
    EXPECT_TRUE(taken);
    listener.close();
    EXPECT_FALSE(fs::exists(socketPath));

    if (geteuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root";
    // Another user listens at the socket: it learns nothing of the start.
    ASSERT_EQ(chmod(dir.str().c_str(), 0777), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t squatter = fork();
    if (squatter == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(10);
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socketPath.c_str());
        if (bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(server, 1) != 0)
            _exit(11);
        (void)!write(pipeFds[1], "l", 1);
        const int peer = accept(server, nullptr, nullptr);
        char buffer[16] = {};
        const ssize_t got = read(peer, buffer, sizeof buffer);
        _exit(got == 0 ? 0 : 12); // 0: the caller hung up without a word
    }
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    EXPECT_FALSE(mox::sys::requestRaise(socketPath));
    int status = 0;
    ASSERT_EQ(waitpid(squatter, &status, 0), squatter);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's listener was sent something";
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A flood of connections, each sending more than a socket buffer, neither
// grows the listener's descriptors nor stops it; after an error (no
// descriptor left) it serves again once descriptors are free.
TEST(SingleInstance, RaiseListenerClosesEveryConnectionAndOutlivesErrors)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    const std::string socketPath = dir.str() + "/Mox5.sock";
    const int status = inChild([&] {
        RaiseListener listener;
        if (!listener.listen(socketPath))
            return 10;
        const int before = openDescriptors();
        const std::string payload(1 << 20, 'x');
        for (int i = 0; i < 1200; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strcpy(addr.sun_path, socketPath.c_str());
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
                return 11;
            (void)!send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
            close(fd);
            if (i % 10 == 9 && listener.acceptPending() != RaiseListener::Accepted::raise)
                return 12;
        }
        if (openDescriptors() > before)
            return 13;
        // Out of descriptors: accepting fails and says so ...
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        const rlimit tight{rlim_t(openDescriptors() + 8), limit.rlim_max};
        setrlimit(RLIMIT_NOFILE, &tight);
        std::vector<int> filler;
        for (int fd = dup(0); fd >= 0; fd = dup(0))
            filler.push_back(fd);
        close(filler.back()); // one left, for the caller's end
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socketPath.c_str());
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
            return 14;
        if (listener.acceptPending() != RaiseListener::Accepted::failed || listener.error().empty())
            return 15;
        close(fd);
        filler.pop_back();
        for (int f : filler)
            close(f);
        setrlimit(RLIMIT_NOFILE, &limit);
        // ... and afterwards the listener still takes requests.
        if (listener.acceptPending() != RaiseListener::Accepted::raise)
            return 16;
        // (Asked without waiting: this thread is the listener's too.)
        if (mox::sys::askToRaise(socketPath, 0) != mox::sys::RaiseAnswer::notAnswering
            || listener.acceptPending() != RaiseListener::Accepted::raise)
            return 17;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// A listener that takes no connections (its instance stopped or hung) is
// told apart, within the wait, and once its queue is full at once: no start
// ever blocks on it. The instance's process id is read from its lock file.
TEST(SingleInstance, AListenerThatTakesNothingIsNotAnsweringAndNobodyBlocks)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    const std::string lockPath = dir.str() + "/Mox5.lock";
    InstanceLock lock;
    ASSERT_EQ(lock.acquire(lockPath), InstanceLock::Result::acquired) << lock.error();
    EXPECT_EQ(mox::sys::instanceProcessId(lockPath), getpid());

    const std::string socketPath = mox::sys::instanceSocketPath(lockPath);
    RaiseListener listener;
    ASSERT_TRUE(listener.listen(socketPath)) << listener.error();
    // More requests than any queue of connections holds.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(mox::sys::askToRaise(socketPath, 20), mox::sys::RaiseAnswer::notAnswering) << "request " << i;
    EXPECT_EQ(listener.acceptPending(), RaiseListener::Accepted::raise);
    listener.close();
    EXPECT_EQ(mox::sys::askToRaise(socketPath, 20), mox::sys::RaiseAnswer::noListener);
}
