#include "platform/system/LargePages.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using mox::sys::LargeHeapTunables;

namespace {

TEST(LargePages, MappingIsAlignedZeroedAndWritable)
{
    for (const bool prefault : {false, true}) {
        const std::size_t bytes = 3 * mox::sys::kLargePage + 4096;
        auto* p = static_cast<unsigned char*>(mox::sys::MapLargePages(bytes, prefault));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % mox::sys::kLargePage, 0u);
        for (std::size_t i = 0; i < bytes; i += 4096) {
            EXPECT_EQ(p[i], 0u) << i;
            p[i] = 0x5A;
        }
        p[bytes - 1] = 1;
        mox::sys::UnmapLargePages(p, bytes);
    }
    EXPECT_EQ(mox::sys::MapLargePages(0), nullptr);
}

TEST(LargePages, HeapTunablesOnlyWhereTheyChangeSomething)
{
    struct Case {
        const char* current;
        const char* mode;
        const char* expected; // null: nothing to change
        const char* why;
    };
    const Case cases[] = {
        {nullptr, "always [madvise] never\n", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216",
         "unset, huge pages on advice"},
        {"", "always [madvise] never\n", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216",
         "empty counts as unset"},
        {"glibc.malloc.arena_max=2", "always [madvise] never\n",
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216", "other tunables are kept"},
        {"glibc.malloc.top_pad=0", "always [madvise] never\n", "glibc.malloc.top_pad=0:glibc.malloc.hugetlb=1",
         "the user's pad is kept"},
        {"glibc.malloc.hugetlb=0", "always [madvise] never\n", nullptr, "the user's own choice is kept"},
        {"glibc.malloc.hugetlb=1", "always [madvise] never\n", nullptr, "already restarted"},
        {nullptr, "[always] madvise never\n", nullptr, "the heap has huge pages anyway"},
        {nullptr, "always madvise [never]\n", nullptr, "no huge pages to be had"},
        {nullptr, "", nullptr, "mode unknown"},
    };
    for (const Case& c : cases) {
        const auto got = LargeHeapTunables(c.current, c.mode);
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.why;
            EXPECT_EQ(*got, c.expected) << c.why;
        } else {
            EXPECT_FALSE(got.has_value()) << c.why;
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// Runs the probe with the given GLIBC_TUNABLES (null: unset) and huge-page
// mode; the lines it noted.
std::vector<std::string> RunProbe(const mox::testing::ScopedTempDir& dir, const char* tunables, const char* mode)
{
    const std::string notes = (dir.path() / "notes").string();
    const std::string modeFile = (dir.path() / "mode").string();
    std::remove(notes.c_str());
    std::ofstream(modeFile) << mode;
    std::vector<std::string> argv = {LARGE_HEAP_PROBE, notes, modeFile, "a b", "/Convert=1"};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (tunables)
        env.push_back(std::string("GLIBC_TUNABLES=") + tunables);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
        return {"not started"};
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<std::string> lines;
    std::ifstream in(notes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.replace(line.find(std::to_string(pid)), std::to_string(pid).size(), "PID"));
    lines.push_back("exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    return lines;
}

TEST(LargePages, ProgramRestartsOnceInPlaceWithItsArguments)
{
    mox::testing::ScopedTempDir dir;
    const std::vector<std::string> restarted = {
        "start PID", "start PID", "run PID glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216 [a b] [/Convert=1]",
        "exit 0"};
    EXPECT_EQ(RunProbe(dir, nullptr, "always [madvise] never\n"), restarted);

    const std::vector<std::string> kept = {
        "start PID", "start PID",
        "run PID glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216 [a b] [/Convert=1]",
        "exit 0"};
    EXPECT_EQ(RunProbe(dir, "glibc.malloc.arena_max=2", "always [madvise] never\n"), kept);

    const std::vector<std::string> asIs = {"start PID", "run PID - [a b] [/Convert=1]", "exit 0"};
    EXPECT_EQ(RunProbe(dir, nullptr, "[always] madvise never\n"), asIs);
    const std::vector<std::string> userChoice = {"start PID", "run PID glibc.malloc.hugetlb=0 [a b] [/Convert=1]",
                                                 "exit 0"};
    EXPECT_EQ(RunProbe(dir, "glibc.malloc.hugetlb=0", "always [madvise] never\n"), userChoice);
}

#endif

} // namespace
