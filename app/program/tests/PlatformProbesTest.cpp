// Where the display probe looks for the X server that DISPLAY names, as the
// connection library reads the name.
#include "app/program/PlatformProbes.h"
#include "platform/testing/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sys/wait.h>

namespace {

using mox::app::displayAddress;

TEST(PlatformProbes, ReadsTheDisplayNameAsTheConnectionLibraryDoes)
{
    struct Row {
        const char* display;
        bool known;
        bool local;
        const char* host;
        int number;
    } rows[] = {
        {":0", true, true, "", 0},
        {":12.1", true, true, "", 12},
        {"unix:3", true, true, "", 3},
        {"unix/:4", true, true, "", 4},
        {"localhost:10.0", true, false, "localhost", 10},
        {"tcp/192.168.1.5:2", true, false, "192.168.1.5", 2},
        {"inet6/[::1]:1", true, false, "::1", 1},
        {"[::1]:7", true, false, "::1", 7},
        {"host::0", false}, // a DECnet name
        {"/tmp/launch-x/org.x:0", false}, // a socket path
        {"", false},
        {":", false},
        {":x", false},
        {":1.x", false},
        {"local/:0", false}, // a protocol the probe does not know
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        const auto address = displayAddress(row.display);
        ASSERT_EQ(address.has_value(), row.known);
        if (!address)
            continue;
        EXPECT_EQ(address->local, row.local);
        EXPECT_EQ(address->host, row.host);
        EXPECT_EQ(address->number, row.number);
    }
}

// The connections this process holds to the X server's local socket: the
// sockets among its descriptors (the test opens no others meanwhile).
int SocketsHeld()
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(e.path(), ec);
        n += !ec && target.string().rfind("socket:", 0) == 0;
    }
    return n;
}

// An X server without other clients (Xvfb as a script starts it) starts over
// when its last client leaves and refuses what connects meanwhile: the probe
// that reached it holds its connection until the toolkit has its own, so
// that the server keeps a client from the probe on.
TEST(PlatformProbes, AReachedDisplayKeepsTheProbesConnectionUntilReleased)
{
    if (!std::filesystem::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is missing (scripts/setup.sh installs it)";
    const mox::testing::XServer server = mox::testing::startXServer("/usr/bin/Xvfb", {"-nolisten", "tcp"});
    ASSERT_GT(server.pid, 0) << "Xvfb did not start";
    mox::testing::EndsWithTheTest serverEnds{server.pid};
    const int before = SocketsHeld();
    ASSERT_TRUE(mox::app::DisplayReachable(server.display));
    EXPECT_EQ(SocketsHeld(), before + 1);
    // A second probe holds one connection still, not two.
    ASSERT_TRUE(mox::app::DisplayReachable(server.display));
    EXPECT_EQ(SocketsHeld(), before + 1);
    mox::app::ReleaseDisplayProbe();
    EXPECT_EQ(SocketsHeld(), before);
    // A display that does not answer leaves nothing held.
    EXPECT_FALSE(mox::app::DisplayReachable(":59000"));
    EXPECT_EQ(SocketsHeld(), before);
}

} // namespace
