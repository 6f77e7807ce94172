/*
 * Checks the arc mathematics: angle reduction, conversion between bulges and arcs, bounding boxes,
 * sampling ranges and tangent arcs. Angles are in radians, and a bulge is the tangent of a quarter
 * of the sweep, positive when counter-clockwise. Most expected values come from circles simple
 * enough to work out by hand, many of them over the chord from (0,0) to (2,0). The box test under
 * changing placements instead compares against densely sampled points.
 */
#include "cad/Arc.h"
#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/BulgeVertex.h"
#include "cad/CoordSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include <limits>

namespace {

// A quarter circle sweeps Pi/2, a quarter of that is Pi/8, and the tangent is about 0.4142. Its
// reciprocal, about 2.4142, is the tangent of 3 Pi/8 and so the bulge of the three-quarter circle
// used below.
const double kTan8 = std::tan(Pi() / 8); // bulge of a quarter circle

TEST(Angle, NormalizesIntoZeroToTwoPi)
{
    struct Case {
        double in, out;
    };
    // The last case guards the upper end: -1e-18 + 2 Pi rounds to 2 Pi itself in a double, which
    // lies outside the half-open range, so 0 is expected.
    const Case cases[] = {
        {-0.5, TwoPi() - 0.5},
        {7.0, 7.0 - TwoPi()},
        {TwoPi(), 0.0},
        {-TwoPi(), 0.0},
        {1.0, 1.0},
        // Huge magnitudes are reduced by remainder, not by endless subtraction.
        {1e300, std::fmod(1e300, TwoPi())},
        {-1e-18, 0.0},
    };
    for (const Case& c : cases) {
        const double v = CAngle(c.in);
        EXPECT_DOUBLE_EQ(v, c.out) << c.in;
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, TwoPi());
    }
    // Infinity has no remainder, so the result is NaN and not some arbitrary angle.
    EXPECT_TRUE(std::isnan(double(CAngle(std::numeric_limits<double>::infinity()))));
}

// The angles 0.001 and 2 Pi - 0.001 are 0.002 apart across zero, though their plain difference is
// nearly 2 Pi. The comparison must take the short way round.
TEST(Angle, IsEqualAcrossTheSeam)
{
    EXPECT_TRUE(CAngle(0.001).IsEqual(CAngle(TwoPi() - 0.001), 0.01));
    EXPECT_TRUE(CAngle(0.001).IsEqual(-0.001, 0.01));
    EXPECT_FALSE(CAngle(0.1).IsEqual(CAngle(0.2), 0.01));
}

TEST(ArcMath, TableOfFreeFunctions)
{
    EXPECT_FALSE(IsMajorSweep(0, Pi()));
    EXPECT_TRUE(IsMajorSweep(0, Pi() + 1e-9));
    EXPECT_FALSE(IsMajorSweep(ThreeHalfPi(), QuarterPi()));
    EXPECT_DOUBLE_EQ(BulgeRadius(2, 1), 1.0);
    EXPECT_DOUBLE_EQ(BulgeRadius(2, kTan8), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(SampleStep(0.1), SampleStep(0.5));
    EXPECT_NEAR(SampleStep(0.5), 1.3195, 1e-4);
    EXPECT_NEAR(SampleStep(100), 0.1585, 1e-4);
    EXPECT_EQ(Sign(-3), -1);
    EXPECT_EQ(Sign(0), 0);
    EXPECT_EQ(MinorArcBulge(0, 1), 0.0);
    EXPECT_EQ(MajorArcBulge(-1, 1), 0.0);
}

TEST(ArcMath, SampleStepIsNeverZeroOrNaN)
{
    // Sampling loops advance by this step; a zero or NaN step would never end them.
    for (double x : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -5.0}) {
        const double s = SampleStep(x);
        EXPECT_GT(s, 0.0) << x;
        // The check above already fails on NaN; this one catches an infinite step.
        EXPECT_TRUE(std::isfinite(s)) << x;
    }
}

// The length is radius times sweep, and the bulge's sign does not matter. Over a chord of 2 the
// quarter and the three-quarter circle both have radius √2, so their lengths differ by a factor of
// three.
TEST(ArcMath, BulgeSegmentLength)
{
    const CPoint3D p(0, 0, 0), q(2, 0, 0);
    EXPECT_DOUBLE_EQ(BulgeSegmentLength(p, 0, q), 2.0);
    EXPECT_NEAR(BulgeSegmentLength(p, 1, q), Pi(), 1e-12); // half circle, r = 1
    EXPECT_NEAR(BulgeSegmentLength(p, kTan8, q), Pi() / 2 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(BulgeSegmentLength(p, -1 / kTan8, q), 1.5 * Pi() * std::sqrt(2.0), 1e-12); // three quarters
    // Coincident end points with a bulge have no arc: length 0, not NaN.
    EXPECT_EQ(BulgeSegmentLength(p, 0.5, p), 0.0);
    EXPECT_EQ(BulgeSegmentLength(p, -3, p), 0.0);
}

struct CentreCase {
    double bulge;
    CPoint3D centre;
    double radius;
};

// With chord 2 and radius √2 the centre lies √(2 - 1) = 1 off the chord's midpoint (1,0). The sign
// of the bulge picks the side, and passing from a minor to a major arc flips it; a half circle has
// its centre on the chord.
TEST(BulgeVertex, ArcCentreTable)
{
    const CentreCase cases[] = {
        {1, {1, 0, 0}, 1},
        {-1, {1, 0, 0}, 1},
        {kTan8, {1, 1, 0}, std::sqrt(2.0)},
        {-kTan8, {1, -1, 0}, std::sqrt(2.0)},
        {1 / kTan8, {1, -1, 0}, std::sqrt(2.0)}, // major counter-clockwise: centre right
        {-1 / kTan8, {1, 1, 0}, std::sqrt(2.0)}, // major clockwise: centre left
    };
    for (const CentreCase& c : cases) {
        CPoint3D centre;
        double r = 0;
        ASSERT_TRUE(CBulgeVertex(0, 0, 0, c.bulge).ArcCentre(CPoint3D(2, 0, 0), &centre, &r)) << c.bulge;
        EXPECT_TRUE(centre.IsEqual(c.centre, 1e-12)) << c.bulge;
        EXPECT_NEAR(r, c.radius, 1e-12) << c.bulge;
    }
    CPoint3D centre;
    double r = 0;
    // No centre exists without a bulge, nor without a chord, and both are reported by the return
    // value.
    EXPECT_FALSE(CBulgeVertex(0, 0, 0, 0).ArcCentre(CPoint3D(2, 0, 0), &centre, &r));
    EXPECT_FALSE(CBulgeVertex(1, 1, 0, 0.5).ArcCentre(CPoint3D(1, 1, 0), &centre, &r));
}

// The sweep keeps its sign and is not folded into -Pi to Pi: bulge -3 gives -4 atan(3), about
// -4.996.
TEST(BulgeVertex, ArcGeometrySweep)
{
    CPoint3D c;
    double r, sweep;
    ASSERT_TRUE(CBulgeVertex(0, 0, 0, kTan8).ArcGeometry(CPoint3D(2, 0, 0), &c, &r, &sweep));
    EXPECT_NEAR(sweep, HalfPi(), 1e-12);
    ASSERT_TRUE(CBulgeVertex(0, 0, 0, -3).ArcGeometry(CPoint3D(2, 0, 0), &c, &r, &sweep));
    EXPECT_LT(sweep, -Pi());
    EXPECT_NEAR(sweep, -4 * std::atan(3.0), 1e-12);
}

TEST(BulgeVertex, PointAtFollowsTheArc)
{
    const CBulgeVertex v(0, 0, 0, 1); // counter-clockwise half circle over (0,0)-(2,0) runs below the chord
    EXPECT_TRUE(v.PointAt(CPoint3D(2, 0, 0), 0.5).IsEqual(CPoint3D(1, -1, 0), 1e-12));
    EXPECT_TRUE(v.PointAt(CPoint3D(2, 0, 0), 1.0).IsEqual(CPoint3D(2, 0, 0), 1e-12));
    // A straight segment is interpolated linearly. Tolerance 0 works because a quarter of 2 and of
    // 4 are exact in binary.
    EXPECT_TRUE(CBulgeVertex(0, 0, 0, 0).PointAt(CPoint3D(2, 4, 0), 0.25).IsEqual(CPoint3D(0.5, 1, 0), 0));
}

// SetFromBulge returns 1 for an arc stored counter-clockwise, -1 for one left clockwise and 0 when
// there is no arc. Callers need the -1, because start and end alone do not tell the direction.
TEST(Arc, BulgeToArcAndBack)
{
    // Counter-clockwise quarter circle from (2,0) to (0,2) around the origin.
    const CBulgeVertex v(2, 0, 0, kTan8);
    CArc arc;
    ASSERT_EQ(arc.SetFromBulge(v, CPoint3D(0, 2, 0), false), 1);
    EXPECT_TRUE(arc.Centre().IsEqual(CPoint3D(0, 0, 0), 1e-12));
    EXPECT_NEAR(arc.radius, 2.0, 1e-12);
    EXPECT_NEAR(arc.start, 0.0, 1e-12);
    EXPECT_NEAR(arc.end, HalfPi(), 1e-12);
    const CBulgeVertex back(arc);
    EXPECT_TRUE(back.IsEqual(v, 1e-12));
    EXPECT_NEAR(back.bulge, kTan8, 1e-12);

    // Clockwise: with swap the ends are exchanged and the arc runs counter-clockwise.
    const CBulgeVertex cw(0, 2, 0, -kTan8);
    CArc swapped, kept;
    EXPECT_EQ(swapped.SetFromBulge(cw, CPoint3D(2, 0, 0), true), 1);
    EXPECT_NEAR(swapped.start, 0.0, 1e-12);
    EXPECT_NEAR(swapped.end, HalfPi(), 1e-12);
    EXPECT_EQ(kept.SetFromBulge(cw, CPoint3D(2, 0, 0), false), -1);
    // Without the swap the start stays at the segment's first point, (0,2), which is at angle
    // Pi/2.
    EXPECT_NEAR(kept.start, HalfPi(), 1e-12);

    // A major arc comes back with a bulge above 1; a straight segment gives no arc.
    CArc big(1, 0, ThreeHalfPi());
    EXPECT_NEAR(CBulgeVertex(big).bulge, 1 / kTan8, 1e-12);
    CArc none;
    EXPECT_EQ(none.SetFromBulge(CBulgeVertex(0, 0, 0, 0), CPoint3D(1, 0, 0), true), 0);
}

// The first arc runs from 3 Pi/2 through 0 and Pi/2 to Pi, so it touches all four extremes
// although it covers three quarters of the circle. The second passes only the top one, and its
// other limits come from its end points at √0.5.
TEST(Arc, ExtendBoxAddsQuadrantExtremesInTheSweep)
{
    CBoundingBox box;
    const CCoordSystem world;
    CArc wrap(1, ThreeHalfPi(), Pi());
    wrap.ExtendBox(&box, &world);
    EXPECT_NEAR(box.Min().x, -1, 1e-12);
    EXPECT_NEAR(box.Max().x, 1, 1e-12);
    EXPECT_NEAR(box.Min().y, -1, 1e-12);
    EXPECT_NEAR(box.Max().y, 1, 1e-12);

    CBoundingBox small;
    CArc top(1, QuarterPi(), 3 * QuarterPi());
    top.ExtendBox(&small, &world);
    EXPECT_NEAR(small.Max().y, 1, 1e-12);
    EXPECT_NEAR(small.Min().y, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(small.Max().x, std::sqrt(0.5), 1e-12);
}

// Arcs boxed under placements that turn, mirror and tilt them, asked for in
// turn: each box reaches as far along each world axis as the placed arc's
// points do, and no further.
TEST(Arc, ExtendBoxUnderChangingPlacementsReachesTheArcsFurthestPoints)
{
    // In order: the untouched system, a turn by 30 degrees, a mirror in x, a tilted plane, and a
    // quarter turn with a shifted origin.
    std::vector<CCoordSystem> systems(5);
    systems[1].RotateZ(Pi() / 6);
    systems[2].Scale(CPoint3D(-1, 1, 1));
    systems[3].SetOcs(CPoint3D(0.3, -0.2, 1));
    systems[4].RotateZ(HalfPi());
    systems[4].SetOrigin(CPoint3D(5, -3, 1));
    const CArc arcs[] = {CArc(1, QuarterPi(), 3 * QuarterPi()), CArc(2, ThreeHalfPi(), Pi()),
                         CArc(0.5, 0.1, 0.2), CArc(3, 5.5, 0.4)};
    // Both rounds cover the same twenty pairs. In the first the placement changes on every call,
    // in the second it stays for four arcs, so a result wrongly carried over from an earlier call
    // would show in one of them.
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < systems.size() * std::size(arcs); ++k) {
            // The first round takes the placements in turn, the second one after the other.
            const CCoordSystem& system = systems[round == 0 ? k % systems.size() : k / std::size(arcs)];
            const CArc& arc = arcs[round == 0 ? k / systems.size() : k % std::size(arcs)];
            CBoundingBox box;
            arc.ExtendBox(&box, &system);
            CBoundingBox points;
            // An arc whose end is not above its start crosses zero and gets a full turn added:
            // from 5.5 to 0.4 the sweep is about 1.183.
            const double sweep = arc.end > arc.start ? arc.end - arc.start : arc.end + TwoPi() - arc.start;
            // The step must be fine enough for the 1e-6 tolerance below. The widest sweep, 3 Pi/2,
            // gives steps of about 2.4e-5, and missing an extreme by half of one costs around
            // 1e-10 at radius 2.
            constexpr int kSteps = 200000;
            for (int i = 0; i <= kSteps; ++i)
                points.ExtendPoint(system.ToWorld(arc.PointAt(arc.start + sweep * i / kSteps)));
            SCOPED_TRACE("round " + std::to_string(round) + ", case " + std::to_string(k));
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(box.Min().Coord(axis), points.Min().Coord(axis), 1e-6);
                EXPECT_NEAR(box.Max().Coord(axis), points.Max().Coord(axis), 1e-6);
            }
        }
}

// Radius 10 and scale 10 give the step for 100. The first sample lies one step past the start, and
// the last angle is the end moved by a full turn where needed, so that a loop runs steadily up.
// With false the walk goes down from 3 Pi/2 to Pi/2, and no turn is added.
TEST(Arc, SamplingRange)
{
    CArc arc(10, ThreeHalfPi(), HalfPi());
    double first, last;
    const double step = arc.SamplingRange(&first, &last, 10, true);
    EXPECT_DOUBLE_EQ(step, SampleStep(100));
    EXPECT_DOUBLE_EQ(first, ThreeHalfPi() + step);
    EXPECT_DOUBLE_EQ(last, HalfPi() + TwoPi());
    arc.SamplingRange(&first, &last, 10, false);
    EXPECT_DOUBLE_EQ(first, ThreeHalfPi() - step);
    EXPECT_DOUBLE_EQ(last, HalfPi());
}

// The circle spans its centre plus and minus 2 in x and y, while z stays at the centre's 5. Radius
// 0 shrinks the box to a single point.
TEST(Circle, ExtendBoxAndZeroRadius)
{
    CBoundingBox box;
    const CCoordSystem world;
    CCircle c(2);
    c.SetCentre(CPoint3D(1, 1, 5));
    EXPECT_TRUE(c.ExtendBox(&box, &world));
    EXPECT_EQ(box.Min(), CPoint3D(-1, -1, 5));
    EXPECT_EQ(box.Max(), CPoint3D(3, 3, 5));
    CBoundingBox point;
    CCircle zero(0);
    zero.ExtendBox(&point, &world);
    EXPECT_EQ(point.Min(), point.Max());
}

// The two normals meet at the origin, one unit from either point, which makes a quarter circle.
// The bulge is compared without its sign, so this test does not fix the direction.
TEST(ArcMath, TangentArcBulge)
{
    // Normals at (1,0) and (0,1) of the unit circle, pointing to the centre.
    double t1, t2, r;
    CPoint3D s;
    const double b =
        TangentArcBulge(CPoint3D(1, 0, 0), CPoint2D(-1, 0), &t1, CPoint3D(0, 1, 0), CPoint2D(0, -1), &t2, &s, &r);
    EXPECT_TRUE(s.IsEqual(CPoint3D(0, 0, 0), 1e-12));
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(b), kTan8, 1e-12);
    // Parallel normals: no centre, bulge 0, s the chord midpoint.
    EXPECT_EQ(TangentArcBulge(CPoint3D(0, 0, 0), CPoint2D(0, 1), &t1, CPoint3D(2, 0, 0), CPoint2D(0, 1), &t2, &s, &r),
              0.0);
    EXPECT_EQ(r, 0.0);
    EXPECT_TRUE(s.IsEqual(CPoint3D(1, 0, 0), 0));
}

} // namespace
