// The distance of a point from a fitted arc decides whether a section of a
// sampled curve is accepted, so the quick decision of the sweep must give the
// answer the points' angles give, to the last bit, for every arc and point:
// on the arc, just beyond its ends, along the lines of its ends (both ways),
// at its centre and far off, for minor, major, half-circle, tiny and
// nearly straight arcs either way round.

#include "cad/Angle.h"
#include "cad/BulgeVertex.h"
#include "caddoc/core/SegmentGauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

struct Arc {
    CBulgeVertex v;
    CPoint3D q;
};

std::vector<Arc> Arcs()
{
    std::vector<Arc> arcs = {
        {{0, 0, 0, 0.5}, {10, 0, 0}},        {{0, 0, 0, -0.5}, {10, 0, 0}},       {{0, 0, 0, 1.0}, {10, 0, 0}},
        {{0, 0, 0, -1.0}, {10, 0, 0}},       {{0, 0, 0, 3.0}, {0, 10, 0}},        {{5, 5, 0, -7.5}, {-3, 2, 0}},
        {{1, 1, 0, 1e-9}, {2, 3, 0}},        {{1, 1, 0, -1e-12}, {2, 3, 0}},      {{-1, 0, 0, 1e6}, {1, 0, 0}},
        {{-4, 0, 0, 0.999999999}, {4, 0, 0}}, {{1e4, 1e4, 0, 0.2}, {1e4 + 1e-3, 1e4, 0}},
        {{0, 0, 0, 0.3}, {0, 0, 0}},         {{0, 0, 0, 0.0}, {3, 4, 0}},         {{2, 2, 0, 1.0 + 1e-15}, {2, -2, 0}},
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_real_distribution<double> exponent(-6.0, 2.0);
    for (int i = 0; i < 400; ++i) {
        const double bulge = (i % 2 ? 1 : -1) * std::pow(10.0, exponent(random));
        arcs.push_back({{coordinate(random), coordinate(random), 0, bulge}, {coordinate(random), coordinate(random), 0}});
    }
    return arcs;
}

// Points of the arc between t = -0.25 and 1.25 of its sweep, off it radially,
// the ends themselves and points along the lines through the centre and the
// ends, just either side of them.
std::vector<CPoint3D> PointsNear(const Arc& arc, std::mt19937& random)
{
    std::vector<CPoint3D> points = {arc.v, arc.q};
    CPoint3D centre;
    double radius = 0.0, sweep = 0.0;
    if (!arc.v.ArcGeometry(arc.q, &centre, &radius, &sweep))
        return points;
    points.push_back(centre);
    std::uniform_real_distribution<double> t(-0.25, 1.25);
    std::uniform_real_distribution<double> scale(0.5, 1.5);
    for (int i = 0; i < 200; ++i) {
        const CPoint3D on = arc.v.PointAt(arc.q, t(random));
        points.push_back(on);
        points.push_back(centre + (on - centre) * scale(random));
    }
    for (const CPoint3D& end : {CPoint3D(arc.v), arc.q}) {
        const CPoint2D d = end - centre;
        for (double along : {0.5, 1.0, 2.0, -1.0}) {
            for (double aside : {0.0, 1e-15, -1e-15, 1e-10, -1e-10, 1e-8, -1e-8}) {
                const CPoint2D p = d * along + d.Perpendicular() * aside;
                points.push_back(centre + CPoint3D(p, 0.0));
            }
        }
    }
    return points;
}

TEST(SegmentGauge, DistanceIsTheOneTheAnglesGive)
{
    std::mt19937 random(9);
    for (const Arc& arc : Arcs()) {
        const CSegmentGauge gauge(arc.v, arc.q);
        for (const CPoint3D& p : PointsNear(arc, random)) {
            const double quick = gauge.Distance(p);
            const double byAngles = gauge.DistanceByAngles(p);
            ASSERT_EQ(std::signbit(quick), std::signbit(byAngles));
            ASSERT_TRUE(quick == byAngles || (std::isnan(quick) && std::isnan(byAngles)))
                << std::hexfloat << "arc " << arc.v.x << "," << arc.v.y << " bulge " << arc.v.bulge << " to "
                << arc.q.x << "," << arc.q.y << " point " << p.x << "," << p.y << ": " << quick << " / "
                << byAngles;
        }
    }
}

TEST(SegmentGauge, MeasuresRadiallyInsideTheSweepAndToTheNearerEndOutside)
{
    // A quarter circle about the origin from (10,0) to (0,10), counter-clockwise.
    const CSegmentGauge ccw(CBulgeVertex(10, 0, 0, std::tan(HalfPi() / 4)), CPoint3D(0, 10, 0));
    EXPECT_NEAR(ccw.Distance(CPoint3D(6, 6, 0)), std::fabs(std::hypot(6, 6) - 10), 1e-12);
    EXPECT_NEAR(ccw.Distance(CPoint3D(0, -3, 0)), std::hypot(10, 3), 1e-12);
    EXPECT_NEAR(ccw.Distance(CPoint3D(-2, 12, 0)), std::hypot(2, 2), 1e-12);
    // Clockwise between the same ends: the quarter about (10,10).
    const CSegmentGauge cw(CBulgeVertex(10, 0, 0, -std::tan(HalfPi() / 4)), CPoint3D(0, 10, 0));
    EXPECT_NEAR(cw.Distance(CPoint3D(6, 6, 0)), 10 - std::hypot(4, 4), 1e-12);
    EXPECT_NEAR(cw.Distance(CPoint3D(0, -3, 0)), std::hypot(10, 13) - 10, 1e-12);
    EXPECT_NEAR(cw.Distance(CPoint3D(12, 1, 0)), std::hypot(2, 1), 1e-12);
    // Three quarters clockwise from (10,0) to (0,10) about the origin.
    const CSegmentGauge major(CBulgeVertex(10, 0, 0, -std::tan(3 * HalfPi() / 4)), CPoint3D(0, 10, 0));
    EXPECT_NEAR(major.Distance(CPoint3D(0, -3, 0)), 7.0, 1e-12);
    EXPECT_NEAR(major.Distance(CPoint3D(6, 6, 0)), std::hypot(4, 6), 1e-12);
}

} // namespace
