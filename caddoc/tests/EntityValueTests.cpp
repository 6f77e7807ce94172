/*
 * Pins down the value layer that turns geometry into Variant answers: points, boxes, segments,
 * vertex lists and coordinate records become flat arrays of doubles, while flags, integers,
 * numbers and texts become scalars. Callers read elements by fixed position, so the tests fix
 * array lengths as well as contents. The same positions decide which elements ScaleByWidening may
 * multiply, and so the Put functions and the scaling have to agree on one layout. Further tests
 * cover reading selectors back out of Variants, comparing vectors within a tolerance, and the
 * normal and bulge sign that a coordinate system yields.
 */
#include "TestSupport.h"

#include "cad/Angle.h"
#include "cad/Arc.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"

#include <cmath>

namespace {

using mox::com::VT_BOOL;
using mox::com::VT_I4;
using mox::com::VT_R8;

TEST(EntityValue, ShapesHaveExactlyTheirLength)
{
    CCoordSystem system;
    system.SetOrigin(CPoint3D(1, 2, 3));
    const CBulgeVertex v1(1, 0, 0, 0.5), v2(2, 0, 0, 0);
    const CBulgeVertex* vs[2] = {&v1, &v2};
    CArc arc(2.0, 0.0, HalfPi());
    CBoundingBox box;
    struct Case {
        const char* name;
        std::function<bool(Variant&)> put;
        // Vertex lists take 3 + 4 * n doubles, a normal and then x, y, z and bulge per vertex: 11
        // for two vertices, 3 for none.
        size_t length;
    } cases[] = {
        {"point", [&](Variant& r) { return PutPoint(r, &system, CPoint3D(1, 1, 1)); }, 3},
        {"two points", [&](Variant& r) { return PutTwoPoints(r, &system, v1, v2); }, 6},
        {"box", [&](Variant& r) { return PutBox(r, box); }, 6},
        {"segment", [&](Variant& r) { return PutBulgeSegment(r, &system, v1, v2); }, 10},
        {"arc segment", [&](Variant& r) { return PutArcSegment(r, &system, arc, false); }, 10},
        {"vertex list", [&](Variant& r) { return PutVertexList(r, &system, 2, vs); }, 11},
        {"no vertex", [&](Variant& r) { return PutVertexList(r, &system, 0, vs); }, 3},
        {"coordinate record", [&](Variant& r) { return PutCoordRecord(r, system); }, 15},
    };
    for (const Case& k : cases) {
        // A fresh result, and one that held a longer array before: the
        // answer has its own length either way.
        for (size_t before : {size_t(0), size_t(20)}) {
            // 20 exceeds the longest answer, 15, so a Put function that only overwrote the front
            // would show up as a wrong size.
            Variant r = before ? Variant(std::vector<double>(before, 7.0)) : Variant();
            ASSERT_TRUE(k.put(r)) << k.name;
            ASSERT_NE(r.doubles(), nullptr) << k.name;
            EXPECT_EQ(r.doubles()->size(), k.length) << k.name << " " << before;
        }
    }
    Variant r;
    PutBox(r, box);
    // An empty box is inside out, minimum 1e31 and maximum -1e31, so a reader can tell it from a
    // box of zero size.
    EXPECT_EQ(Doubles(r), (std::vector<double>{1e31, 1e31, 1e31, -1e31, -1e31, -1e31}));
    PutCoordRecord(r, system);
    // The system's origin comes first, and the scale of 1, 1, 1 sits at indexes 9 to 11.
    EXPECT_EQ(Doubles(r), (std::vector<double>{1, 2, 3, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
}

TEST(EntityValue, ScalarKinds)
{
    Variant r;
    ASSERT_TRUE(PutFlag(r, true));
    EXPECT_EQ(r.vt(), VT_BOOL);
    bool b = false;
    ASSERT_EQ(r.toBool(b), mox::com::S_OK);
    EXPECT_TRUE(b);
    // A true flag is delivered as 1, not automation's -1.
    std::int32_t asNumber = 0;
    ASSERT_EQ(r.toLong(asNumber), mox::com::S_OK);
    EXPECT_EQ(asNumber, 1);
    ASSERT_TRUE(PutFlag(r, false));
    ASSERT_EQ(r.toLong(asNumber), mox::com::S_OK);
    EXPECT_EQ(asNumber, 0);
    ASSERT_TRUE(PutInteger(r, 4));
    EXPECT_EQ(r.vt(), VT_I4);
    ASSERT_TRUE(PutNumber(r, 2.5));
    EXPECT_EQ(r.vt(), VT_R8);
    ASSERT_TRUE(PutCoordinate(r, nullptr, CPoint3D(1, 2, 3), 2));
    EXPECT_EQ(r, Variant(3.0));
    // Coordinate indexes run from 0 to 2; 3 is refused instead of reading past z.
    EXPECT_FALSE(PutCoordinate(r, nullptr, CPoint3D(1, 2, 3), 3));
    ASSERT_TRUE(PutText(r, "Layer_1"));
    EXPECT_EQ(r, Variant("Layer_1"));
}

TEST(EntityValue, ArcSegmentForwardAndReversed)
{
    // A segment holds the normal at 0 to 2, the start at 3 to 5, the bulge at 6 and the end at 7
    // to 9. This quarter circle of radius 2 runs from (2, 0) to (0, 2), and its bulge is tan(90 /
    // 4 degrees) = sqrt(2) - 1. Reversing swaps the ends and negates the bulge.
    CArc arc(2.0, 0.0, HalfPi());
    Variant r;
    ASSERT_TRUE(PutArcSegment(r, nullptr, arc, false));
    std::vector<double> v = Doubles(r);
    EXPECT_NEAR(v[3], 2, 1e-12);
    EXPECT_NEAR(v[6], std::sqrt(2.0) - 1, 1e-12);
    EXPECT_NEAR(v[8], 2, 1e-12);
    ASSERT_TRUE(PutArcSegment(r, nullptr, arc, true));
    v = Doubles(r);
    EXPECT_NEAR(v[4], 2, 1e-12);
    EXPECT_NEAR(v[6], 1 - std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(v[7], 2, 1e-12);
    // Wrapping through 0: from 270 to 90 degrees is a half circle.
    CArc wrap(1.0, ThreeHalfPi(), HalfPi());
    // The sweep 90 - 270 = -180 has to gain a full turn to become 180; tan(180 / 4 degrees) is
    // then 1.
    PutArcSegment(r, nullptr, wrap, false);
    EXPECT_NEAR(Doubles(r)[6], 1.0, 1e-12);
}

TEST(EntityValue, SelectorsAreIntegersOrTexts)
{
    std::int32_t n = -5;
    EXPECT_TRUE(IntegerSelector(Variant(3), &n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(IntegerSelector(Variant(short(-1)), &n));
    EXPECT_EQ(n, -1);
    // The Variant's type decides, not its value: a whole-numbered double or a numeric text is no
    // integer selector.
    EXPECT_FALSE(IntegerSelector(Variant(2.0), &n));
    EXPECT_FALSE(IntegerSelector(Variant("2"), &n));
    EXPECT_FALSE(IntegerSelector(Variant(), &n));
    std::int32_t target = 7;
    // A by-reference Variant is followed to its target.
    EXPECT_TRUE(IntegerSelector(Variant::byRef(&target), &n));
    EXPECT_EQ(n, 7);
    ASSERT_NE(TextSelector(Variant("TAG")), nullptr);
    EXPECT_EQ(TextSelector(Variant(1)), nullptr);
}

TEST(EntityValue, EqualVectorsWithinTolerance)
{
    const Variant a(std::vector<double>{1, 2, 3});
    // The tolerance applies to elements: 0.0005 off passes and 0.002 fails. Differing lengths or a
    // scalar are unequal whatever the tolerance.
    EXPECT_TRUE(EqualVectors(a, Variant(std::vector<double>{1, 2, 3.0005}), 0.001));
    EXPECT_FALSE(EqualVectors(a, Variant(std::vector<double>{1, 2, 3.002}), 0.001));
    EXPECT_FALSE(EqualVectors(a, Variant(std::vector<double>{1, 2}), 0.001));
    EXPECT_FALSE(EqualVectors(a, Variant(1.0), 0.001));
}

// Widening by 2: which elements of which answers are scaled.
TEST(EntityValue, WideningScalesCoordinatesOfTheScaledIds)
{
    // Only the two points, at 3 to 5 and 7 to 9, may grow; scaling the normal or the bulge would
    // change direction or curvature.
    const std::vector<double> seg{0, 0, 1, 1, 2, 3, 0.5, 4, 5, 6};
    const std::vector<double> vtx{0, 0, 1, 1, 2, 3, 0.25};
    // The id alone selects the rule: 10011 and 10026 get the same six doubles, yet only the first
    // is scaled, and 40 is scaled where -40 is not.
    struct Case {
        int id;
        Variant in;
        Variant out;
    } cases[] = {
        {40, Variant(5.0), Variant(10.0)},
        {-40, Variant(5.0), Variant(5.0)},
        {10013, Variant(3.0), Variant(6.0)},
        {50, Variant(1.0), Variant(1.0)},
        {10014, Variant(4), Variant(4)},
        {10001, Variant(std::vector<double>{1, 2, 3}), Variant(std::vector<double>{2, 4, 6})},
        {10004, Variant(std::vector<double>{1, 2, 3}), Variant(std::vector<double>{2, 4, 6})},
        {-10, Variant(1.0), Variant(1.0)},
        {10011, Variant(std::vector<double>{1, 2, 3, 4, 5, 6}), Variant(std::vector<double>{2, 4, 6, 8, 10, 12})},
        {10012, Variant(std::vector<double>{1, 2, 3, 4, 5, 6}), Variant(std::vector<double>{2, 4, 6, 8, 10, 12})},
        {10015, Variant(seg), Variant(std::vector<double>{0, 0, 1, 2, 4, 6, 0.5, 8, 10, 12})},
        {10019, Variant(seg), Variant(std::vector<double>{0, 0, 1, 2, 4, 6, 0.5, 8, 10, 12})},
        {10017, Variant(vtx), Variant(std::vector<double>{0, 0, 1, 2, 4, 6, 0.25})},
        {10026, Variant(std::vector<double>{1, 2, 3, 4, 5, 6}), Variant(std::vector<double>{1, 2, 3, 4, 5, 6})},
        {10030, Variant(std::vector<double>(15, 1.0)), Variant(std::vector<double>(15, 1.0))},
    };
    for (Case& k : cases) {
        Variant v = k.in;
        ScaleByWidening(v, k.id, 2.0);
        EXPECT_EQ(v, k.out) << k.id;
        Variant same = k.in;
        // A factor of 1 must leave every answer exactly equal, including the ids that scale.
        ScaleByWidening(same, k.id, 1.0);
        EXPECT_EQ(same, k.in) << k.id;
    }
}

// A point answered into a caller's 20-element array leaves exactly a point:
// scaling it as a vertex list afterwards finds no stale triples to scale.
TEST(EntityValue, ReusedArrayKeepsNoStaleTail)
{
    Variant r(std::vector<double>(20, 1.0));
    ASSERT_TRUE(PutPoint(r, nullptr, CPoint3D(1, 2, 3)));
    // Id 10017 skips the three normal elements, so a bare point passes through unchanged.
    ScaleByWidening(r, 10017, 2.0);
    EXPECT_EQ(Doubles(r), (std::vector<double>{1, 2, 3}));
}

TEST(EntityValue, NormalAndBulgeFollowTheSystem)
{
    EXPECT_EQ(SystemNormal(nullptr), CPoint3D(0, 0, 1));
    CCoordSystem s;
    s.SetOcs(CPoint3D(0, 0, -1));
    EXPECT_EQ(SystemNormal(&s), CPoint3D(0, 0, -1));
    EXPECT_EQ(SystemBulge(&s, 0.5), 0.5);
    // Clearing the OCS leaves the scale as the only influence on the sign.
    s.ClearOcs();
    // Mirroring one axis reverses the sense of rotation, so 0.5 becomes -0.5; with both x and y
    // negative the product is positive and the sign stays.
    s.SetScale(CPoint3D(1, -1, 1));
    EXPECT_EQ(SystemBulge(&s, 0.5), -0.5);
    s.SetScale(CPoint3D(-2, -2, 1)); // a half turn, not a mirror
    EXPECT_EQ(SystemBulge(&s, 0.5), 0.5);
}

} // namespace
