#include "platform/system/SingleInstance.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using mox::sys::InstanceLock;

TEST(SingleInstance, LockPathFollowsRuntimeDirectory)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
    EXPECT_EQ(mox::sys::instanceLockPath("Mox5"), dir.str() + "/Mox5.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(mox::sys::instanceLockPath("Mox5"), "/tmp/Mox5-" + std::to_string(getuid()) + ".lock");
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    EXPECT_EQ(mox::sys::instanceSocketPath("/run/x/Mox5.lock"), "/run/x/Mox5.sock");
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

    const pid_t child = fork();
    if (child == 0) {
        InstanceLock other;
        const bool seen = mox::sys::isInstanceRunning(path);
        const auto result = other.acquire(path);
        _exit(seen && result == InstanceLock::Result::heldByOther ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    lock.release();
    EXPECT_FALSE(mox::sys::isInstanceRunning(path));
}

TEST(SingleInstance, RaiseRequestReachesTheListener)
{
    mox::testing::ScopedTempDir dir("mox-instance");
    const std::string socketPath = dir.str() + "/Mox5.sock";
    EXPECT_FALSE(mox::sys::requestRaise(socketPath)); // nobody listens

    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(server, 1), 0);
    EXPECT_TRUE(mox::sys::requestRaise(socketPath));
    const int peer = accept(server, nullptr, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(read(peer, buffer, sizeof(buffer) - 1), 6);
    EXPECT_STREQ(buffer, "raise\n");
    close(peer);
    close(server);
}
