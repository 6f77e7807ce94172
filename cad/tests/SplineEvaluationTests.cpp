// A spline's points, tangents and curvatures are those of the NURBS curve
// evaluated by the geometry kernel's own calls, to the last bit: the curve
// sampling decides on them, and the machine programs written from a drawing
// must not change with the way they are computed. Each case is compared at
// every knot, just beside it, inside and outside the domain, in an order that
// jumps between spans and between curves.

#include "cad/SplineCurve.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int degree;
    std::vector<double> dxfKnots; // the full DXF list
    std::vector<CPoint3D> cvs;
    std::vector<double> weights; // empty: not rational
};

std::vector<Case> Cases()
{
    const std::vector<CPoint3D> six = {{0, 0, 0}, {12, 30, 0}, {24, 0, 0}, {36, 30, 0}, {48, 0, 0}, {60, 30, 0}};
    const std::vector<CPoint3D> inSpace = {{1, 2, 3}, {4, -1, 2}, {7, 5, -1}, {9, 0, 4}, {12, 3, 3}, {15, -2, 0}};
    return {
        {"clamped cubic", 3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, six, {}},
        {"unclamped cubic", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, six, {}},
        {"double inner knot", 3, {0, 0, 0, 0, 1.5, 1.5, 3, 3, 3, 3}, six, {}},
        {"corner (knot of full multiplicity)", 2, {0, 0, 0, 1, 1, 2, 3, 3, 3}, inSpace, {}},
        {"polyline", 1, {0, 0, 0.1, 0.35, 0.5, 0.9, 1, 1}, inSpace, {}},
        {"quadratic, large parameters", 2, {1e5, 1e5, 1e5, 1e5 + 0.25, 1e5 + 0.5, 1e5 + 2, 1e5 + 3, 1e5 + 3, 1e5 + 3},
         inSpace, {}},
        {"domain below zero", 3, {-9, -9, -9, -9, -4, -1e-3, -1e-7, -1e-7, -1e-7, -1e-7}, six, {}},
        {"degree five", 5, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, six, {}},
        {"rational cubic", 3, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}, inSpace, {1, 0.5, 2, 1.5, 0.7, 1}},
        {"rational, equal weights in one span", 2, {0, 0, 0, 1, 2, 3, 4, 4, 4}, six, {1, 1, 1, 3, 1, 1}},
        {"rational linear", 1, {0, 0, 1, 2, 3, 4, 5, 5}, six, {1, 2, 1, 2, 1, 2}},
        {"weights all equal", 3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, inSpace, {2, 2, 2, 2, 2, 2}},
    };
}

void Fill(CSplineCurve& c, const Case& k)
{
    ASSERT_TRUE(c.Create(3, !k.weights.empty(), k.degree, int(k.cvs.size()))) << k.name;
    for (size_t i = 0; i < k.dxfKnots.size(); ++i)
        ASSERT_TRUE(c.SetKnot(int(i), k.dxfKnots[i]));
    for (size_t i = 0; i < k.cvs.size(); ++i) {
        const double xyzw[4] = {k.cvs[i].x, k.cvs[i].y, k.cvs[i].z, k.weights.empty() ? 1.0 : k.weights[i]};
        ASSERT_TRUE(c.SetCV(int(i), xyzw));
    }
    ASSERT_TRUE(c.IsValid()) << k.name;
}

// The kernel's curve for the same data: the DXF list without its first and
// last knot, the end knots repeated in their place.
Handle(Geom_BSplineCurve) Reference(const Case& k)
{
    std::vector<double> flat(k.dxfKnots.begin() + 1, k.dxfKnots.end() - 1);
    flat.insert(flat.begin(), flat.front());
    flat.push_back(flat.back());
    std::vector<double> distinct;
    std::vector<int> mults;
    for (double v : flat) {
        if (!distinct.empty() && v == distinct.back()) {
            ++mults.back();
        } else {
            distinct.push_back(v);
            mults.push_back(1);
        }
    }
    const int n = int(k.cvs.size());
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        poles.SetValue(i + 1, gp_Pnt(k.cvs[size_t(i)].x, k.cvs[size_t(i)].y, k.cvs[size_t(i)].z));
        weights.SetValue(i + 1, k.weights.empty() ? 1.0 : k.weights[size_t(i)]);
    }
    TColStd_Array1OfReal knotArray(1, int(distinct.size()));
    TColStd_Array1OfInteger multArray(1, int(mults.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        knotArray.SetValue(int(i) + 1, distinct[i]);
        multArray.SetValue(int(i) + 1, mults[i]);
    }
    if (k.weights.empty())
        return new Geom_BSplineCurve(poles, knotArray, multArray, k.degree);
    return new Geom_BSplineCurve(poles, weights, knotArray, multArray, k.degree);
}

// Every knot, the doubles next to it, points a rounding error and a
// billionth of the domain away, evenly spaced and random parameters, a tenth
// of the domain beyond either end; shuffled.
std::vector<double> Parameters(const Geom_BSplineCurve& c, std::mt19937& random)
{
    const double t0 = c.FirstParameter(), t1 = c.LastParameter(), span = t1 - t0;
    std::vector<double> ts;
    for (int i = 1; i <= c.NbKnots(); ++i) {
        const double k = c.Knot(i);
        const double scale = std::max(std::fabs(k), 1.0);
        for (double d : {0.0, 1e-15, 1e-12, 1e-9, 1e-6}) {
            ts.push_back(k + d * scale);
            ts.push_back(k - d * scale);
        }
        double up = k, down = k;
        for (int n = 0; n < 4; ++n) {
            up = std::nextafter(up, std::numeric_limits<double>::infinity());
            down = std::nextafter(down, -std::numeric_limits<double>::infinity());
            ts.push_back(up);
            ts.push_back(down);
        }
    }
    for (int i = 0; i <= 64; ++i)
        ts.push_back(t0 + span * i / 64.0);
    std::uniform_real_distribution<double> any(t0 - span / 10, t1 + span / 10);
    for (int i = 0; i < 300; ++i)
        ts.push_back(any(random));
    std::shuffle(ts.begin(), ts.end(), random);
    return ts;
}

bool SameBits(const CPoint3D& a, const CPoint3D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Show(const CPoint3D& p)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%.17g, %.17g, %.17g)", p.x, p.y, p.z);
    return text;
}

struct Subject {
    Case data;
    CSplineCurve curve;
    Handle(Geom_BSplineCurve) reference;
    std::vector<double> ts;
};

void ExpectSameAt(const Subject& s, double t)
{
    gp_Pnt p;
    gp_Vec v1, v2;
    s.reference->D0(t, p);
    const CPoint3D point(p.X(), p.Y(), p.Z());
    EXPECT_TRUE(SameBits(s.curve.PointAt(t), point))
        << s.data.name << " at t = " << t << ": " << Show(s.curve.PointAt(t)) << " against " << Show(point);

    s.reference->D1(t, p, v1);
    CPoint3D tangent(v1.X(), v1.Y(), v1.Z());
    if (tangent.Dot(tangent) != 0.0) {
        tangent.Normalize();
        EXPECT_TRUE(SameBits(s.curve.Tangent(t), tangent))
            << s.data.name << " at t = " << t << ": tangent " << Show(s.curve.Tangent(t)) << " against "
            << Show(tangent);
    }

    s.reference->D2(t, p, v1, v2);
    const CPoint3D k = CurvatureVector(CPoint3D(v1.X(), v1.Y(), v1.Z()), CPoint3D(v2.X(), v2.Y(), v2.Z()));
    const CPoint2D reference(0.6, 0.8);
    const double expected = SignedLength(reference, CPoint2D(k.x, k.y));
    EXPECT_TRUE(SameBits(s.curve.SignedCurvature(t, &reference), expected))
        << s.data.name << " at t = " << t << ": curvature " << s.curve.SignedCurvature(t, &reference)
        << " against " << expected;
}

TEST(SplineEvaluation, EqualsTheKernelToTheLastBit)
{
    std::mt19937 random(11);
    std::vector<std::unique_ptr<Subject>> subjects;
    for (const Case& k : Cases()) {
        auto s = std::make_unique<Subject>();
        s->data = k;
        Fill(s->curve, k);
        s->reference = Reference(k);
        double t0, t1;
        ASSERT_TRUE(s->curve.GetDomain(&t0, &t1));
        ASSERT_EQ(t0, s->reference->FirstParameter()) << k.name;
        ASSERT_EQ(t1, s->reference->LastParameter()) << k.name;
        s->ts = Parameters(*s->reference, random);
        subjects.push_back(std::move(s));
    }
    // Each curve on its own (the sampling's order: mostly within one span) ...
    for (const auto& s : subjects) {
        std::vector<double> sorted = s->ts;
        std::sort(sorted.begin(), sorted.end());
        for (double t : sorted)
            ExpectSameAt(*s, t);
    }
    // ... and all of them taking turns, at shuffled parameters.
    for (size_t i = 0; i < 400; ++i) {
        for (const auto& s : subjects)
            ExpectSameAt(*s, s->ts[i % s->ts.size()]);
    }
}

// A curve whose data change is evaluated afresh, even at the parameter and in
// the span evaluated just before; its copy keeps the old curve.
TEST(SplineEvaluation, ChangedDataAreEvaluatedAfresh)
{
    const Case k = Cases().front();
    CSplineCurve a;
    Fill(a, k);
    const CPoint3D before = a.PointAt(1.5);
    const CSplineCurve copy(a);
    const double xyzw[4] = {24, 90, 0, 1};
    ASSERT_TRUE(a.SetCV(2, xyzw));
    const CPoint3D after = a.PointAt(1.5);
    EXPECT_GT(after.y, before.y + 1.0);
    EXPECT_TRUE(SameBits(copy.PointAt(1.5), before));
    EXPECT_TRUE(SameBits(a.PointAt(1.5), after));
    Subject changed{k, {}, {}, {}};
    changed.data.cvs[2] = CPoint3D(24, 90, 0);
    changed.reference = Reference(changed.data);
    gp_Pnt p;
    changed.reference->D0(1.5, p);
    EXPECT_TRUE(SameBits(after, CPoint3D(p.X(), p.Y(), p.Z())));
}

} // namespace
