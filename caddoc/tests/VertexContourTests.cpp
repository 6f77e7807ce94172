/*
 * Exercises a contour of bulged vertices: building and closing it, reading it through numbered
 * values, measuring and hitting its arcs, and storing its vertices under several threads. The
 * tests fill a contour, then ask GetValue, whose Variant carries an optional integer selector in
 * and the answer out. The contour keeps a cursor between calls, so an answer can depend on the
 * calls before it: 10015 or 10018 begins a segment walk, 10016 or 10019 continues it, and an empty
 * answer ends it. A bulge belongs to the segment leaving its vertex, so the tail's bulge counts
 * only when the contour is closed.
 */
#include "TestSupport.h"

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingPrecision.h"

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

// The value protocol delivers a flag as VT_BOOL with true as 1.
static Variant Flag(bool value) { return Variant::boolValue(value ? 1 : 0); }

namespace {

// A failed ASSERT leaves only this helper, not the test that called it, so the test would go on
// with a shorter contour that is not yet closed.
void Fill(CVertexContour& c, const std::vector<CBulgeVertex>& vs, bool closed)
{
    for (const CBulgeVertex& v : vs)
        ASSERT_TRUE(c.AddVertex(v, v.bulge));
    c.SetClosed(closed);
}

// A square with one arc side: (0,0) (10,0) (10,10) (0,10).
std::vector<CBulgeVertex> Square() { return {{0, 0, 0, 0}, {10, 0, 0, 0.5}, {10, 10, 0, 0}, {0, 10, 0, 0}}; }

TEST(VertexContour, NewContourIsOpenUnwrappedWithoutPolygonMode)
{
    CVertexContour c;
    EXPECT_EQ(c.Flags(), CVertexContour::kPolygonOff);
    EXPECT_FALSE(c.IsPolygonMode());
    c.SetPolygonMode(true);
    EXPECT_TRUE(c.IsPolygonMode());
    // On an empty contour one segment brings both of its end points, hence two vertices, and the
    // cursor is left on the tail.
    ASSERT_NE(c.AddSegment(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0)), nullptr);
    EXPECT_EQ(c.getCount(), 2u);
    EXPECT_EQ(c.current(), c.getTail());
}

TEST(VertexContour, CloseIfNeededAppendsTheHeadOnlyBeyondTheGeneralPrecision)
{
    // The precision is static state that outlives a test, so it is put back before the limits
    // below are relied on.
    CSamplingPrecision::Reset();
    struct Case {
        double lastX;
        bool closed;
        // The last vertex lies lastX away from the head. At 0.01 the gap counts as closed and the
        // four vertices stay; at 0.02 a fifth is appended. An open contour keeps its gap.
        unsigned count;
    } cases[] = {{0.01, true, 4}, {0.02, true, 5}, {0.02, false, 4}};
    for (const Case& k : cases) {
        CVertexContour c;
        Fill(c, {{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}, {k.lastX, 0, 0, 0}}, k.closed);
        // True is expected even where nothing had to be appended, so the result does not tell
        // whether the list grew.
        EXPECT_TRUE(c.CloseIfNeeded());
        EXPECT_EQ(c.getCount(), k.count) << k.lastX;
        if (k.count == 5) {
            EXPECT_EQ(c.Tail()->Point(), CPoint3D(0, 0, 0));
        }
    }
}

TEST(VertexContour, ForwardWalkDeliversEverySegmentOnce)
{
    for (bool closed : {true, false}) {
        CVertexContour c;
        Fill(c, {{0, 0, 0, 0.25}, {4, 0, 0, 0}, {4, 3, 0, -0.5}}, closed);
        std::vector<Seg> segs;
        std::vector<double> v = Ask(c, 10015);
        while (!v.empty()) {
            segs.push_back(ToSeg(v));
            v = Ask(c, 10016);
        }
        // Three vertices give two segments when open; closing adds the one from (4,3) back to
        // (0,0), which carries the tail's bulge of -0.5.
        ASSERT_EQ(segs.size(), closed ? 3u : 2u);
        EXPECT_EQ(segs[0].bulge, 0.25);
        EXPECT_EQ(segs[1].ex, 4);
        EXPECT_EQ(segs[1].ey, 3);
        if (closed) {
            EXPECT_EQ(segs[2].sx, 4);
            EXPECT_EQ(segs[2].bulge, -0.5);
            EXPECT_EQ(segs[2].ex, 0);
            EXPECT_TRUE(c.IsWrapped());
        }
        // Asking on after the end stays empty; the walk does not start over at the head.
        EXPECT_TRUE(Ask(c, 10016).empty());
    }
}

// The reverse walk of a closed contour begins with the closing segment and
// ends at the head: every segment comes once, each from a vertex to its
// predecessor with the predecessor's bulge negated.
TEST(VertexContour, ReverseWalkDeliversEverySegmentOnce)
{
    // Each row is start, bulge, end. The square's 0.5 is stored at (10,0) for the side up to
    // (10,10), so walked backwards that side starts at (10,10) with -0.5. The straight sides
    // negate 0 to -0.0, which compares equal to 0.
    struct Case {
        bool closed;
        std::vector<Seg> expected;
    } cases[] = {
        {true, {{0, 0, 0, 0, 10}, {0, 10, -0.0, 10, 10}, {10, 10, -0.5, 10, 0}, {10, 0, -0.0, 0, 0}}},
        {false, {{0, 10, -0.0, 10, 10}, {10, 10, -0.5, 10, 0}, {10, 0, -0.0, 0, 0}}},
    };
    for (const Case& k : cases) {
        CVertexContour c;
        Fill(c, Square(), k.closed);
        std::vector<Seg> segs;
        std::vector<double> v = Ask(c, 10018);
        // The cap of 10 turns a walk that never ends into a wrong segment count instead of a hang.
        while (!v.empty() && segs.size() < 10) {
            segs.push_back(ToSeg(v));
            v = Ask(c, 10019);
        }
        ASSERT_EQ(segs.size(), k.expected.size()) << k.closed;
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_EQ(segs[i].sx, k.expected[i].sx) << i;
            EXPECT_EQ(segs[i].sy, k.expected[i].sy) << i;
            EXPECT_EQ(segs[i].bulge, k.expected[i].bulge) << i;
            EXPECT_EQ(segs[i].ex, k.expected[i].ex) << i;
            EXPECT_EQ(segs[i].ey, k.expected[i].ey) << i;
        }
    }
}

TEST(VertexContour, VertexQueriesMoveTheSharedCursor)
{
    CVertexContour c;
    Fill(c, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0.1}, {3, 0, 0, 0}, {4, 0, 0, 0.3}}, false);
    // Selector -1 means the tail. In the seven doubles, the first three are the normal, then come
    // the point and the bulge, so index 3 is x and index 6 the bulge.
    std::vector<double> v = AskAt(c, 10005, -1);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[3], 4);
    EXPECT_EQ(v[6], 0.3);
    // From the tail at x = 4, 10007 steps back to 3, 10017 reads that vertex again without moving,
    // and 10006 steps forward to 4.
    v = Ask(c, 10007);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[3], 3);
    EXPECT_EQ(Ask(c, 10017)[3], 3);
    EXPECT_EQ(Ask(c, 10006)[3], 4);
    EXPECT_TRUE(Ask(c, 10006).empty()); // at the end
    EXPECT_EQ(AskAt(c, 10005, 0)[3], 0);
    EXPECT_TRUE(Ask(c, 10007).empty());
    EXPECT_EQ(AskAt(c, 10005, 2)[6], 0.1);
    EXPECT_TRUE(Ask(c, 10005).empty()); // no integer selector
    EXPECT_EQ(AskAt(c, 10004, 3), (std::vector<double>{3, 0, 0}));
    // Reading a point by index has moved the cursor as well: it now stands on vertex 3.
    EXPECT_EQ(Ask(c, 10017)[3], 3);
    EXPECT_TRUE(AskAt(c, 10004, 9).empty());
    // A segment walk from a given index starts at that vertex.
    const Seg s = ToSeg(AskAt(c, 10015, 2));
    EXPECT_EQ(s.sx, 2);
    EXPECT_EQ(s.bulge, 0.1);
    EXPECT_EQ(s.ex, 3);
    // A selector of VT_I2 counts as an integer too.
    Variant i2(short(1));
    ASSERT_TRUE(c.GetValue(&i2, 10004, nullptr));
    EXPECT_EQ(Doubles(i2), (std::vector<double>{1, 0, 0}));
}

TEST(VertexContour, PointAndCountValues)
{
    for (bool closed : {false, true}) {
        CVertexContour c;
        Fill(c, Square(), closed);
        EXPECT_EQ(Ask(c, 10001), (std::vector<double>{0, 0, 0}));
        EXPECT_EQ(Ask(c, 10002), (std::vector<double>{5, 5, 0}));
        // The end point of a closed contour is its head again, while an open one ends at its last
        // vertex. 10011 gives start and end together by the same rule.
        EXPECT_EQ(Ask(c, 10003), closed ? (std::vector<double>{0, 0, 0}) : (std::vector<double>{0, 10, 0}));
        EXPECT_EQ(Ask(c, 10011),
                  closed ? (std::vector<double>{0, 0, 0, 0, 0, 0}) : (std::vector<double>{0, 0, 0, 0, 10, 0}));
        Variant v;
        ASSERT_TRUE(c.GetValue(&v, 10014, nullptr));
        // The count is that of the stored vertices; closing adds a segment but no vertex.
        EXPECT_EQ(v, Variant(4));
        ASSERT_TRUE(c.GetValue(&v, 10008, nullptr));
        EXPECT_EQ(v, Flag(closed));
        ASSERT_TRUE(c.GetValue(&v, 20001, nullptr));
        EXPECT_EQ(v, Flag(true));
        EXPECT_FALSE(c.GetValue(&v, 10, nullptr));
    }
    CVertexContour empty;
    EXPECT_TRUE(Ask(empty, 10001).empty());
    EXPECT_TRUE(Ask(empty, 10011).empty());
    EXPECT_TRUE(Ask(empty, 10015).empty());
    EXPECT_TRUE(Ask(empty, 10018).empty());
    EXPECT_TRUE(Ask(empty, 10016).empty());
}

// Placement of a mirrored insert: the points are transformed and the bulge is
// turned, so the arc still runs the way the entity's does.
TEST(VertexContour, ValuesInAMirroringSystem)
{
    CVertexContour c;
    Fill(c, Square(), false);
    CCoordSystem mirror;
    mirror.SetOrigin(CPoint3D(100, 0, 0));
    mirror.SetScale(CPoint3D(-1, 1, 1));
    const Seg s = ToSeg(AskAt(c, 10015, 1, &mirror));
    // x = 10 becomes 100 - 10 = 90 at both ends, and the arc's 0.5 turns to -0.5 because mirroring
    // reverses its sense.
    EXPECT_EQ(s.sx, 90);
    EXPECT_EQ(s.bulge, -0.5);
    EXPECT_EQ(s.ex, 90);
    EXPECT_EQ(s.ey, 10);
    const std::vector<double> v = AskAt(c, 10005, 1, &mirror);
    EXPECT_EQ(v, (std::vector<double>{0, 0, 1, 90, 0, 0, -0.5}));
    // An object coordinate system gives its extrusion as the normal, the
    // bulge stays as stored (it is seen along that normal).
    CCoordSystem ocs;
    ocs.SetOcs(CPoint3D(0, 0, -1));
    const std::vector<double> w = AskAt(c, 10015, 1, &ocs);
    // With the extrusion pointing down the x axis is reversed, so (10,0) lands on (-10,0).
    EXPECT_EQ(w, (std::vector<double>{0, 0, -1, -10, 0, 0, 0.5, -10, 10, 0}));
}

TEST(VertexContour, HitVertexTriesTheTailFirst)
{
    CVertexContour c;
    Fill(c, {{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}, {0, 0, 0, 0}}, true);
    // Head and tail coincide here, and the answer is the end's 10003 rather than the start's
    // 10001.
    EXPECT_EQ(c.HitVertex(CPoint3D(0, 0, 0), nullptr, 1e-6), 10003);
    EXPECT_EQ(c.HitVertex(CPoint3D(5, 0, 0), nullptr, 1e-6), 10004);
    EXPECT_EQ(c.HitVertex(CPoint3D(9, 9, 0), nullptr, 1e-6), 0);
    CCoordSystem moved;
    moved.SetOrigin(CPoint3D(1, 1, 0));
    // The vertex (5,5) is placed at (6,6) by the system's origin of (1,1).
    EXPECT_EQ(c.HitVertex(CPoint3D(6, 6, 0), &moved, 1e-6), 10004);
    CVertexContour one;
    Fill(one, {{2, 2, 0, 0}}, false);
    // A lone vertex is head and tail at once and is reported as the start.
    EXPECT_EQ(one.HitVertex(CPoint3D(2, 2, 0), nullptr, 1e-6), 10001);
}

TEST(VertexContour, ExtendBoxCoversArcExtremesAndTheClosingSegment)
{
    CBoundingBox box;
    CVertexContour empty;
    EXPECT_FALSE(empty.ExtendBox(&box, nullptr));
    // A refused call leaves the box without an extent, so nothing false is merged into it.
    EXPECT_FALSE(box.IsValidX());
    CVertexContour c;
    // A half circle below the chord from (0,0) to (2,0).
    Fill(c, {{0, 0, 0, 1}, {2, 0, 0, 0}}, false);
    ASSERT_TRUE(c.ExtendBox(&box, nullptr));
    // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle, here of
    // radius 1 about (1,0). Positive runs counterclockwise, which from left to right passes
    // through (1,-1), a point that is no vertex.
    EXPECT_NEAR(box.Min().y, -1.0, 1e-12);
    EXPECT_NEAR(box.Max().y, 0.0, 1e-12);
    // Closed with a bulge on the tail: the closing arc above the chord counts.
    c.Tail()->bulge = 1;
    c.SetClosed(true);
    CBoundingBox closed;
    ASSERT_TRUE(c.ExtendBox(&closed, nullptr));
    EXPECT_NEAR(closed.Max().y, 1.0, 1e-12);
}

TEST(VertexContour, ArcChordsRunBelowTheChordAndEndExactly)
{
    std::vector<CPoint3D> points;
    // Only the end of each chord is collected, so the arc's start is missing from the list.
    // Returning false lets the walk continue.
    ForEachChord(CBulgeVertex(0, 0, 0, 1), CPoint3D(2, 0, 0), 50.0, [&](const CPoint3D&, const CPoint3D& p) {
        points.push_back(p);
        return false;
    });
    ASSERT_GT(points.size(), 4u);
    // The last point is left out because it lies on the chord itself, at y = 0. It is compared
    // exactly below, as the next segment has to begin at the same point.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_LT(points[i].y, 0.0) << i;
        EXPECT_NEAR((points[i] - CPoint3D(1, 0, 0)).Length(), 1.0, 1e-12);
    }
    EXPECT_EQ(points.back(), CPoint3D(2, 0, 0));
    // A clockwise bulge runs above.
    points.clear();
    ForEachChord(CBulgeVertex(0, 0, 0, -1), CPoint3D(2, 0, 0), 50.0, [&](const CPoint3D&, const CPoint3D& p) {
        points.push_back(p);
        return false;
    });
    EXPECT_GT(points[points.size() / 2].y, 0.5);
}

TEST(VertexContour, HitTestFollowsTheArcs)
{
    CCadRenderer renderer; // scale 1, world (0,0) at device (0,0), y up
    CVertexContour c;
    Fill(c, {{0, 0, 0, 1}, {20, 0, 0, 0}}, false);
    // Device (10,10) is world (10,-10), the lowest point of a half circle of radius 10 about
    // (10,0).
    EXPECT_TRUE(c.HitTest(CPickContext(renderer, 10, 10, 2))); // bottom of the half circle (device y down)
    EXPECT_FALSE(c.HitTest(CPickContext(renderer, 10, 0, 2))); // the chord is no segment
    EXPECT_FALSE(c.HitTest(CPickContext(renderer, 10, -10, 2)));
    c.SetClosed(true);
    // The tail's bulge is 0, so the closing segment runs straight from (20,0) to (0,0), through
    // the picked point.
    EXPECT_TRUE(c.HitTest(CPickContext(renderer, 10, 0, 2))); // now the closing segment is
    CVertexContour empty;
    EXPECT_FALSE(empty.HitTest(CPickContext(renderer, 0, 0, 100)));
}


// Vertices come from shared blocks: many contours filled, emptied and filled
// again on several threads at once keep every vertex whole and apart.
TEST(VertexContour, VerticesOfManyContoursOnManyThreadsStayApart)
{
    constexpr int kThreads = 4, kContours = 8, kVertices = 3000;
    // The tag and the index go into every vertex, so one that was overwritten or given out twice
    // shows up as a wrong value. Multiples of 0.25 are exact in binary, which allows the plain
    // comparison in the check.
    auto fill = [](CVertexContour& c, int tag) {
        for (int i = 0; i < kVertices; ++i)
            ASSERT_TRUE(c.AddVertex(CPoint3D(tag, i, -tag), i * 0.25));
    };
    auto whole = [](const CVertexContour& c, int tag) {
        int i = 0;
        for (CListNode* n = c.getHead(); n; n = n->getNext(), ++i) {
            const CVertexNode* v = CVertexContour::Node(n);
            if (reinterpret_cast<std::uintptr_t>(v) % alignof(CVertexNode) != 0 || v->x != tag || v->y != i ||
                v->z != -tag || v->bulge != i * 0.25)
                return false;
        }
        // A chain cut short fails here even if each vertex still in it is right.
        return i == kVertices;
    };
    std::vector<std::thread> threads;
    // Each thread adds only to its own element, and the counts are read after the joins, so no
    // lock is needed.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<CVertexContour> contours(kContours);
            for (int round = 0; round < 3; ++round) {
                for (int k = 0; k < kContours; ++k) {
                    // The odd contours still hold the previous round's vertices; filling on top of
                    // them would leave 6000 instead of 3000.
                    contours[size_t(k)].deleteAll();
                    fill(contours[size_t(k)], t * 100 + k + round);
                }
                // Checked only after all eight are filled, so that damage done to an earlier
                // contour by filling a later one is seen. Tags differ by k within a thread and by
                // 100 between threads.
                for (int k = 0; k < kContours; ++k)
                    failures[size_t(t)] += whole(contours[size_t(k)], t * 100 + k + round) ? 0 : 1;
                // Every other contour emptied before the next round fills them all.
                for (int k = 0; k < kContours; k += 2)
                    contours[size_t(k)].deleteAll();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
}

} // namespace
