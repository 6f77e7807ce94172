#include "platform/threads/HeapPolicy.h"
#include "platform/threads/Mechanisms.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// The flags of the mapping that holds address p, as /proc/self/smaps lists them.
std::string FlagsOfMappingAt(const void* p)
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        if (std::istringstream head(line); line.find(':') > line.find(' ') && head >> std::hex >> from >> dash >> to
                                            && dash == '-') {
            inside = from <= a && a < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line + " ";
        }
    }
    return {};
}

// Blocks a test holds from a heap that grows in large steps, as the
// program's does; the heap's step is put back however the test ends.
class HeapBlocks {
public:
    static constexpr std::size_t kBlock = 16 * 1024;
    HeapBlocks() { mallopt(M_TOP_PAD, int(8u << 20)); }
    ~HeapBlocks() { mallopt(M_TOP_PAD, 128 * 1024); }
    HeapBlocks(const HeapBlocks&) = delete;
    HeapBlocks& operator=(const HeapBlocks&) = delete;

    const char* Take()
    {
        held_.emplace_back(new char[kBlock]);
        held_.back()[0] = 1;
        return held_.back().get();
    }
    // Blocks until one lies beyond `end`, in what the heap grew by: what
    // earlier tests freed is used up first. Null if none does within 64 MiB.
    const char* GrowPast(const char* end)
    {
        for (std::size_t n = 0; n < (64u << 20); n += kBlock)
            if (const char* p = Take(); p >= end)
                return p;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<char[]>> held_;
};

const char* HeapEnd() { return static_cast<char*>(sbrk(0)); }

// The program's start sets the heap's policy; without it followers do nothing.
bool HeapPolicySet()
{
    static const bool set = (mox::sys::UseLargePagesForHeap(), true);
    return set && mox::sys::MechanismOn(mox::sys::Mechanism::HeapLargePages);
}

// Tests that need huge pages for ordinary memory and the policy set.
class HeapPolicy : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
            GTEST_SKIP() << "the system has no huge pages for ordinary memory";
        if (!HeapPolicySet())
            GTEST_SKIP() << "built without the heap's huge pages";
    }
};

TEST_F(HeapPolicy, HeapGrownWhileFollowedIsAdvisedForHugePages)
{
    HeapBlocks blocks;
    const char* during = nullptr;
    const char* endAfterPhase = nullptr;
    {
        mox::sys::CHeapLargePages heap;
        during = blocks.GrowPast(HeapEnd());
        ASSERT_NE(during, nullptr);
        heap.Follow();
        // The heap did not grow since: nothing more to advise.
        heap.Follow();
        EXPECT_NE(FlagsOfMappingAt(during).find(" hg "), std::string::npos) << FlagsOfMappingAt(during);
        endAfterPhase = HeapEnd();
    }
    // After the phase the heap grows without the advice once it has used up
    // what it had grown by; what was advised stays so.
    const char* after = blocks.GrowPast(endAfterPhase);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(FlagsOfMappingAt(during).find(" hg "), std::string::npos);
    EXPECT_EQ(FlagsOfMappingAt(after).find(" hg "), std::string::npos) << FlagsOfMappingAt(after);
}

TEST_F(HeapPolicy, HeapTopUnusedWhenFollowingStartsIsAdvisedForHugePages)
{
    HeapBlocks blocks;
    // A block in fresh growth of the heap: the heap's top behind it is the
    // rest of the pad, untouched and not advised by anyone.
    const char* last = blocks.GrowPast(HeapEnd());
    ASSERT_NE(last, nullptr);
    const char* end = HeapEnd();
    ASSERT_GT(end - last, std::ptrdiff_t(3 * kLargePage)) << "the heap did not grow by its pad";
    mox::sys::CHeapLargePages heap;
    // Without any growth since, a block two huge pages into the old top lies
    // in advised memory.
    const char* inTop = nullptr;
    while (HeapEnd() == end && (inTop = blocks.Take()) < last + 2 * kLargePage) {
    }
    ASSERT_EQ(HeapEnd(), end);
    EXPECT_NE(FlagsOfMappingAt(inTop).find(" hg "), std::string::npos) << FlagsOfMappingAt(inTop);
}

// The drawing module's reader follows the heap in the module's own code: the
// policy the program set at its start holds there too.
TEST_F(HeapPolicy, AModuleFollowsTheHeapOnceTheProgramSetThePolicy)
{
    void* module = dlopen(MOX_TEST_BIN_DIR "/PoolProbe.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << dlerror();
    using Grow = void (*)(void*);
    auto follow = reinterpret_cast<void (*)(Grow, void*)>(dlsym(module, "probeFollowHeap"));
    ASSERT_TRUE(follow);
    HeapBlocks blocks;
    struct Growth {
        HeapBlocks* blocks;
        const char* during = nullptr;
    } growth{&blocks};
    follow([](void* g) {
        auto* growth = static_cast<Growth*>(g);
        growth->during = growth->blocks->GrowPast(HeapEnd());
    }, &growth);
    ASSERT_NE(growth.during, nullptr);
    EXPECT_NE(FlagsOfMappingAt(growth.during).find(" hg "), std::string::npos) << FlagsOfMappingAt(growth.during);
    dlclose(module);
}

} // namespace
