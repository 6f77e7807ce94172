#include "cad/Angle.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/EllipseCurve.h"
#include "cad/SplineCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Fills a curve the way the DXF reader does: the full DXF knot list
// (numbered from 0) and control points with weights.
bool Fill(CSplineCurve& c, int degree, const std::vector<double>& dxfKnots, const std::vector<CPoint3D>& cvs,
          const std::vector<double>& weights = {}, int dimension = 3)
{
    if (!c.Create(dimension, !weights.empty(), degree, int(cvs.size())))
        return false;
    for (size_t i = 0; i < dxfKnots.size(); ++i)
        EXPECT_TRUE(c.SetKnot(int(i), dxfKnots[i]));
    for (size_t i = 0; i < cvs.size(); ++i) {
        const double xyzw[4] = {cvs[i].x, cvs[i].y, cvs[i].z, weights.empty() ? 1.0 : weights[i]};
        EXPECT_TRUE(c.SetCV(int(i), xyzw));
    }
    return true;
}

const double kW = std::sqrt(0.5);

// Degree-2 rational quarter of the unit circle, control points in plain coordinates.
void QuarterCircle(CSplineCurve& c)
{
    ASSERT_TRUE(Fill(c, 2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, kW, 1}));
}

TEST(SplineCurve, RationalQuarterCircleHasRadiusOneEverywhere)
{
    CSplineCurve c;
    QuarterCircle(c);
    double t0, t1;
    ASSERT_TRUE(c.GetDomain(&t0, &t1));
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        const CPoint3D p = c.PointAt(t);
        EXPECT_NEAR(p.Length(), 1.0, 1e-12) << t;
        // Counter-clockwise on a circle of radius 1: curvature +1, tangent normal to the radius.
        EXPECT_NEAR(c.SignedCurvature(t, nullptr), 1.0, 1e-9) << t;
        EXPECT_NEAR(c.Tangent(t).Dot(p), 0.0, 1e-12) << t;
        EXPECT_EQ(c.TurnDirection(t), 1);
    }
    EXPECT_NEAR(c.PointAt(0.5).x, kW, 1e-12);
    EXPECT_NEAR(c.TangentAngle(0.0), HalfPi(), 1e-12);
    EXPECT_TRUE(c.IsArc(1e-9));
    EXPECT_FALSE(c.IsLinear(1e-6));
    EXPECT_TRUE(c.IsPlanar(1e-9));
    EXPECT_FALSE(c.IsClosed());
}

TEST(SplineCurve, WeightsMatter)
{
    // The same control points without weights are a parabola, not a circle.
    CSplineCurve c;
    ASSERT_TRUE(Fill(c, 2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_NEAR(c.PointAt(0.5).x, 0.75, 1e-12);
    EXPECT_FALSE(c.IsArc(1e-3));
}

TEST(SplineCurve, FullRationalCircleIsClosedArc)
{
    CSplineCurve c;
    ASSERT_TRUE(
        Fill(c, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
             {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}},
             {1, kW, 1, kW, 1, kW, 1, kW, 1}));
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsArc(1e-9));
    for (int i = 0; i <= 16; ++i)
        EXPECT_NEAR(c.PointAt(i / 16.0).Length(), 1.0, 1e-12);
}

TEST(SplineCurve, ClampedCubicMatchesDeBoor)
{
    // Values by de Boor's algorithm in exact fractions, e.g. C(1) = P1/4 + P2/2 + P3/4.
    CSplineCurve c;
    ASSERT_TRUE(Fill(c, 3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {6, 0, 0}}));
    struct Sample {
        double t;
        CPoint3D p;
    };
    const Sample samples[] = {
        {0.0, {0, 0, 0}}, {0.5, {1.5, 63.0 / 32, 0}}, {1.0, {3, 2.25, 0}}, {1.5, {4.5, 45.0 / 32, 0}}, {2.0, {6, 0, 0}},
    };
    for (const Sample& s : samples)
        EXPECT_TRUE(c.PointAt(s.t).IsEqual(s.p, 1e-12)) << s.t;
    // The end tangent of a clamped curve points along the last control leg.
    EXPECT_TRUE(c.Tangent(2.0).IsEqual(CPoint3D(kW, -kW, 0), 1e-12));
    EXPECT_EQ(c.TurnDirection(1.0), -1); // the hump turns right
    EXPECT_LT(c.SignedCurvature(1.0, nullptr), 0.0);
}

// Where the first derivative vanishes the tangent follows the next
// derivative that does not: a cubic Bezier whose first two control points
// coincide starts along P2 - P0 (second derivative 6 (P2 - P0)); with three
// coincident points along P3 - P0 (third derivative 6 (P3 - P0)).
TEST(SplineCurve, TangentFallsBackToHigherDerivatives)
{
    const std::vector<double> bezier{0, 0, 0, 0, 1, 1, 1, 1};
    struct Case {
        const char* name;
        std::vector<CPoint3D> cvs;
        CPoint3D start;
    };
    const double k = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"plain", {{0, 0, 0}, {2, 0, 0}, {3, 3, 0}, {6, 3, 0}}, {1, 0, 0}},
        {"two coincident", {{0, 0, 0}, {0, 0, 0}, {4, 4, 0}, {6, 0, 0}}, {k, k, 0}},
        {"three coincident", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, -5, 0}}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        CSplineCurve curve;
        ASSERT_TRUE(Fill(curve, 3, bezier, c.cvs)) << c.name;
        EXPECT_TRUE(curve.Tangent(0.0).IsEqual(c.start, 1e-12)) << c.name;
        EXPECT_NEAR(curve.Tangent(0.5).Length(), 1.0, 1e-12) << c.name;
    }
}

TEST(SplineCurve, NextBreakWalksDistinctKnots)
{
    CSplineCurve c;
    ASSERT_TRUE(Fill(c, 3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {6, 0, 0}}));
    ASSERT_EQ(c.KnotCount(), 7);
    const double kept[7] = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c.Knot(i), kept[i]);
    int cursor = 0;
    EXPECT_EQ(c.NextBreak(&cursor), 1.0);
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(c.NextBreak(&cursor), 2.0);
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(c.NextBreak(&cursor), -1.0);
    EXPECT_EQ(cursor, 0);
}

TEST(SplineCurve, UnclampedCurveKeepsToItsProperDomain)
{
    // Uniform cubic: the curve lives between the third and fourth kept knot,
    // and starts at (P0 + 4 P1 + P2) / 6.
    CSplineCurve c;
    ASSERT_TRUE(Fill(c, 3, {0, 1, 2, 3, 4, 5, 6, 7}, {{0, 0, 0}, {6, 6, 0}, {12, 0, 0}, {18, 6, 0}}));
    double t0, t1;
    ASSERT_TRUE(c.GetDomain(&t0, &t1));
    EXPECT_EQ(t0, 3.0);
    EXPECT_EQ(t1, 4.0);
    EXPECT_TRUE(c.PointAt(3.0).IsEqual(CPoint3D(6, 4, 0), 1e-12));
    EXPECT_TRUE(c.PointAt(4.0).IsEqual(CPoint3D(12, 2, 0), 1e-12));
    // The box holds the curve only, not the extrapolation beyond its domain.
    CBoundingBox box;
    c.ExtendBox(&box, nullptr, t0, t1);
    EXPECT_NEAR(box.Min().x, 6.0, 1e-12);
    EXPECT_NEAR(box.Max().x, 12.0, 1e-12);
}

TEST(SplineCurve, ShapeTests)
{
    CSplineCurve line;
    ASSERT_TRUE(Fill(line, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
    EXPECT_TRUE(line.IsLinear(1e-9));
    EXPECT_TRUE(line.IsPlanar(1e-9));
    EXPECT_FALSE(line.IsArc(1e-9));
    CSplineCurve back; // runs out and doubles back along the same line
    ASSERT_TRUE(Fill(back, 1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(back.IsLinear(1e-9));
    CSplineCurve bent;
    ASSERT_TRUE(Fill(bent, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}}));
    EXPECT_FALSE(bent.IsPlanar(1e-6));
    EXPECT_TRUE(bent.IsPlanar(2.0));
    CSplineCurve tilted; // planar in the plane x = z
    ASSERT_TRUE(Fill(tilted, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 1}, {2, -1, 2}, {3, 0, 3}}));
    EXPECT_TRUE(tilted.IsPlanar(1e-9));
    EXPECT_FALSE(tilted.IsLinear(1e-9));
}

TEST(SplineCurve, ExtendBoxSamplesTheSpans)
{
    CSplineCurve c;
    QuarterCircle(c);
    CBoundingBox box;
    CCoordSystem moved;
    moved.SetOrigin(CPoint3D(10, 0, 0));
    EXPECT_FALSE(c.ExtendBox(&box, &moved, 0.0, 1.0));
    EXPECT_NEAR(box.Min().x, 10.0, 1e-12);
    EXPECT_NEAR(box.Max().x, 11.0, 1e-12);
    EXPECT_NEAR(box.Max().y, 1.0, 1e-12);
    // A curve with negative knots is sampled too.
    CSplineCurve neg;
    ASSERT_TRUE(Fill(neg, 2, {-2, -2, -2, -1, -1, -1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, kW, 1}));
    CBoundingBox nbox;
    neg.ExtendBox(&nbox, nullptr, -2.0, -1.0);
    CPoint3D mid = neg.PointAt(-1.5);
    EXPECT_GE(nbox.Max().x, mid.x);
    EXPECT_GE(nbox.Max().y, mid.y);
    EXPECT_GT(nbox.Max().x + nbox.Max().y, 1.4); // the sampled bulge, not only the end points
}

TEST(SplineCurve, TwoDimensionalCurveIgnoresZ)
{
    CSplineCurve c;
    ASSERT_TRUE(Fill(c, 1, {0, 0, 1, 1}, {{0, 0, 7}, {2, 0, 9}}, {}, 2));
    EXPECT_EQ(c.PointAt(0.5), CPoint3D(1, 0, 0));
    EXPECT_TRUE(c.IsPlanar(0));
}

TEST(SplineCurve, DimensionFourIsACurveInSpace)
{
    // The DXF reader creates its curves with dimension 4 (x, y, z and weight).
    CSplineCurve c;
    ASSERT_TRUE(c.Create(4, true, 2, 3));
    EXPECT_EQ(c.Dimension(), 3);
    const double cvs[3][4] = {{0, 0, 1, 1}, {0, 1, 1, kW}, {-1, 1, 1, 1}};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.SetCV(i, cvs[i]));
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(c.SetKnot(k, k < 3 ? 0.0 : 1.0));
    const CPoint3D p = c.PointAt(0.5);
    EXPECT_NEAR(p.z, 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(p.x + 1, p.y), 1.0, 1e-12);
}

TEST(SplineCurve, CopiesAreIndependent)
{
    CSplineCurve a;
    QuarterCircle(a);
    CSplineCurve b(a);
    a.Destroy();
    double t0, t1;
    ASSERT_TRUE(b.GetDomain(&t0, &t1));
    EXPECT_NEAR(b.PointAt(0.5).Length(), 1.0, 1e-12);
    a = b;
    const double xyzw[4] = {2, 0, 0, 1};
    ASSERT_TRUE(a.SetCV(0, xyzw));
    EXPECT_TRUE(a.PointAt(0).IsEqual(CPoint3D(2, 0, 0), 1e-12));
    EXPECT_TRUE(b.PointAt(0).IsEqual(CPoint3D(1, 0, 0), 1e-12));
}

// Knots and control points may come in any order, with gaps and repeats:
// the curve is complete exactly when the last item not yet set arrives, and
// it is then the curve of the items in order.
TEST(SplineCurve, ItemsInAnyOrderCompleteTheCurveWithTheLastMissingOne)
{
    const double knots[4] = {0, 0, 1, 1}; // numbers 1..4 of the quarter circle's knots
    const double cvs[3][4] = {{1, 0, 0, 1}, {1, 1, 0, kW}, {0, 1, 0, 1}};
    CSplineCurve reference;
    QuarterCircle(reference);
    // Each order is a list of steps: a knot number (1..4) or a control point index (10 + i).
    const std::vector<std::vector<int>> orders{
        {1, 2, 3, 4, 10, 11, 12},         {12, 11, 10, 4, 3, 2, 1},     {3, 1, 11, 4, 12, 2, 10},
        {1, 3, 3, 2, 4, 10, 12, 12, 11}, {10, 1, 11, 2, 12, 3, 2, 4}, {2, 1, 4, 3, 11, 10, 11, 12},
        {10, 11, 12, 1, 3, 1, 2, 4},      {10, 12, 10, 11, 1, 2, 3, 4},
    };
    for (const std::vector<int>& order : orders) {
        CSplineCurve c;
        ASSERT_TRUE(c.Create(3, true, 2, 3));
        std::vector<int> seen;
        for (std::size_t step = 0; step < order.size(); ++step) {
            const int item = order[step];
            if (item >= 10)
                ASSERT_TRUE(c.SetCV(item - 10, cvs[item - 10]));
            else
                ASSERT_TRUE(c.SetKnot(item, knots[item - 1]));
            if (std::find(seen.begin(), seen.end(), item) == seen.end())
                seen.push_back(item);
            double t0 = 0, t1 = 0;
            EXPECT_EQ(c.GetDomain(&t0, &t1), seen.size() == 7) << "step " << step << " of order " << order[0] << ".."
                                                                << order.back();
        }
        for (double t : {0.0, 0.3, 0.5, 1.0})
            EXPECT_TRUE(c.PointAt(t).IsEqual(reference.PointAt(t), 1e-12)) << t;
    }
}

// A copy taken while the curve is still being filled keeps its own record of
// what is set: finishing one leaves the other incomplete, and an item set
// twice counts once.
TEST(SplineCurve, CopyOfAPartlyFilledCurveIsFilledOnItsOwn)
{
    CSplineCurve a;
    ASSERT_TRUE(a.Create(3, true, 2, 3));
    for (int number = 1; number <= a.KnotCount(); ++number)
        ASSERT_TRUE(a.SetKnot(number, number <= 2 ? 0.0 : 1.0));
    const double p0[4] = {1, 0, 0, 1}, p1[4] = {1, 1, 0, kW}, p2[4] = {0, 1, 0, 1};
    ASSERT_TRUE(a.SetCV(0, p0));
    ASSERT_TRUE(a.SetCV(0, p0));
    ASSERT_TRUE(a.SetCV(1, p1));
    CSplineCurve b(a);
    double t0, t1;
    EXPECT_FALSE(a.GetDomain(&t0, &t1));
    ASSERT_TRUE(b.SetCV(2, p2));
    ASSERT_TRUE(b.GetDomain(&t0, &t1));
    EXPECT_NEAR(b.PointAt(0.5).Length(), 1.0, 1e-12);
    EXPECT_FALSE(a.GetDomain(&t0, &t1));
    ASSERT_TRUE(a.SetCV(1, p1));
    EXPECT_FALSE(a.GetDomain(&t0, &t1));
    ASSERT_TRUE(a.SetCV(2, p2));
    ASSERT_TRUE(a.GetDomain(&t0, &t1));
    EXPECT_TRUE(a.PointAt(0.5).IsEqual(b.PointAt(0.5), 1e-12));
}

// The kernel's curve is made when the curve is first asked for, which the
// sampling threads may do at the same moment: each of them gets the one curve.
TEST(SplineCurve, CurveFirstAskedForByManyThreadsAtOnceIsTheSameForAll)
{
    for (int round = 0; round < 20; ++round) {
        CSplineCurve c;
        QuarterCircle(c);
        std::atomic<bool> go{false};
        std::vector<CPoint3D> points(8);
        std::vector<int> valid(points.size(), 0);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < points.size(); ++i)
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                double t0 = 0, t1 = 0;
                valid[i] = c.GetDomain(&t0, &t1) ? 1 : 0;
                points[i] = c.PointAt(t0 + (t1 - t0) * 0.5);
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(valid[i], 1) << "round " << round << ", thread " << i;
            EXPECT_NEAR(points[i].Length(), 1.0, 1e-12);
            EXPECT_TRUE(points[i].IsEqual(points[0], 0.0));
        }
    }
}

// Once every knot and control point is set, setting one again still changes
// the curve (the curve stops keeping which ones are set).
TEST(SplineCurve, ItemsSetAgainAfterAllAreSetChangeTheCurve)
{
    CSplineCurve c;
    QuarterCircle(c);
    for (int number = 3; number <= c.KnotCount(); ++number) // the knots 0 0 1 1 become 0 0 2 2
        ASSERT_TRUE(c.SetKnot(number, 2.0));
    double t0 = 0, t1 = 0;
    ASSERT_TRUE(c.GetDomain(&t0, &t1));
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 2.0);
    EXPECT_TRUE(c.PointAt(2.0).IsEqual(CPoint3D(0, 1, 0), 1e-12));
    EXPECT_NEAR(c.PointAt(1.0).Length(), 1.0, 1e-12);
    const double xyzw[4] = {0, 2, 0, 1};
    ASSERT_TRUE(c.SetCV(2, xyzw));
    EXPECT_TRUE(c.PointAt(2.0).IsEqual(CPoint3D(0, 2, 0), 1e-12));
    EXPECT_EQ(c.CVCount(), 3);
}

TEST(SplineCurve, TransferToMovesTheData)
{
    CSplineCurve a, b;
    QuarterCircle(a);
    a.TransferTo(b);
    double t0, t1;
    EXPECT_FALSE(a.GetDomain(&t0, &t1));
    EXPECT_EQ(a.CVCount(), 0);
    ASSERT_TRUE(b.GetDomain(&t0, &t1));
    EXPECT_NEAR(b.PointAt(0.3).Length(), 1.0, 1e-12);
}

TEST(SplineCurve, CreateRefusesImpossibleSizes)
{
    CSplineCurve c;
    EXPECT_FALSE(c.Create(3, false, 0, 4));
    EXPECT_FALSE(c.Create(3, false, 3, 3));
    EXPECT_FALSE(c.Create(5, false, 2, 4));
    EXPECT_FALSE(c.Create(1, false, 2, 4));
    EXPECT_FALSE(c.Create(3, false, 2, -1));
    EXPECT_FALSE(c.Create(3, false, 26, 40));
    EXPECT_FALSE(c.Create(3, false, 3, std::numeric_limits<int>::max()));
    EXPECT_TRUE(c.Create(3, false, 2, 3));
    const double xyzw[4] = {0, 0, 0, 1};
    EXPECT_FALSE(c.SetCV(3, xyzw));
    EXPECT_FALSE(c.SetCV(-1, xyzw));
    EXPECT_TRUE(c.SetKnot(99, 5.0)); // beyond the kept knots: ignored
}

struct InvalidCase {
    const char* name;
    int degree;
    std::vector<double> knots;
    std::vector<CPoint3D> cvs;
    std::vector<double> weights;
    int declaredCount; // control points declared, > cvs.size() when some are missing
};

TEST(SplineCurve, InvalidDataHasNoDomainAndEvaluatesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<CPoint3D> four = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    const InvalidCase cases[] = {
        {"missing control point", 3, {0, 0, 0, 0, 1, 1, 1, 1}, four, {}, 5},
        {"missing knots", 3, {0, 0, 0, 0, 1}, four, {}, 4},
        {"decreasing knots",
         3,
         {0, 0, 0, 0, 2, 1, 1, 1, 1},
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}},
         {},
         5},
        {"interior multiplicity above degree",
         2,
         {0, 0, 0, 1, 1, 1, 2, 2},
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}},
         {},
         5},
        {"zero weight", 3, {0, 0, 0, 0, 1, 1, 1, 1}, four, {1, 0, 1, 1}, 4},
        {"negative weight", 3, {0, 0, 0, 0, 1, 1, 1, 1}, four, {1, -2, 1, 1}, 4},
        {"NaN control point", 3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {}, 4},
        {"infinite knot", 3, {0, 0, 0, 0, std::numeric_limits<double>::infinity(), 1, 1, 1}, four, {}, 4},
        {"empty domain", 3, {1, 1, 1, 1, 1, 1, 1, 1}, four, {}, 4},
    };
    for (const InvalidCase& ic : cases) {
        CSplineCurve c;
        ASSERT_TRUE(c.Create(3, !ic.weights.empty(), ic.degree, ic.declaredCount)) << ic.name;
        for (size_t i = 0; i < ic.knots.size(); ++i)
            c.SetKnot(int(i), ic.knots[i]);
        for (size_t i = 0; i < ic.cvs.size(); ++i) {
            const double xyzw[4] = {ic.cvs[i].x, ic.cvs[i].y, ic.cvs[i].z, ic.weights.empty() ? 1.0 : ic.weights[i]};
            c.SetCV(int(i), xyzw);
        }
        double t0 = -7, t1 = -7;
        EXPECT_FALSE(c.GetDomain(&t0, &t1)) << ic.name;
        EXPECT_FALSE(c.IsValid()) << ic.name;
        EXPECT_EQ(c.PointAt(0.5), CPoint3D(0, 0, 0)) << ic.name;
        EXPECT_EQ(c.Tangent(0.5), CPoint3D(0, 0, 0)) << ic.name;
        EXPECT_EQ(c.SignedCurvature(0.5, nullptr), 0.0) << ic.name;
        EXPECT_FALSE(c.IsClosed()) << ic.name;
        EXPECT_FALSE(c.IsArc(1e-6)) << ic.name;
        EXPECT_FALSE(c.IsLinear(1e-6)) << ic.name;
        EXPECT_FALSE(c.IsPlanar(1e-6)) << ic.name;
        CBoundingBox box;
        EXPECT_FALSE(c.ExtendBox(&box, nullptr, 0, 1)) << ic.name;
        EXPECT_FALSE(box.IsValidX()) << ic.name;
    }
}

TEST(SplineCurve, NewAndDestroyedCurvesAreInvalid)
{
    CSplineCurve c;
    double t0, t1;
    EXPECT_FALSE(c.GetDomain(&t0, &t1));
    int cursor = 0;
    EXPECT_EQ(c.NextBreak(&cursor), -1.0);
    QuarterCircle(c);
    EXPECT_TRUE(c.GetDomain(&t0, &t1));
    c.Destroy();
    EXPECT_FALSE(c.GetDomain(&t0, &t1));
    EXPECT_EQ(c.PointAt(0.5), CPoint3D(0, 0, 0));
}

TEST(EllipseCurve, FullEllipseWrapsAndIsClosed)
{
    CEllipseCurve e(CPoint3D(0, 0, 0), CPoint3D(2, 0, 0), 0.5, 0, TwoPi());
    EXPECT_TRUE(e.IsClosed());
    EXPECT_DOUBLE_EQ(e.AngleAt(0.5), Pi());
    EXPECT_TRUE(e.PointAt(0.25).IsEqual(CPoint3D(0, 1, 0), 1e-12));
    double first, last;
    const double step = e.SamplingRange(&first, &last, 1.0);
    EXPECT_GT(step, 0.0);
    EXPECT_DOUBLE_EQ(last, TwoPi());
}

TEST(EllipseCurve, AngleAtContinuesPastTwoPi)
{
    CEllipseCurve e(CPoint3D(1, 1, 0), CPoint3D(2, 0, 0), 0.5, ThreeHalfPi(), HalfPi());
    EXPECT_FALSE(e.IsClosed());
    EXPECT_DOUBLE_EQ(e.AngleAt(0.5), TwoPi());
    EXPECT_TRUE(e.PointAt(0.5).IsEqual(CPoint3D(3, 1, 0), 1e-12));
    EXPECT_TRUE(e.StartPoint().IsEqual(CPoint3D(1, 0, 0), 1e-12));
    EXPECT_NEAR(e.StartAngleIn(nullptr), ThreeHalfPi(), 1e-12);
}

TEST(EllipseCurve, NextBreakCycles)
{
    CEllipseCurve e(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), 1, 0, 0);
    int cursor = 0;
    const double expected[] = {0.5, 1.0, -1.0, 0.5};
    for (double x : expected)
        EXPECT_EQ(e.NextBreak(&cursor), x);
}

TEST(EllipseCurve, CircleLikeEllipseHasSignedCurvatureHalf)
{
    CEllipseCurve e(CPoint3D(5, 5, 0), CPoint3D(0, 2, 0), 1.0, 0, 0);
    const CPoint2D outward(1, 0);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        EXPECT_NEAR(e.SignedCurvature(t, nullptr), 0.5, 1e-12) << t;
        EXPECT_EQ(e.TurnDirection(t), 1);
    }
    // Against a reference pointing away from the centre at t = 0 the sign flips.
    const CPoint2D away = CPoint2D(e.PointAt(0) - CPoint3D(5, 5, 0));
    EXPECT_NEAR(e.SignedCurvature(0, &away), -0.5, 1e-12);
    EXPECT_TRUE(e.IsArc(1e-9));
    EXPECT_NEAR(e.RadiusOfCurvature(1.0), 2.0, 1e-12);
    EXPECT_FALSE(CEllipseCurve(CPoint3D(), CPoint3D(2, 0, 0), 0.5, 0, 0).IsArc(1e-9));
}

TEST(EllipseCurve, ExtendBoxOfRotatedEllipse)
{
    // Major radius 2 along 45 degrees, minor 1: half extents sqrt(4/2 + 1/2).
    CEllipseCurve e(CPoint3D(0, 0, 0), CPoint3D(std::sqrt(2.0), std::sqrt(2.0), 0), 0.5, 0, 0);
    CBoundingBox box;
    const CCoordSystem world;
    EXPECT_TRUE(e.ExtendBox(&box, &world, 0, 1));
    const double h = std::sqrt(2.5);
    EXPECT_NEAR(box.Max().x, h, 1e-12);
    EXPECT_NEAR(box.Min().x, -h, 1e-12);
    EXPECT_NEAR(box.Max().y, h, 1e-12);
    EXPECT_NEAR(box.Min().y, -h, 1e-12);
}

TEST(EllipseCurve, DegenerateEllipseStaysFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CEllipseCurve point(CPoint3D(1, 2, 3), CPoint3D(0, 0, 0), 0.5, 0, 0);
    CEllipseCurve flat(CPoint3D(0, 0, 0), CPoint3D(3, 0, 0), 0.0, 0, 0);
    for (const CEllipseCurve* e : {&point, &flat}) {
        const CPoint3D p = e->PointAt(0.3);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_TRUE(std::isfinite(e->SignedCurvature(0.3, nullptr)));
        const double step = e->SampleStep(0.0, 10.0);
        EXPECT_GT(step, 0.0);
        EXPECT_TRUE(std::isfinite(step));
        CBoundingBox box;
        e->ExtendBox(&box, nullptr, 0, 1);
        EXPECT_TRUE(box.IsValidXY());
        EXPECT_TRUE(std::isfinite(box.Max().x) && std::isfinite(box.Max().y));
    }
    EXPECT_EQ(point.Tangent(0.3), CPoint3D(0, 0, 0));
    CEllipseCurve bad(CPoint3D(nan, 0, 0), CPoint3D(1, 0, 0), 1, nan, 1);
    EXPECT_TRUE(std::isnan(bad.PointAt(0.5).x)); // no crash, no loop
}

TEST(Curve, SignedLengthAndOrientation)
{
    EXPECT_EQ(SignedLength(CPoint2D(0, 0), CPoint2D(1, 0)), 0.0);
    EXPECT_EQ(SignedLength(CPoint2D(-1, 0), CPoint2D(2, 0)), -2.0);
    EXPECT_EQ(SignedLength(CPoint2D(1, 1), CPoint2D(2, 0)), 2.0);
    EXPECT_EQ(Orientation(CPoint2D(1, 0), CPoint2D(0, 0)), 0);
    EXPECT_EQ(Orientation(CPoint2D(1, 0), CPoint2D(0, 1)), -1); // square counts as not along
    EXPECT_EQ(Orientation(CPoint2D(1, 0), CPoint2D(3, 1)), 1);
}

} // namespace
