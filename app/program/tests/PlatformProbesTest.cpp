// Where the display probe looks for the X server that DISPLAY names, as the
// connection library reads the name.
#include "app/program/PlatformProbes.h"

#include <gtest/gtest.h>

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

} // namespace
