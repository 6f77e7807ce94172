/*
 * Checks who counts as an administrator, first on invented user and group numbers, then on the
 * running process, whose group list is compared with the kernel's own and put through the same
 * decision.
 */
#include "platform/system/Administrator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(Administrator, RootOrMemberOfAnAdministratorGroup)
{
    const gid_t sudo = 27;
    const gid_t wheel = 10;
    std::vector<gid_t> many;
    // Groups 1000 to 3999 include neither 27 nor 10, so this list alone must be refused.
    for (gid_t g = 1000; g < 4000; ++g)
        many.push_back(g);
    std::vector<gid_t> manyWithSudoLast = many;
    manyWithSudoLast.push_back(sudo);

    EXPECT_TRUE(mox::sys::isAdministrator(0, {}, {}));
    EXPECT_TRUE(mox::sys::isAdministrator(1000, {100, wheel}, {sudo, wheel}));
    // A user in thousands of groups is recognised by the last of them.
    EXPECT_TRUE(mox::sys::isAdministrator(1000, manyWithSudoLast, {sudo, wheel}));
    EXPECT_FALSE(mox::sys::isAdministrator(1000, many, {sudo, wheel}));
    // With no administrator groups given, membership in 27 counts for nothing.
    EXPECT_FALSE(mox::sys::isAdministrator(1000, {sudo}, {}));
}

TEST(Administrator, ProcessGroupsAreAllOfTheKernelsList)
{
    std::ifstream status("/proc/self/status");
    std::set<gid_t> expected;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Groups:", 0) != 0)
            continue;
        std::istringstream in(line.substr(7));
        for (gid_t g; in >> g;)
            expected.insert(g);
    }
    // The kernel's line lists supplementary groups, which need not include the effective one.
    // Comparing as sets ignores order and duplicates.
    expected.insert(getegid());
    const std::vector<gid_t> groups = mox::sys::processGroups();
    EXPECT_EQ(std::set<gid_t>(groups.begin(), groups.end()), expected);
    EXPECT_EQ(mox::sys::isAdministrator(),
              mox::sys::isAdministrator(geteuid(), groups, mox::sys::administratorGroups()));
}

} // namespace
