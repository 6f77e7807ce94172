// The contour macros' span index against a plain map of items to places:
// random notes and takes over items laid out as heap blocks are (one after
// the other at a fixed stride) and scattered, through growth and with
// entries moved back into the gaps that takes leave, each answer compared.

#include "app/conversion/CtrSpanIndex.h"
#include "fuzz/InputMutator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>

using mox::fuzz::Rng;

namespace {

// Stand-ins for items: only their addresses are used.
const CCtrItem* item(std::uintptr_t address) { return reinterpret_cast<const CCtrItem*>(address); }

} // namespace

TEST(CtrSpanIndex, AnswersAsAMapOfItemsToPlaces)
{
    struct Case {
        const char* name;
        std::size_t items; // addresses to choose from
        std::uintptr_t stride; // 0: scattered addresses
        std::size_t steps;
    };
    const Case cases[] = {
        {"few items, each noted and taken again and again", 5, 16, 2000},
        {"heap blocks one after the other, growth", 20000, 144, 60000},
        {"scattered addresses", 3000, 0, 20000},
        {"growth past a huge page's table", 200000, 144, 400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rng rng{0x9E3779B97F4A7C15ull + c.items};
        std::vector<std::uintptr_t> addresses(c.items);
        for (std::size_t n = 0; n < c.items; ++n)
            addresses[n] = c.stride ? 0x7f0000001000u + n * c.stride : ((std::uint64_t(rng.next()) << 32 | rng.next()) & ~std::uint64_t(15)) | 16;
        CCtrSpanIndex index;
        std::unordered_map<const CCtrItem*, std::size_t> model;
        for (std::size_t step = 0; step < c.steps; ++step) {
            const CCtrItem* k = item(addresses[rng.below(c.items)]);
            // Notes outweigh takes until the table is well filled.
            if (rng.below(3) != 0) {
                const bool fresh = model.emplace(k, step).second;
                ASSERT_EQ(index.Insert(k, step), fresh) << "step " << step;
            } else {
                std::size_t place = 0;
                auto it = model.find(k);
                ASSERT_EQ(index.Take(k, place), it != model.end()) << "step " << step;
                if (it != model.end()) {
                    EXPECT_EQ(place, it->second) << "step " << step;
                    model.erase(it);
                }
            }
            ASSERT_EQ(index.Size(), model.size()) << "step " << step;
        }
        // Every item answers at the end, and once taken it is gone.
        for (std::uintptr_t a : addresses) {
            std::size_t place = 0;
            auto it = model.find(item(a));
            ASSERT_EQ(index.Take(item(a), place), it != model.end());
            if (it != model.end()) {
                EXPECT_EQ(place, it->second);
                model.erase(it);
            }
            EXPECT_FALSE(index.Take(item(a), place));
        }
        EXPECT_EQ(index.Size(), 0u);
        EXPECT_TRUE(index.Insert(item(addresses[0]), 7)) << "usable again when emptied";
        index.Clear();
        std::size_t place = 0;
        EXPECT_FALSE(index.Take(item(addresses[0]), place)) << "nothing left after Clear";
        EXPECT_FALSE(index.Insert(nullptr, 1)) << "no item, no place";
    }
}
