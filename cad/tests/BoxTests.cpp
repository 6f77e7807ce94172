/*
 * Tests boxes that grow as coordinates reach them, and coordinate systems that carry local points
 * into the world. The box tests read the bounds after each step together with the returned flag,
 * which tells whether anything moved. Boxes can be chained to a parent, so some tests grow a child
 * and then look at its ancestors. The coordinate system tests derive axes from an extrusion
 * direction, then combine origin, rotation and scale and compare the mapped points, with a
 * tolerance where rounding enters.
 */
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(BoundingBox, NewBoxIsEmptyOnEveryAxis)
{
    CBoundingBox box;
    EXPECT_FALSE(box.IsValidX());
    EXPECT_FALSE(box.IsValidY());
    EXPECT_FALSE(box.IsValidZ());
    double v[6];
    EXPECT_EQ(box.GetValues(v), 6);
    // Minimum first, then maximum, and inverted: the first real coordinate lies below 1e31 and
    // above -1e31, so it sets both bounds at once.
    const double expected[6] = {1e31, 1e31, 1e31, -1e31, -1e31, -1e31};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], expected[i]);
}

TEST(BoundingBox, ExtendPointReportsChange)
{
    CBoundingBox box;
    EXPECT_TRUE(box.ExtendPoint(CPoint3D(1, 2, 3)));
    EXPECT_TRUE(box.IsValidX() && box.IsValidY() && box.IsValidZ());
    EXPECT_EQ(box.Min(), CPoint3D(1, 2, 3));
    EXPECT_EQ(box.Max(), CPoint3D(1, 2, 3));
    EXPECT_FALSE(box.ExtendPoint(CPoint3D(1, 2, 3)));
}

TEST(BoundingBox, AxesAreValidOnTheirOwn)
{
    CBoundingBox onlyX, target;
    onlyX.ExtendX(5);
    EXPECT_TRUE(onlyX.IsValidX());
    EXPECT_FALSE(onlyX.IsValidY());
    EXPECT_FALSE(onlyX.IsValidXY());
    target.ExtendPoint(CPoint3D(0, 0, 0));
    // X grows from 0..0 to 0..5. Y and Z of onlyX are still inverted and must leave the target's
    // zeros alone.
    EXPECT_TRUE(target.ExtendByBox(onlyX));
    EXPECT_EQ(target.Min(), CPoint3D(0, 0, 0));
    EXPECT_EQ(target.Max(), CPoint3D(5, 0, 0));
    // An empty box changes nothing.
    CBoundingBox empty;
    EXPECT_FALSE(target.ExtendByBox(empty));
}

TEST(BoundingBox, GrowthPassesThroughParents)
{
    // Declared outermost first, so that each parent outlives the box holding its address.
    CBoundingBox drawing;
    CBoundingBox block(&drawing);
    CBoundingBox entity(&block);
    EXPECT_TRUE(entity.ExtendPoint(CPoint3D(10, 0, 0)));
    EXPECT_EQ(drawing.Max(), CPoint3D(10, 0, 0));
    EXPECT_EQ(block.Max(), CPoint3D(10, 0, 0));
    // A point already inside changes nothing anywhere.
    EXPECT_FALSE(entity.ExtendPoint(CPoint3D(10, 0, 0)));
    // A sibling grows the common parent; emptying a child never shrinks it.
    CBoundingBox sibling(&block);
    EXPECT_TRUE(sibling.Extend(CPoint3D(-1, -2, -3), CPoint3D(0, 0, 0)));
    EXPECT_EQ(drawing.Min(), CPoint3D(-1, -2, -3));
    entity.Reset();
    EXPECT_EQ(drawing.Max(), CPoint3D(10, 0, 0));
    // The parent changing alone still counts as a change of the child.
    CBoundingBox parent;
    CBoundingBox child(&parent);
    child.ExtendPoint(CPoint3D(1, 1, 1));
    // The child keeps (1, 1, 1), so the next call moves none of its own bounds. It must still go
    // on to the parent; stopping early would leave the parent empty.
    parent.Reset();
    EXPECT_TRUE(child.ExtendPoint(CPoint3D(1, 1, 1)));
    EXPECT_EQ(parent.Max(), CPoint3D(1, 1, 1));
}

TEST(BoundingBox, CopyExtentsAndSetValuesDoNotPropagate)
{
    CBoundingBox parent;
    CBoundingBox child(&parent);
    const double v[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(child.SetValues(v), 6);
    EXPECT_FALSE(parent.IsValidX());
    CBoundingBox other;
    other.CopyExtents(child);
    EXPECT_EQ(other.Parent(), nullptr);
    EXPECT_EQ(other.Max(), CPoint3D(1, 1, 1));
}

TEST(BoundingBox, Corners)
{
    CBoundingBox box;
    box.Extend(CPoint3D(0, 0, 0), CPoint3D(1, 2, 3));
    // The index works as bits: 1 picks the maximum of x, 2 of y, 4 of z. So 3 gives (1, 2, 0) and
    // 5 has maximum x but minimum y. From 8 up the answer is the centre, which also catches a -1
    // turned unsigned.
    EXPECT_EQ(box.Corner(0), CPoint3D(0, 0, 0));
    EXPECT_EQ(box.Corner(3), CPoint3D(1, 2, 0));
    EXPECT_EQ(box.Corner(4), CPoint3D(0, 0, 3));
    EXPECT_EQ(box.Corner(7), CPoint3D(1, 2, 3));
    EXPECT_EQ(box.Corner(9), CPoint3D(0.5, 1, 1.5));
    EXPECT_EQ(box.Corner(unsigned(-1)), CPoint3D(0.5, 1, 1.5));
    EXPECT_EQ(box.CornerX(5), 1.0);
    EXPECT_EQ(box.CornerY(5), 0.0);
    EXPECT_EQ(box.CornerY(6), 2.0);
    EXPECT_EQ(box.CornerX(8), 0.5);
    CCoordSystem moved;
    moved.SetOrigin(CPoint3D(10, 20, 30));
    EXPECT_EQ(box.Corner(7, &moved), CPoint3D(11, 22, 33));
}

TEST(BoundingBox, NaNCoordinatesAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CBoundingBox box;
    // Comparisons with NaN are false, so no bound may move; in the mixed point below only y
    // counts.
    EXPECT_FALSE(box.ExtendPoint(CPoint3D(nan, nan, nan)));
    EXPECT_FALSE(box.IsValidX());
    EXPECT_TRUE(box.ExtendPoint(CPoint3D(nan, 1, nan)));
    EXPECT_FALSE(box.IsValidX());
    EXPECT_TRUE(box.IsValidY());
}

struct AxisCase {
    CPoint3D n;
    CPoint3D ax, ay, az;
};

TEST(CoordSystem, ArbitraryAxisTable)
{
    // 1/64 is a power of two and exact as a double, so b is the very next value below the limit.
    const double k = 1.0 / 64.0;
    const double b = std::nextafter(k, 0.0);
    auto unit = [](CPoint3D p) {
        p.Normalize();
        return p;
    };
    // The limit applies to the direction as given. Normalizing (k, k, 1) first would shrink k
    // below 1/64 and choose the Y helper instead of Z.
    const AxisCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Exactly 1/64 in x and y: the world Z axis is the helper.
        {{k, k, 1},
         unit(CPoint3D(-k, k, 0)),
         unit(CPoint3D(k, k, 1).UnitCross(unit(CPoint3D(-k, k, 0)))),
         unit(CPoint3D(k, k, 1))},
        // Just below in both: the world Y axis is the helper.
        {{b, b, 1},
         unit(CPoint3D(1, 0, -b)),
         unit(CPoint3D(b, b, 1).UnitCross(unit(CPoint3D(1, 0, -b)))),
         unit(CPoint3D(b, b, 1))},
    };
    for (const AxisCase& c : cases) {
        CPoint3D ax, ay, az;
        CCoordSystem::ArbitraryAxis(c.n, &ax, &ay, &az);
        EXPECT_TRUE(ax.IsEqual(c.ax, 1e-12)) << c.n.x << " " << c.n.z;
        EXPECT_TRUE(ay.IsEqual(c.ay, 1e-12)) << c.n.x << " " << c.n.z;
        EXPECT_TRUE(az.IsEqual(c.az, 1e-12)) << c.n.x << " " << c.n.z;
    }
}

TEST(CoordSystem, DegenerateExtrusionGivesFiniteZeroAxes)
{
    CPoint3D ax, ay, az;
    CCoordSystem::ArbitraryAxis(CPoint3D(0, 0, 0), &ax, &ay, &az);
    // NaN equals nothing, so these comparisons also fail if the zero length was divided by.
    EXPECT_EQ(ax, CPoint3D(0, 0, 0));
    EXPECT_EQ(az, CPoint3D(0, 0, 0));
}

TEST(CoordSystem, ExtrusionMinusZMirrorsX)
{
    CCoordSystem cs;
    cs.SetOcs(CPoint3D(0, 0, -1));
    EXPECT_TRUE(cs.ToWorld(CPoint3D(1, 2, 3)).IsEqual(CPoint3D(-1, 2, -3), 1e-15));
    EXPECT_TRUE(cs.DirToWorld(CPoint3D(1, 0, 0)).IsEqual(CPoint3D(-1, 0, 0), 1e-15));
    cs.ClearOcs();
    EXPECT_EQ(cs.ToWorld(CPoint3D(1, 2, 3)), CPoint3D(1, 2, 3));
}

TEST(CoordSystem, RotateScaleAndOrigin)
{
    CCoordSystem cs;
    cs.SetOrigin(CPoint3D(10, 0, 0));
    cs.RotateZ(1.5707963267948966);
    cs.Scale(CPoint3D(2, 1, 1));
    // Scale acts first, then rotation, then origin: (1, 0, 0) becomes (2, 0, 0), turns to (0, 2,
    // 0) and lands on (10, 2, 0).
    EXPECT_TRUE(cs.ToWorldXYZ(1, 0, 0).IsEqual(CPoint3D(10, 2, 0), 1e-15));
    EXPECT_DOUBLE_EQ(cs.MeanScale(), 4.0 / 3.0);
    // The offset is in local units, so it takes the same path as the point above.
    cs.MoveOrigin(CPoint3D(1, 0, 0));
    EXPECT_TRUE(cs.Origin().IsEqual(CPoint3D(10, 2, 0), 1e-15));
}

TEST(CoordSystem, GetValuesAndIsEqual)
{
    CCoordSystem a;
    double v[12];
    EXPECT_EQ(a.GetValues(v), 12);
    // The last three values are the scales.
    const double expected[12] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
    CCoordSystem b;
    b.SetScale(CPoint3D(3, 3, 3));
    EXPECT_FALSE(a.IsEqual(b, 0)); // the scales differ
    a.SetScale(CPoint3D(3, 3, 3));
    EXPECT_TRUE(a.IsEqual(b, 0));
    // This extrusion yields the world axes anyway, so only the flag tells the two systems apart,
    // and no tolerance covers that.
    b.SetOcs(CPoint3D(0, 0, 1));
    EXPECT_FALSE(a.IsEqual(b, 1)); // the flags differ
    a.SetOcs(CPoint3D(0, 0, 1));
    EXPECT_TRUE(a.IsEqual(b, 0));
    b.SetOrigin(CPoint3D(0, 0, 1e-7));
    // A difference equal to the tolerance still counts as equal.
    EXPECT_TRUE(a.IsEqual(b, 1e-7));
    EXPECT_FALSE(a.IsEqual(b, 1e-8));
    b.GetValues(v);
    EXPECT_EQ(v[8], 1.0);
    EXPECT_EQ(v[9], 3.0);
}

} // namespace
