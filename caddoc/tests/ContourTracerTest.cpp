// Chaining of the contour tracer over fake entities: lines and closed
// polylines that answer start (10001), end (10003), closed (10008) and their
// segments (10015/10016 forward, 10018/10019 backward).

#include "caddoc/document/ContourTracer.h"
#include "caddoc/document/CoordSysStore.h"

#include "cad/CoordSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace mox::caddoc;
using mox::com::Variant;

namespace {

// Plane coordinates; the fake writes 0 for Z wherever it hands out a point.
struct Pt {
    double x, y;
};

// A polyline of vertices; closed ones return to their first vertex.
struct Shape {
    // Needs at least one vertex, since the start is read with front().
    std::vector<Pt> v;
    bool closed = false;
};

// Stands in for a drawing's entities. Point and closed-flag requests can be repeated freely, while
// segment requests depend on a position kept per entity: 10015 or 10018 must come first to rewind
// it, then 10016 or 10019 steps on until false is returned.
class FakeValues : public CTraceValues {
public:
    std::map<std::uint32_t, Shape> shapes;
    // Number of segments already handed out, by entity. Items made from the same entity share this
    // position, so two interleaved walks over it would disturb each other.
    std::map<std::uint32_t, std::size_t> cursor;

    bool EntityValue(std::uint32_t entity, Variant* result, short nId, CCoordSystem*) override
    {
        auto it = shapes.find(entity);
        if (it == shapes.end())
            return false;
        const Shape& s = it->second;
        std::size_t n = s.v.size();
        // An open shape of n vertices has n - 1 segments; closing it adds the one from the last
        // vertex back to the first.
        std::size_t segments = s.closed ? n : n - 1;
        auto point = [&](Pt p) { *result = Variant(std::vector<double>{p.x, p.y, 0}); };
        // Ten doubles: the segment's start sits at indexes 3 to 5 and its end at 7 to 9. The
        // expectations on the segment variant below rely on this layout.
        auto segment = [&](Pt a, Pt b) {
            *result = Variant(std::vector<double>{0, 0, 1, a.x, a.y, 0, 0, b.x, b.y, 0});
        };
        std::size_t& k = cursor[entity];
        switch (nId) {
        case 10001:
            point(s.v.front());
            return true;
        case 10003:
            point(s.closed ? s.v.front() : s.v.back());
            return true;
        case 10008:
            *result = Variant(s.closed);
            return true;
        case 10015:
        case 10018:
            // Rewinds and then falls through, so the first request already delivers a segment.
            k = 0;
            [[fallthrough]];
        case 10016:
        case 10019: {
            // At the end the result and the position stay as they are, so further requests fail
            // too until a rewind.
            if (k >= segments)
                return false;
            bool back = nId == 10018 || nId == 10019;
            // Backward reading takes the segments from the last one and swaps their ends. For a
            // closed triangle, k = 0 gives i = 2, the segment from v[2] to v[0], handed out as
            // v[0] to v[2].
            std::size_t i = back ? segments - 1 - k : k;
            Pt a = s.v[i], b = s.v[(i + 1) % n];
            back ? segment(b, a) : segment(a, b);
            ++k;
            return true;
        }
        default:
            return false;
        }
    }
};

struct Line {
    std::string name;
    Pt a, b;
};

// Each test gets tracer numbers of its own; tracers are module-wide.
long nextTracer()
{
    // Starts at 1000, so the first tracer is 1001. The counter is static and keeps rising across
    // tests, which keeps one test from finding another's tracer.
    static long n = 1000;
    return ++n;
}

class Tracer : public ::testing::Test {
protected:
    FakeValues values;
    std::map<std::uint32_t, std::string> names; // item handle -> line name
    long number = nextTracer();
    // Starts at 1 because add() takes entity 0 as the request to make a new one.
    std::uint32_t nextEntity = 1;

    // Runs after every test, also where the test has already destroyed the tracer itself.
    ~Tracer() override { CContourTracer::Destroy(number); }

    // With entity 0 the vertices are registered as a new shape; with an existing entity they are
    // ignored and its shape is used again. The result is the item handle, which is the earlier one
    // when the tracer finds a duplicate.
    std::uint32_t add(const std::string& name, std::vector<Pt> v, bool closed = false, long properties = 0,
                      bool doubles = false, long search = -1, std::uint32_t entity = 0)
    {
        if (!entity) {
            entity = nextEntity++;
            values.shapes[entity] = Shape{std::move(v), closed};
        }
        std::uint32_t item = CContourTracer::FindOrCreate(number)->AddSelected(values, entity, CCoordSystem(),
                                                                               properties, doubles, search, 0);
        // A duplicate returns a known handle, so the newer name replaces the older one in what
        // read() prints.
        names[item] = name;
        return item;
    }
    std::uint32_t add(const Line& l, long properties = 0, long search = -1)
    {
        return add(l.name, {l.a, l.b}, false, properties, false, search);
    }

    // "name:flags" per item in chain order, as First/Next read them.
    std::string read()
    {
        std::string out;
        // Not checked for null: at least one add() has to come before read().
        CContourTracer* t = CContourTracer::Find(number);
        Variant seg;
        long flags = 0;
        // Handle 0 ends the walk. An item comes up once per segment, so a closed shape of three
        // vertices is listed three times.
        for (std::uint32_t item = t->First(values, &seg, &flags); item; item = t->Next(values, &seg, &flags)) {
            if (!out.empty())
                out += " ";
            out += names[item] + ":" + std::to_string(flags);
        }
        return out;
    }
};

// A and B meet end to end at (10, 0), and B and C start to start at (20, 0), so no order of adding
// chains all three without turning one round.
const Line A{"A", {0, 0}, {10, 0}};
const Line B{"B", {20, 0}, {10, 0}};
const Line C{"C", {20, 0}, {20, 10}};

struct OrderCase {
    const char* name;
    std::vector<Line> lines;
    const char* chain;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside OrderCase; failures
// then show the case name.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// Tracer already derives from testing::Test, so the parameter comes from the interface alone;
// TestWithParam would bring in a second Test base.
class TracerOrders : public Tracer, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TracerOrders, ChainsInContourDirection)
{
    for (const Line& l : GetParam().lines)
        add(l);
    EXPECT_EQ(read(), GetParam().chain);
}

// In the expected flags 4096 marks the first segment of a chain and 8192 a reversed item; 12288 is
// both. In BAC, B stays as drawn from 20 to 10, A follows it reversed, and C goes in front
// reversed, giving C:12288 B:0 A:8192. Case names become test names, so they must be unique and
// fit for identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, TracerOrders,
    ::testing::Values(OrderCase{"ABC", {A, B, C}, "A:4096 B:8192 C:0"},
                      OrderCase{"BAC", {B, A, C}, "C:12288 B:0 A:8192"},
                      OrderCase{"CBA", {C, B, A}, "A:4096 B:8192 C:0"},
                      // E between B and C joins the chains A-B and C-D.
                      OrderCase{"JoinByThird",
                                {{"A", {0, 0}, {1, 0}},
                                 {"B", {1, 0}, {2, 0}},
                                 {"C", {3, 0}, {4, 0}},
                                 {"D", {4, 0}, {5, 0}},
                                 {"E", {2, 0}, {3, 0}}},
                                "A:4096 B:0 E:0 C:0 D:0"},
                      // E put in front of C-D pulls A-B in front of itself.
                      OrderCase{"JoinInFront",
                                {{"C", {3, 0}, {4, 0}},
                                 {"D", {4, 0}, {5, 0}},
                                 {"A", {0, 0}, {1, 0}},
                                 {"B", {1, 0}, {2, 0}},
                                 {"E", {2, 0}, {3, 0}}},
                                "A:4096 B:0 E:0 C:0 D:0"},
                      // The joined chain arrives reversed.
                      OrderCase{"JoinReversed",
                                {{"A", {0, 0}, {1, 0}},
                                 {"B", {1, 0}, {2, 0}},
                                 {"D", {5, 0}, {4, 0}},
                                 {"C", {4, 0}, {3, 0}},
                                 {"E", {2, 0}, {3, 0}}},
                                "A:4096 B:0 E:0 C:8192 D:8192"},
                      OrderCase{"Apart", {{"A", {0, 0}, {1, 0}}, {"B", {5, 5}, {6, 6}}}, "A:4096 B:4096"}),
    [](const auto& info) { return std::string(info.param.name); });

// L starts at P's last vertex and M at its first, yet both begin chains of their own. The chain
// flag is on P's first segment and not on the other two.
TEST_F(Tracer, ClosedPolylineIsAChainOfItsOwnAndTakesNoNeighbours)
{
    add("P", {{0, 0}, {10, 0}, {10, 10}}, true);
    add("L", {{10, 10}, {20, 20}});
    add("M", {{0, 0}, {-5, 0}});
    EXPECT_EQ(read(), "P:4096 P:0 P:0 L:4096 M:4096");
}

// B touches A at (10, 0) and would follow it reversed, as in case ABC. Being passed over, it
// leaves A's end free for C2, which is read before B although added later.
TEST_F(Tracer, StandAloneItemIsNeverLinked)
{
    add(A);
    add(B, CTraceItem::kStandAlone);
    add({"C2", {10, 0}, {20, 5}});
    EXPECT_EQ(read(), "A:4096 C2:0 B:4096");
}

// The same lines in the same order chain as A, B, C in case ABC; here the search count of 0 alone
// keeps them apart.
TEST_F(Tracer, SearchCountZeroMakesEveryItemItsOwnChain)
{
    add(A, 0, 0);
    add(B, 0, 0);
    add(C, 0, 0);
    EXPECT_EQ(read(), "A:4096 B:4096 C:4096");
}

TEST_F(Tracer, NoPredecessorKeepsItemsFromBeingPutBefore)
{
    add({"A", {0, 0}, {10, 0}}, CTraceItem::kNoPredecessor);
    // Its end meets A's start: without the property it would go in front.
    add({"Z", {-10, 0}, {0, 0}});
    // A one-item chain with the property turns round instead, and the item follows it reversed.
    EXPECT_EQ(read(), "A:12288 Z:8192");
}

TEST_F(Tracer, DuplicatesAreFoundWithOtherPropertyBits)
{
    std::uint32_t first = add("A", {{0, 0}, {1, 0}});
    // The entity number add() gave to the first shape of this fixture.
    std::uint32_t entity = 1;
    std::size_t stored = CoordSysStore::Count();
    // Bit 0x10 lies outside the kept properties: the duplicate is still found.
    EXPECT_EQ(add("A'", {}, false, 0x10, true, -1, entity), first);
    // The count was taken after the first add, so the duplicate may not leave a further record.
    EXPECT_EQ(CoordSysStore::Count(), stored);
    // Without the doubles check a second item is made.
    std::uint32_t second = add("A''", {}, false, 0, false, -1, entity);
    EXPECT_NE(second, first);
    // Different kept properties are a different item.
    EXPECT_NE(add("A'''", {}, false, CTraceItem::kStandAlone, true, -1, entity), first);
}

TEST_F(Tracer, ReadsSegmentsOfReversedItemsBackwards)
{
    add(A);
    add(B);
    CContourTracer* t = CContourTracer::Find(number);
    Variant seg;
    long flags = 0;
    ASSERT_NE(t->First(values, &seg, &flags), 0u);
    EXPECT_EQ(*seg.doubles(), (std::vector<double>{0, 0, 1, 0, 0, 0, 0, 10, 0, 0}));
    ASSERT_NE(t->Next(values, &seg, &flags), 0u);
    EXPECT_EQ(flags, 8192);
    // B is drawn from 20 to 10 but read from 10 to 20, so the segment continues where A's ended.
    EXPECT_EQ(*seg.doubles(), (std::vector<double>{0, 0, 1, 10, 0, 0, 0, 20, 0, 0}));
    EXPECT_EQ(t->Next(values, &seg, &flags), 0u);
    // Flags still held 8192 from B, so this shows that Next clears them at the end of the chain.
    EXPECT_EQ(flags, 0);
}

TEST_F(Tracer, RemovedTracerLeavesNoItemsOrStoredSystems)
{
    // The store is shared by all tests in the process, so the check compares with this count and
    // not with zero.
    std::size_t stored = CoordSysStore::Count();
    std::uint32_t item = add(A);
    ASSERT_NE(CContourTracer::Item(item), nullptr);
    CContourTracer::Destroy(number);
    EXPECT_EQ(CContourTracer::Find(number), nullptr);
    EXPECT_EQ(CContourTracer::Item(item), nullptr);
    EXPECT_LE(CoordSysStore::Count(), stored);
    EXPECT_EQ(CContourTracer::Item(0), nullptr);
}

TEST_F(Tracer, EmptyTracerReadsNothing)
{
    CContourTracer* t = CContourTracer::FindOrCreate(number);
    Variant seg;
    // A value the tracer would not leave behind, so that the 0 below proves First wrote it.
    long flags = 77;
    EXPECT_EQ(t->First(values, &seg, &flags), 0u);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(t->Next(values, &seg, &flags), 0u);
}

// Two Stores need two Removes: the record is still found after the first and gone after the
// second.
TEST(CoordSysStore, EqualSystemsShareOneRecordUntilTheLastRemove)
{
    CCoordSystem s;
    s.SetOrigin(CPoint3D{1, 2, 3});
    std::uint32_t h = CoordSysStore::Store(s, 0.0001);
    EXPECT_EQ(CoordSysStore::Store(s, 0.0001), h);
    EXPECT_EQ(CoordSysStore::References(h), 2);
    CoordSysStore::Remove(h);
    EXPECT_NE(CoordSysStore::Find(h), nullptr);
    CoordSysStore::Remove(h);
    EXPECT_EQ(CoordSysStore::Find(h), nullptr);
    CoordSysStore::Remove(h); // stale: ignored
    EXPECT_EQ(CoordSysStore::Store(s, 0.0001) == h, false); // never handed out again
}

// Systems are looked up by the cells of their origin's X and Y: one equal
// within the tolerance across a cell's edge is still shared, one a row
// further along Y on the same X is not.
TEST(CoordSysStore, EqualAcrossACellsEdgeSharesAndTheNextRowDoesNot)
{
    const auto at = [](double x, double y) {
        CCoordSystem s;
        s.SetOrigin(CPoint3D{x, y, 0});
        return s;
    };
    // The tolerance is measured from this stored origin. The next two lie 0.00008 and 0.00003 away
    // in Y and are shared, though they are 0.00011 apart from one another, more than the
    // tolerance.
    const std::uint32_t h = CoordSysStore::Store(at(5, 2.99996), 0.0001);
    EXPECT_EQ(CoordSysStore::Store(at(5.00003, 3.00004), 0.0001), h);
    EXPECT_EQ(CoordSysStore::Store(at(4.99997, 2.99993), 0.0001), h);
    // Same X as the first origin but about 10 further in Y, so a lookup that went by X alone would
    // be caught here.
    const std::uint32_t next = CoordSysStore::Store(at(5, 13), 0.0001);
    EXPECT_NE(next, h);
    // One reference for each of the three Stores that returned h, hence the three Removes below.
    EXPECT_EQ(CoordSysStore::References(h), 3);
    EXPECT_EQ(CoordSysStore::References(next), 1);
    for (int i = 0; i < 3; ++i)
        CoordSysStore::Remove(h);
    CoordSysStore::Remove(next);
    EXPECT_EQ(CoordSysStore::Find(h), nullptr);
}

} // namespace
