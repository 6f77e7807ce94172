// Placements of blocks in blocks composed into one coordinate system: the
// system maps the plane as the product of the levels' matrices (each level
// a turn after a scale per axis), a skew included; its scales are the
// plane's largest and smallest stretch, their product's sign the map's
// orientation; and where turning the axes and multiplying the scales is
// exact, the composition is that, to the bit.
#include "cad/CoordSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Level {
    double degrees, sx, sy;
};

// A 2 x 2 matrix by its columns (a, c) and (b, d).
struct Mat2 {
    double a = 1, b = 0, c = 0, d = 1;
    Mat2 operator*(const Mat2& o) const
    {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
};

Mat2 MatrixOf(const Level& l)
{
    const double r = l.degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
    return Mat2{cs, -sn, sn, cs} * Mat2{l.sx, 0, 0, l.sy};
}

CCoordSystem Composed(const std::vector<Level>& levels)
{
    CCoordSystem s;
    for (const Level& l : levels)
        s.TurnAndScale(l.degrees * M_PI / 180.0, CPoint3D(l.sx, l.sy, 1.0));
    return s;
}

TEST(PlacementComposition, TheSystemMapsThePlaneAsTheLevelsMatricesComposed)
{
    const struct {
        const char* name;
        std::vector<Level> levels; // outermost first
    } chains[] = {
        {"stretch around a turn", {{0, 2, 1}, {30, 1, 1}}},
        {"turn around a stretch", {{30, 1.5, 1.5}, {0, 2, 1}}},
        {"mirror around a turn", {{0, -1.5, 1}, {30, 1, 1}}},
        {"mirrored inside", {{0, 2, 1}, {45, 1, -1}}},
        {"stretches that cancel", {{0, 2, 1}, {90, 2, 1}}},
        {"an oval that multiplies to 2 and 2", {{0, 2, 1}, {90, 1, 2}}},
        {"three levels", {{10, 1, 1.5}, {45, 2, 1}, {30, 1, 0.5}}},
        {"a turn inside a skew", {{0, 2, 1}, {30, 1, 1}, {-75, 1, 1}}},
        {"uniform", {{30, 2, 2}, {-45, -3, 3}, {180, 0.5, 0.5}}},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.name);
        Mat2 m;
        for (const Level& l : chain.levels)
            m = m * MatrixOf(l);
        const CCoordSystem s = Composed(chain.levels);
        const CPoint3D u = s.DirToWorld(CPoint3D(1, 0, 0)), v = s.DirToWorld(CPoint3D(0, 1, 0));
        const double size = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
        EXPECT_NEAR(u.x, m.a, 1e-13 * size);
        EXPECT_NEAR(u.y, m.c, 1e-13 * size);
        EXPECT_NEAR(v.x, m.b, 1e-13 * size);
        EXPECT_NEAR(v.y, m.d, 1e-13 * size);
        EXPECT_EQ(u.z, 0.0);
        EXPECT_EQ(v.z, 0.0);
        // The singular values of m: the half axes of the ellipse that the
        // unit circle becomes.
        const double p = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d, det = m.a * m.d - m.b * m.c;
        const double high = std::sqrt((p + std::sqrt(std::max(0.0, p * p - 4 * det * det))) / 2);
        const double low = std::fabs(det) / high;
        EXPECT_NEAR(std::max(std::fabs(s.ScaleX()), std::fabs(s.ScaleY())), high, 1e-12 * high);
        EXPECT_NEAR(std::min(std::fabs(s.ScaleX()), std::fabs(s.ScaleY())), low, 1e-12 * high);
        EXPECT_EQ(s.ScaleX() * s.ScaleY() < 0, det < 0);
        EXPECT_NEAR(s.PlaneScale(), (high + low) / 2, 1e-12 * high);
    }
}

// Where the levels before a turn neither stretch nor skew the plane, or a
// level does not turn, turning the axes and multiplying the scales is the
// composition: it stays that, bit for bit.
TEST(PlacementComposition, WhereTurningTheAxesIsExactItIsWhatIsDone)
{
    const std::vector<std::vector<Level>> chains = {
        {{30, 1, 1}, {45, 1, 1}},
        {{30, -2, 2}, {17, 1.5, 1}},
        {{0, 2, 1}, {0, -1, 3}},
        {{90, 1.25, 1.25}, {180, -1, 1}, {33, 4, 0.25}},
    };
    for (const auto& chain : chains) {
        CCoordSystem turned;
        for (const Level& l : chain) {
            const double a = l.degrees * M_PI / 180.0;
            turned.RotateZ(turned.ScaleX() * turned.ScaleY() < 0 ? -a : a);
            turned.Scale(CPoint3D(l.sx, l.sy, 1.0));
        }
        EXPECT_TRUE(Composed(chain).IsSame(turned)) << chain.size() << " levels from " << chain[0].degrees;
        EXPECT_FALSE(Composed(chain).IsSkewed());
    }
}

} // namespace
