/*
 * Checks the 2D and 3D points, the 3x3 matrix and the angle helpers on small hand-worked inputs.
 * Many checks pin what happens at the edges: zero vectors, tolerance bounds, parallel lines,
 * indices out of range. Two tests instead hold a quick computation against a plain formula, over
 * special values and many seeded random ones, and demand exact agreement. No test changes anything
 * another one reads, so they can run in any order.
 */
#include "cad/Angle.h"
#include "cad/Matrix3.h"
#include "cad/Point3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(Point2D, SetPolarSnapsResiduesToZero)
{
    CPoint2D p;
    p.SetPolar(1, kPi / 2, 1e-9);
    // The cosine of the double nearest to pi/2 is about 6e-17, so this exact comparison holds only
    // if SetPolar turns a coordinate within the 1e-9 tolerance into zero.
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 1.0);
    p.SetPolar(1, kPi, 1e-9);
    EXPECT_EQ(p.x, -1.0);
    EXPECT_EQ(p.y, 0.0);
}

TEST(Point3D, NormalizeLeavesZeroAndUnitVectorsAlone)
{
    CPoint3D zero(0, 0, 0), unit(0, 0, 1), two(0, 0, 2);
    zero.Normalize();
    unit.Normalize();
    two.Normalize();
    EXPECT_EQ(zero, CPoint3D(0, 0, 0));
    EXPECT_EQ(unit, CPoint3D(0, 0, 1));
    EXPECT_EQ(two, CPoint3D(0, 0, 1));
}

TEST(Point, ZeroVectorsKeepTheirValue)
{
    CPoint3D z(0, 0, 0);
    // A zero vector has no direction to stretch or measure, and dividing by its length would give
    // NaN. The rule for all the calls below is to return zero instead.
    z.SetLength(5);
    EXPECT_EQ(z, CPoint3D(0, 0, 0));
    EXPECT_EQ(z.UnitCross(CPoint3D(1, 0, 0)), CPoint3D(0, 0, 0));
    EXPECT_EQ(z.AngleTo(CPoint3D(1, 0, 0)), 0.0);
    const CPoint2D n = CPoint2D(0, 0).Normal(3);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(CPoint2D(0, 0).Angle(), 0.0);
}

TEST(Point, ToleranceBoundsDifferBetween2DAnd3D)
{
    // 3D: inclusive bound, tolerance 0 is exact equality.
    EXPECT_TRUE(CPoint3D(1, 2, 3).IsEqual(CPoint3D(1, 2, 3), 0));
    EXPECT_TRUE(CPoint3D(0, 0, 0).IsEqual(CPoint3D(0.5, 0, 0), 0.5));
    // 2D: strict bound.
    EXPECT_FALSE(CPoint2D(0, 0).IsEqual(CPoint2D(0.5, 0), 0.5));
    // With a strict bound, a distance of 0 is not below a tolerance of 0, so in 2D a point does
    // not even equal itself; callers need a positive tolerance.
    EXPECT_FALSE(CPoint2D(1, 1).IsEqual(CPoint2D(1, 1), 0));
}

TEST(Point2D, SameDirectionAcrossTheSeam)
{
    // The two angles lie close to +pi and -pi and differ by about 2 pi - 2e-9. Only with a full
    // turn taken off is the difference, 2e-9, within 1e-6.
    EXPECT_TRUE(CPoint2D(-1, 1e-9).IsSameDirection(CPoint2D(-1, -1e-9), 1e-6));
    EXPECT_FALSE(CPoint2D(1, 0).IsSameDirection(CPoint2D(0, 1), 1.5));
    EXPECT_TRUE(CPoint2D(1, 0).IsSameDirection(CPoint2D(0, 1), 1.6));
}

// The answer of IsSameDirection worked out from the two angles, as it always
// was: the quick answer from the dot product must never differ from it.
bool SameDirectionByAngles(const CPoint2D& a, const CPoint2D& b, double tolerance)
{
    // Both angles lie in [-pi, pi], so d runs from 0 to 2 pi and one comparison with a full turn
    // covers the seam. A NaN coordinate makes d NaN, both comparisons fail and the answer is
    // false.
    const double d = std::fabs(std::atan2(a.y, a.x) - std::atan2(b.y, b.x));
    return d <= tolerance || std::fabs(d - TwoPi()) <= tolerance;
}

TEST(Point2D, SameDirectionAnswersAsTheAnglesDo)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Besides plain directions these hold seam pairs, signed zeros, lengths whose squares overflow
    // or vanish, infinities and NaN. The sign of a zero matters: atan2(0.0, -0.0) is pi, so the
    // zero vector {-0.0, 0.0} has the same direction as {-1, -0.0}, at -pi.
    const std::vector<std::pair<CPoint2D, CPoint2D>> cases = {
        {{1, 0}, {1, 0}},          {{1, 0}, {0, 1}},         {{1, 0}, {0, -1}},       {{1, 0}, {-1, 0}},
        {{1, 0}, {1, 1}},          {{1, 0}, {1, -1}},        {{-1, 1e-9}, {-1, -1e-9}}, {{-1, 0.0}, {-1, -0.0}},
        {{0, 0}, {1, 0}},          {{0.0, -0.0}, {-1, 0}},   {{-0.0, 0.0}, {-1, -0.0}}, {{0, 0}, {0, 0}},
        {{1e200, 1e200}, {1, 1}},  {{1e-200, 0}, {1, 1e-9}}, {{tiny, tiny}, {1, 1}},  {{1e-80, 1e-80}, {1e80, 0}},
        {{inf, 1}, {1, 0}},        {{inf, inf}, {1, 1}},     {{nan, 1}, {1, 0}},      {{1, 0}, {nan, nan}},
        {{1e-300, 1}, {1, 1e-300}}, {{3, 4}, {-4, 3}},       {{3, 4}, {4, -3}},       {{-3, -4}, {-4, 3}},
    };
    std::vector<std::pair<CPoint2D, CPoint2D>> all = cases;
    // Directions all round, at the tolerances' bounds and just beside them
    // (a few units in the last place either way), of varied lengths.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-Pi(), Pi());
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    for (int i = 0; i < 200000; ++i) {
        const double a = angle(random);
        double b = angle(random);
        // Remainder 1 sets b at pi/4 from a, remainder 2 at pi/2, on alternating sides; 0 and 3
        // keep the random b. For i = 9 the remainder is 1 and 9 % 8 = 1, so b = a + pi/4, and 9 %
        // 13 - 6 = 3 then moves it three doubles up.
        if (i % 4 == 1)
            b = a + (i % 8 < 4 ? 1 : -1) * QuarterPi();
        else if (i % 4 == 2)
            b = a + (i % 8 < 4 ? 1 : -1) * HalfPi();
        if (i % 4 != 0)
            for (int step = i % 13 - 6; step != 0; step += step > 0 ? -1 : 1)
                b = std::nextafter(b, step > 0 ? inf : -inf);
        const double la = std::pow(10.0, exponent(random)), lb = i % 3 ? 1.0 : std::pow(10.0, exponent(random));
        all.push_back({{la * std::cos(a), la * std::sin(a)}, {lb * std::cos(b), lb * std::sin(b)}});
    }
    for (const auto& [a, b] : all)
        for (double tolerance : {QuarterPi(), HalfPi(), 1e-6, 1.5}) {
            ASSERT_EQ(a.IsSameDirection(b, tolerance), SameDirectionByAngles(a, b, tolerance))
                << a.x << "," << a.y << " / " << b.x << "," << b.y << " within " << tolerance;
            ASSERT_EQ(b.IsSameDirection(a, tolerance), SameDirectionByAngles(b, a, tolerance))
                << b.x << "," << b.y << " / " << a.x << "," << a.y << " within " << tolerance;
        }
}

TEST(Angle, WholeTurnsOffIsTheRemainderToTheLastBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {0.0, -0.0, 1e-300, std::numeric_limits<double>::denorm_min(), -1.0, -TwoPi(),
                              inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, 64 * TwoPi() + 1};
    // Whole turns and their neighbours a few units in the last place away, up
    // to beyond the quick range.
    for (int n = 1; n <= 5; ++n) {
        double below = n * TwoPi(), above = below;
        // The first pass adds the exact multiple twice, the next three its neighbours on either
        // side, where a quick method can easily end up a whole turn off.
        for (int step = 0; step < 4; ++step) {
            xs.push_back(below);
            xs.push_back(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, inf);
        }
        xs.push_back(2 * n * Pi());
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> within(0.0, 9 * Pi());
    for (int i = 0; i < 100000; ++i)
        xs.push_back(within(random));
    for (double x : xs) {
        const double expected = std::fmod(x, TwoPi());
        const double got = WholeTurnsOff(x);
        // fmod of an infinity or NaN is NaN, which compares unequal even to itself, so these
        // inputs are tested with isnan and skip the comparisons below.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << x;
            continue;
        }
        ASSERT_EQ(got, expected) << std::hexfloat << x;
        // ASSERT_EQ takes 0.0 and -0.0 as equal. fmod keeps the sign of x, so -TwoPi() must give
        // -0.0, which only the sign bit shows.
        ASSERT_EQ(std::signbit(got), std::signbit(expected)) << std::hexfloat << x;
    }
}

TEST(Point2D, Side)
{
    const CPoint2D u(1, 0);
    EXPECT_EQ(u.Side(CPoint2D(1, 1e-9), 1e-8), 0);
    EXPECT_EQ(u.Side(CPoint2D(1, 1), 1e-8), 1);
    EXPECT_EQ(u.Side(CPoint2D(1, -1), 1e-8), -1);
}

TEST(Point2D, DistanceToLine)
{
    double t = -1;
    EXPECT_DOUBLE_EQ(CPoint2D(3, 4).DistanceToLine(CPoint2D(0, 0), CPoint2D(2, 0), &t), 4.0);
    // t counts in lengths of the direction vector, not in drawing units: the foot of the
    // perpendicular is (3, 0) = 1.5 * (2, 0).
    EXPECT_DOUBLE_EQ(t, 1.5);
    // A zero direction measures to the line point.
    EXPECT_DOUBLE_EQ(CPoint2D(3, 4).DistanceToLine(CPoint2D(0, 0), CPoint2D(0, 0), &t), 5.0);
    EXPECT_EQ(t, 0.0);
}

TEST(Point2D, RectanglePair)
{
    double distance = 0;
    bool opposite = false;
    EXPECT_TRUE(
        CPoint2D(10, 0).IsRectanglePair(CPoint2D(0, 0), CPoint2D(10, 5), CPoint2D(-10, 0), &distance, &opposite, 1e-6));
    EXPECT_TRUE(opposite);
    EXPECT_DOUBLE_EQ(distance, 5.0);
    EXPECT_FALSE(
        CPoint2D(10, 0).IsRectanglePair(CPoint2D(0, 0), CPoint2D(10, 6), CPoint2D(-10, 1), &distance, &opposite, 1e-6));
}

TEST(Point3D, IntersectLines)
{
    CPoint3D s;
    double t1 = 0, t2 = 0;
    // In a plane parallel to XZ: the XY projection is degenerate, XZ decides.
    ASSERT_TRUE(
        s.IntersectLines(CPoint3D(0, 5, 0), CPoint3D(1, 0, 0), &t1, CPoint3D(2, 5, -3), CPoint3D(0, 0, 1), &t2));
    EXPECT_TRUE(s.IsEqual(CPoint3D(2, 5, 0), 1e-12));
    // Each parameter counts in its own direction vector: (0, 5, 0) + 2 * (1, 0, 0) and (2, 5, -3)
    // + 3 * (0, 0, 1) both give (2, 5, 0).
    EXPECT_DOUBLE_EQ(t1, 2.0);
    EXPECT_DOUBLE_EQ(t2, 3.0);
    // Parallel lines leave the point and parameters untouched.
    CPoint3D keep(7, 7, 7);
    t1 = t2 = 42;
    EXPECT_FALSE(
        keep.IntersectLines(CPoint3D(0, 0, 0), CPoint3D(1, 1, 0), &t1, CPoint3D(0, 1, 0), CPoint3D(2, 2, 0), &t2));
    EXPECT_EQ(keep, CPoint3D(7, 7, 7));
    EXPECT_EQ(t1, 42);
    // Zero-length and NaN directions find nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(
        s.IntersectLines(CPoint3D(0, 0, 0), CPoint3D(0, 0, 0), &t1, CPoint3D(1, 0, 0), CPoint3D(0, 1, 0), &t2));
    EXPECT_FALSE(
        s.IntersectLines(CPoint3D(0, 0, 0), CPoint3D(nan, 0, 0), &t1, CPoint3D(1, 0, 0), CPoint3D(0, 1, 0), &t2));
}

TEST(Point3D, CoordIndicesOutOfRange)
{
    CPoint3D p(1, 2, 3);
    EXPECT_EQ(p.Coord(5), 0.0);
    EXPECT_EQ(CPoint2D(1, 2).Coord(2), 0.0);
    EXPECT_FALSE(p.SetCoord(5, 1.0));
    // False means that nothing changed, not only that the index is bad: y is 2 already. Index 2 is
    // the last valid one and takes z from 3 to 4.
    EXPECT_FALSE(p.SetCoord(1, 2.0));
    EXPECT_TRUE(p.SetCoord(2, 4.0));
    p.AddToCoord(-1, 9);
    EXPECT_EQ(p, CPoint3D(1, 2, 4));
}

TEST(Point3D, MinMaxReportChanges)
{
    CPoint3D p(1, 1, 1);
    EXPECT_FALSE(p.Min(CPoint3D(2, 2, 2)));
    EXPECT_TRUE(p.Min(CPoint3D(2, 0, 2)));
    EXPECT_EQ(p, CPoint3D(1, 0, 1));
    EXPECT_TRUE(p.Max(CPoint3D(0, 0, 5)));
    EXPECT_EQ(p, CPoint3D(1, 0, 5));
}

TEST(Point3D, AngleToNearlyParallelVectorsIsNotNaN)
{
    // Rounding gives a cosine of 1.0000000000000002 here, where acos has no value.
    const CPoint3D a(-7.312715117751976, 6.9486747387446535, 5.275492379532281);
    EXPECT_EQ(a.AngleTo(a * 2.6251833548202748), 0.0);
    EXPECT_NEAR(CPoint3D(1, 0, 0).AngleTo(CPoint3D(-1, 0, 0)), kPi, 1e-15);
    EXPECT_NEAR(CPoint3D(0, 0, -1).AngleToZ(), kPi, 1e-15);
}

TEST(Matrix3, MinorAndOtherIndex)
{
    const CMatrix3 m(CPoint3D(1, 4, 7), CPoint3D(2, 5, 8), CPoint3D(3, 6, 9));
    // The constructor takes columns, while Get takes row and column, counted from 1. The rows are
    // 1 2 3, 4 5 6 and 7 8 9.
    EXPECT_EQ(m.Get(1, 2), 2.0);
    EXPECT_EQ(m.Get(3, 1), 7.0);
    EXPECT_DOUBLE_EQ(m.Minor(1, 1), 5 * 9 - 6 * 8);
    // Leaving out row 2 and column 3 gives 1 * 8 - 2 * 7 = -6. This is the plain determinant
    // without the alternating sign, which a caller who wants a cofactor has to apply.
    EXPECT_DOUBLE_EQ(m.Minor(2, 3), 1 * 8 - 2 * 7);
    const CMatrix3 tiny(CPoint3D(1e-7, 0, 0), CPoint3D(0, 1e-7, 0), CPoint3D(0, 0, 1));
    EXPECT_EQ(tiny.Minor(3, 3), 0.0); // 1e-14 counts as parallel
    EXPECT_EQ(OtherIndex(1, 2), 3);
    EXPECT_EQ(OtherIndex(1, 3), 2);
    EXPECT_EQ(OtherIndex(2, 3), 1);
}

} // namespace
