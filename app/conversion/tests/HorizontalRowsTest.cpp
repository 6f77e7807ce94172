// Rows of horizontal holes: the indexed grouping of the horizontal drilling
// expert against a plain sweep over the sorted row list (every head tries
// every later hole, as the row grouping is defined), on holes near the
// borders of any cell a position or an angle could be put in, and on
// generated holes.

#include "app/conversion/DocConnection.h"
#include "app/conversion/ExpertDrillHorizontal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HHole {
    double x, y;
    std::int32_t bm; // direction code 0..3, or 4 with the direction angle wi
    double wi = 0.0; // degrees
    double du = 8.0, ti = 20.0;
};

struct HRow {
    double x, y;
    std::int32_t count;
    double sx, sy;
    bool operator==(const HRow& o) const
    {
        return x == o.x && y == o.y && count == o.count && (count == 1 || (sx == o.sx && sy == o.sy));
    }
};

std::ostream& operator<<(std::ostream& os, const HRow& r)
{
    return os << "(" << r.x << "," << r.y << " n=" << r.count << " step " << r.sx << "," << r.sy << ")";
}

// Each grouping runs on a connection of its own (join tolerance 0.001): the
// pool of parameter values, which decides which positions count as equal,
// then grows alike in both.
class HorizontalRows : public ::testing::Test {
protected:
    void Insert(CDocConnection& connection, CExpertDrillHorizontal& expert, const std::vector<HHole>& holes)
    {
        expert.SetSortKeys(CExpertDrilling::Keys::X);
        for (const HHole& h : holes) {
            auto* m = new CMacroDrillHorizontal(103, 0);
            // The entries in the expert's field order "XA,YA,ZA,DU,BM,TI", then WI.
            m->Resize(7, false);
            for (auto [tag, v] : {std::pair<const char*, double>{"XA", h.x}, {"YA", h.y}, {"ZA", 0.0}, {"DU", h.du}})
                m->SetDouble(m->Find(tag), v, 0, connection);
            m->SetLong(m->Find("BM"), h.bm, connection);
            m->SetDouble(m->Find("TI"), h.ti, 0, connection);
            if (h.bm == CMacroDrillHorizontal::kFree)
                m->SetDouble(m->Find("WI"), h.wi, 0, connection);
            if (expert.Rows().insertSorted(m, expert.SortContext()) != m)
                delete m;
        }
        expert.PrepareGrouping(CExpertDrilling::Keys::X);
    }
    std::vector<HRow> Heads(CDocConnection& connection, CExpertDrillHorizontal& expert)
    {
        std::vector<HRow> rows;
        for (CListNode* p = expert.Rows().getHead(); p; p = p->getNext()) {
            auto* m = static_cast<CMacroDrilling*>(p);
            rows.push_back({m->Double(0, connection), m->Double(1, connection), m->count, m->step.x, m->step.y});
        }
        return rows;
    }
    // The grouping as defined: each head, in list order, tries every later
    // hole; a hole before the head takes the row over; the first hole that
    // joins nothing is the next head.
    std::vector<HRow> PlainSweep(const std::vector<HHole>& holes)
    {
        CDocConnection connection;
        CExpertDrillHorizontal expert(connection);
        Insert(connection, expert, holes);
        CNodeList& rows = expert.Rows();
        CListNode* a = rows.getHead();
        while (a) {
            CListNode* nextHead = nullptr;
            for (CListNode* b = a->getNext(); b;) {
                CListNode* following = b->getNext();
                const int r = expert.JoinRow(*static_cast<CMacroDrilling*>(a), *static_cast<CMacroDrilling*>(b), true);
                if (r == -1) {
                    rows.remove(a);
                    expert.add(a, 1);
                    a = b;
                } else if (r == 1) {
                    rows.remove(b);
                    expert.add(b, 1);
                } else if (!nextHead) {
                    nextHead = b;
                }
                b = following;
            }
            a = nextHead;
        }
        return Heads(connection, expert);
    }
    std::vector<HRow> Indexed(const std::vector<HHole>& holes)
    {
        CDocConnection connection;
        CExpertDrillHorizontal expert(connection);
        Insert(connection, expert, holes);
        expert.GroupRowsIndexed();
        return Heads(connection, expert);
    }
};

// Holes that lie within the tolerance of one row line but on both sides of
// a border of tenths of a unit or of a degree: they join, as the plain
// sweep joins them; holes off the line by more than the tolerance do not.
TEST_F(HorizontalRows, BorderCasesJoinAsThePlainSweep)
{
    using K = CMacroDrillHorizontal;
    struct Case {
        const char* name;
        std::vector<HHole> holes;
        std::int32_t rows; // row heads expected
    } cases[] = {
        {"XP at X 0.0499 and 0.0501", {{0.0499, 0, K::kXP}, {0.0501, 32, K::kXP}, {0.0499, 64, K::kXP}}, 1},
        // Within the tolerance of one line, but the written WI (three decimals)
        // turns the row so that a machine puts the far hole off by more than
        // the tolerance: no row, as the plain sweep finds.
        {"XP at X 0.04 and 0.06, far apart in Y", {{0.04, 0, K::kXP}, {0.06, 1000, K::kXP}}, 2},
        {"XP at X 0.149 and 0.151, 500 apart", {{0.149, 0, K::kXP}, {0.151, 500, K::kXP}}, 2},
        {"XM off the line by more than the tolerance", {{0.0, 0, K::kXM}, {2.0, 32, K::kXM}}, 2},
        {"YP at Y 0.0499 and 0.0501", {{0, 0.0499, K::kYP}, {32, 0.0501, K::kYP}, {64, 0.0499, K::kYP}}, 1},
        {"YM at Y 10.04 and 10.06, far apart in X", {{0, 10.04, K::kYM}, {800, 10.06, K::kYM}}, 2},
        // The row runs at right angles to the written WI: 32 along a direction
        // 0.05 degrees off puts the next hole 0.028 off.
        {"free 0.0499 and 0.0501 degrees",
         {{0, 0, K::kFree, 0.0499}, {0, 32, K::kFree, 0.0501}, {0, 64, K::kFree, 0.0499}},
         3},
        {"free across 0 degrees", {{0, 0, K::kFree, 359.99995}, {0, 32, K::kFree, 0.00005}}, 1},
        {"free 45.05 degrees, row across", {{0, 0, K::kFree, 45.0499}, {-22.627, 22.627, K::kFree, 45.0501}}, 2},
        {"free, directions further apart than the tolerance", {{0, 0, K::kFree, 10.0}, {0, 32, K::kFree, 10.1}}, 2},
        {"other direction codes never join", {{0, 0, K::kXP}, {0, 32, K::kXM}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HRow> plain = PlainSweep(c.holes);
        EXPECT_EQ(plain.size(), std::size_t(c.rows));
        EXPECT_EQ(Indexed(c.holes), plain);
    }
}

// Generated holes: rows along both axes and across free directions, holes
// shaken by less and by more than the tolerance, shuffled, with other
// diameters in between and single holes far away; the indexed grouping
// gives the plain sweep's heads, counts and steps.
TEST_F(HorizontalRows, GeneratedHolesGroupAsThePlainSweep)
{
    std::mt19937 random(29);
    for (int round = 0; round < 300; ++round) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double shake = round % 3 == 0 ? 0.0004 : round % 3 == 1 ? 0.003 : 0.0;
        std::vector<HHole> holes;
        const int rows = 1 + int(random() % 8);
        for (int r = 0; r < rows; ++r) {
            const std::int32_t bm = std::int32_t(random() % 5);
            const double wi = bm == 4 ? double(random() % 8) * 45.0 + (unit(random) - 0.5) * 0.1 : 0.0;
            // Start near a border of tenths of a unit.
            const double x0 = double(random() % 40) * 0.1 + 0.05 + (unit(random) - 0.5) * 0.002;
            const double y0 = double(random() % 40) * 0.1 + 0.05 + (unit(random) - 0.5) * 0.002;
            double sx = 0, sy = 0;
            const double pitch = 32.0 * double(1 + random() % 3);
            if (bm <= 1)
                sy = pitch;
            else if (bm <= 3)
                sx = pitch;
            else {
                const double a = (wi + 90.0) / 57.29577951308;
                sx = pitch * std::cos(a);
                sy = pitch * std::sin(a);
            }
            const int n = 1 + int(random() % 6);
            for (int i = 0; i < n; ++i) {
                HHole h{x0 + sx * i + (unit(random) - 0.5) * shake, y0 + sy * i + (unit(random) - 0.5) * shake, bm, wi};
                if (random() % 7 == 0)
                    h.du = 10.0;
                holes.push_back(h);
            }
            if (random() % 3 == 0)
                holes.push_back({x0 + 5000.0 * unit(random), y0 + 3000.0 * unit(random), bm, wi});
        }
        std::shuffle(holes.begin(), holes.end(), random);
        std::ostringstream trace;
        trace << "round " << round;
        SCOPED_TRACE(trace.str());
        EXPECT_EQ(Indexed(holes), PlainSweep(holes));
    }
}

} // namespace
