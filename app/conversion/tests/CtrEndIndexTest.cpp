// The contour expert's end index against a plain multiset of (cell,
// contour) pairs: random adds and removes over few cells (long probe runs
// of equal cells), many cells (runs of different cells that meet and wrap
// round the table's end) and growth, each answer compared after every step.

#include "app/conversion/CtrEndIndex.h"
#include "app/conversion/ExpertContoures.h"
#include "fuzz/InputMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using mox::fuzz::Rng;

namespace {

// Stand-ins for contours: only their addresses are used.
CCtrContour* contour(std::size_t n) { return reinterpret_cast<CCtrContour*>(std::uintptr_t(0x1000 + 16 * n)); }

std::vector<CCtrContour*> found(const CCtrEndIndex& index, const CCtrCell& cell)
{
    std::vector<CCtrContour*> out;
    index.ForEach(cell, [&](CCtrContour* c) { out.push_back(c); });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<CCtrContour*> expected(const std::vector<std::pair<CCtrCell, CCtrContour*>>& model, const CCtrCell& cell)
{
    std::vector<CCtrContour*> out;
    for (const auto& [k, c] : model)
        if (k == cell)
            out.push_back(c);
    std::sort(out.begin(), out.end());
    return out;
}

CCtrCell cellOf(std::size_t n) { return CCtrCell{{std::int64_t(2 * (n % 7)) - 6, std::int64_t(2 * n), 0}}; }

} // namespace

TEST(CtrEndIndex, AnswersAsAMultisetOfCellsAndContours)
{
    struct Case {
        const char* name;
        std::size_t cells, contours, steps;
    };
    const Case cases[] = {
        {"few cells, many contours each", 3, 40, 3000},
        {"many cells, runs that meet", 500, 60, 20000},
        {"growth far beyond the first table", 5000, 5000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rng rng{0x2545F4914F6CDD1Dull + c.cells};
        CCtrEndIndex index;
        std::vector<std::pair<CCtrCell, CCtrContour*>> model;
        for (std::size_t step = 0; step < c.steps; ++step) {
            const CCtrCell cell = cellOf(rng.below(c.cells));
            CCtrContour* k = contour(rng.below(c.contours));
            // Adds outweigh removes until the table is well filled.
            if (rng.below(3) != 0 || model.empty()) {
                index.Add(cell, k);
                model.emplace_back(cell, k);
            } else {
                // An existing entry, or one the index does not hold.
                const bool existing = rng.below(4) != 0;
                const auto& [rc, rk] = existing ? model[rng.below(model.size())] : std::make_pair(cell, k);
                const CCtrCell removeCell = rc;
                CCtrContour* removeContour = rk;
                auto it = std::find(model.begin(), model.end(), std::make_pair(removeCell, removeContour));
                ASSERT_EQ(index.Remove(removeCell, removeContour), it != model.end()) << "step " << step;
                if (it != model.end())
                    model.erase(it);
            }
            ASSERT_EQ(index.Size(), model.size()) << "step " << step;
            ASSERT_EQ(found(index, cell), expected(model, cell)) << "step " << step;
        }
        // Every cell answers completely at the end.
        for (std::size_t n = 0; n < c.cells; ++n)
            ASSERT_EQ(found(index, cellOf(n)), expected(model, cellOf(n))) << "cell " << n;
        // Removing everything leaves nothing behind.
        for (const auto& [cell, k] : model)
            ASSERT_TRUE(index.Remove(cell, k));
        EXPECT_EQ(index.Size(), 0u);
        for (std::size_t n = 0; n < c.cells; ++n)
            EXPECT_TRUE(found(index, cellOf(n)).empty());
        index.Clear();
        EXPECT_TRUE(found(index, cellOf(0)).empty());
        EXPECT_FALSE(index.Remove(cellOf(0), contour(0)));
    }
}

