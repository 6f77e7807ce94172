#include "platform/system/HeapPrefaulter.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::size_t ResidentPages(const char* from, std::size_t bytes, std::vector<unsigned char>& scratch)
{
    if (::mincore(const_cast<char*>(from), bytes, scratch.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes / 4096; ++i)
        n += scratch[i] & 1;
    return n;
}

// The heap's end is moved by hand (as the C library moves it when it grows),
// and nothing in between allocates, so that the C library never sees it.
TEST(HeapPrefaulter, MakesTheHeapsNewPagesPresentWithoutWritingThem)
{
    const std::size_t bytes = std::size_t(8) << 20;
    std::vector<unsigned char> scratch(bytes / 4096 + 1);
    mox::sys::HeapPrefaulter prefaulter(false);
    ASSERT_TRUE(prefaulter.Step()); // what the heap held before
    char* grown = static_cast<char*>(::sbrk(0));
    if (reinterpret_cast<std::uintptr_t>(grown) % 4096 != 0)
        GTEST_SKIP() << "the heap does not end on a page";
    if (::sbrk(std::intptr_t(bytes)) == reinterpret_cast<void*>(-1))
        GTEST_SKIP() << "the heap cannot grow";
    const std::size_t before = ResidentPages(grown, bytes, scratch);
    const bool stepped = prefaulter.Step();
    const std::size_t after = ResidentPages(grown, bytes, scratch);
    bool zero = true;
    for (std::size_t i = 0; i < bytes; i += 4096)
        zero = zero && grown[i] == 0;
    ::sbrk(-std::intptr_t(bytes));

    EXPECT_TRUE(stepped);
    EXPECT_LT(before, bytes / 4096);
    EXPECT_EQ(after, bytes / 4096);
    EXPECT_TRUE(zero);
    EXPECT_TRUE(prefaulter.Step()); // the heap shrank back: nothing to do
}

// While the heap grows under a watching thread, what the program writes stays
// as written, and the thread ends with the object.
TEST(HeapPrefaulter, WatchingLeavesTheHeapsContentsAsTheyAre)
{
    for (int round = 0; round < 3; ++round) {
        mox::sys::HeapPrefaulter prefaulter;
        std::vector<unsigned char*> blocks;
        for (int j = 0; j < 3000; ++j) {
            auto* b = static_cast<unsigned char*>(std::malloc(5000));
            ASSERT_NE(b, nullptr);
            for (int k = 0; k < 5000; k += 97)
                b[k] = static_cast<unsigned char>(j + k + round);
            blocks.push_back(b);
        }
        ::usleep(5000); // the watch runs a few steps
        for (std::size_t j = 0; j < blocks.size(); ++j) {
            for (int k = 0; k < 5000; k += 97)
                ASSERT_EQ(blocks[j][k], static_cast<unsigned char>(int(j) + k + round)) << j << " " << k;
            std::free(blocks[j]);
        }
    }
}

} // namespace
