// An arc element as a machine rebuilds it from written numbers, against the
// drawn arc: worked out here by plain geometry.

#include "app/conversion/CtrArc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A half circle written exactly is rebuilt exactly; an arc of 179.9 degrees
// of radius 100 whose end points are written 200 apart with R=100 is rebuilt
// around the chord's middle, which lies 100 cos(89.95 degrees) from the drawn
// centre: its points are off by up to that much.
TEST(CtrArc, RebuiltArcAgainstTheDrawnCircle)
{
    const CArcAsWritten half{{100, 0}, {-100, 0}, 100, true, false};
    EXPECT_LT(RebuiltArcDeviation(half, {0, 0}, 100), 1e-9);
    const double shift = 100 * std::cos(89.95 * M_PI / 180);
    EXPECT_NEAR(RebuiltArcDeviation(half, {0, -shift}, 100), shift, 1e-9);
    // A quarter arc whose nearest and farthest points from the drawn centre
    // would lie off it: the worst are its ends.
    const CArcAsWritten quarter{{100, 0}, {0, 100}, 100, true, false};
    const double d = shift / std::sqrt(2.0);
    const CPoint2D drawn(d, -d);
    const double ends = std::max(std::fabs(std::hypot(100 - drawn.x, -drawn.y) - 100),
                                 std::fabs(std::hypot(-drawn.x, 100 - drawn.y) - 100));
    EXPECT_NEAR(RebuiltArcDeviation(quarter, drawn, 100), ends, 1e-9);
    // The same start and end make no arc.
    EXPECT_TRUE(std::isinf(RebuiltArcDeviation({{1, 1}, {1, 1}, 5, true, false}, {0, 0}, 5)));
}

// The drawn circle of a bulge: a quarter arc counter-clockwise from (10, 0)
// to (0, 10) around the origin, the same clockwise around (10, 10), and
// three quarters around the origin the other way.
TEST(CtrArc, BulgeCircle)
{
    struct Case {
        CPoint2D start, end;
        double bulge;
        CPoint2D centre;
        double radius;
    } cases[] = {
        {{10, 0}, {0, 10}, std::tan(M_PI / 8), {0, 0}, 10},
        {{10, 0}, {0, 10}, -std::tan(M_PI / 8), {10, 10}, 10},
        {{0, 10}, {10, 0}, std::tan(3 * M_PI / 8), {0, 0}, 10},
    };
    for (const Case& c : cases) {
        CPoint2D centre;
        double radius = 0;
        ASSERT_TRUE(BulgeCircle(c.start, c.end, c.bulge, centre, radius));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(radius, c.radius, 1e-9);
    }
    CPoint2D centre;
    double radius = 0;
    EXPECT_FALSE(BulgeCircle({1, 1}, {1, 1}, 1, centre, radius));
    EXPECT_FALSE(BulgeCircle({0, 0}, {1, 1}, 0, centre, radius));
}

} // namespace
