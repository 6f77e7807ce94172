/*
 * Maps memory with and without prefaulting and checks its alignment, its zero content and that it
 * can be written.
 */
#include "platform/system/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>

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
        // The loop writes only the first byte of each 4096; this reaches the mapping's very end.
        p[bytes - 1] = 1;
        mox::sys::UnmapLargePages(p, bytes);
    }
    EXPECT_EQ(mox::sys::MapLargePages(0), nullptr);
}

} // namespace
