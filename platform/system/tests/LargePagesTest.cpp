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
        p[bytes - 1] = 1;
        mox::sys::UnmapLargePages(p, bytes);
    }
    EXPECT_EQ(mox::sys::MapLargePages(0), nullptr);
}

TEST(LargePages, TablesAreZeroedAndLargeOnesStartOnAHugePage)
{
    for (const std::size_t bytes : {std::size_t(64), mox::sys::kLargePage - 16, mox::sys::kLargePage, 5 * mox::sys::kLargePage + 48}) {
        SCOPED_TRACE(bytes);
        auto* p = static_cast<unsigned char*>(mox::sys::AllocateTable(bytes));
        ASSERT_NE(p, nullptr);
        if (bytes >= mox::sys::kLargePage)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % mox::sys::kLargePage, 0u);
        for (std::size_t i = 0; i < bytes; i += 512) {
            ASSERT_EQ(p[i], 0u) << i;
            p[i] = 0xA5;
        }
        EXPECT_EQ(p[bytes - 1], 0u);
        p[bytes - 1] = 1;
        mox::sys::FreeTable(p, bytes);
    }
    mox::sys::FreeTable(nullptr, 64);
}

} // namespace
