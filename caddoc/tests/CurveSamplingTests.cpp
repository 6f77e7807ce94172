#include "TestSupport.h"

#include "cad/Angle.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/DxfReader.h"
#include "cad/EllipseCurve.h"
#include "cad/ExtrusionPool.h"
#include "cad/Layer.h"
#include "cad/SplineCurve.h"
#include "caddoc/core/EllipseView.h"
#include "caddoc/core/PolylineView.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/SplineView.h"
#include "caddoc/core/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

namespace {

// A spline filled as the DXF reader fills one: the full DXF knot list and
// the control points.
void Fill(CSplineCurve& c, int degree, const std::vector<double>& dxfKnots, const std::vector<CPoint3D>& cvs)
{
    ASSERT_TRUE(c.Create(3, false, degree, int(cvs.size())));
    for (size_t i = 0; i < dxfKnots.size(); ++i)
        c.SetKnot(int(i), dxfKnots[i]);
    for (size_t i = 0; i < cvs.size(); ++i) {
        const double xyzw[4] = {cvs[i].x, cvs[i].y, cvs[i].z, 1.0};
        ASSERT_TRUE(c.SetCV(int(i), xyzw));
    }
}

// Clamped uniform knots for count control points of that degree.
std::vector<double> Clamped(int degree, int count, double scale = 1.0, double offset = 0.0)
{
    std::vector<double> k;
    const int spans = count - degree;
    for (int i = 0; i <= degree; ++i)
        k.push_back(offset);
    for (int i = 1; i < spans; ++i)
        k.push_back(offset + scale * i / spans);
    for (int i = 0; i <= degree; ++i)
        k.push_back(offset + scale);
    return k;
}

// Distance from p to the contour segment from v to q.
double SegmentDistance(const CPoint3D& p, const CBulgeVertex& v, const CPoint3D& q)
{
    CPoint3D centre;
    double radius, sweep;
    if (v.bulge != 0 && v.ArcGeometry(q, &centre, &radius, &sweep)) {
        const double a0 = CPoint2D(v - centre).Angle();
        double a = CPoint2D(p - centre).Angle() - a0;
        // Is p's direction inside the sweep?
        if (sweep > 0)
            a = std::fmod(a + 4 * Pi(), TwoPi());
        else
            a = -std::fmod(-a + 4 * Pi(), TwoPi());
        if ((sweep > 0 && a <= sweep) || (sweep < 0 && a >= sweep)) {
            return std::fabs((CPoint2D(p) - CPoint2D(centre)).Length() - radius);
        }
        return std::min(CPoint2D(p - v).Length(), CPoint2D(p - q).Length());
    }
    double t = 0;
    const double d = CPoint2D(p).DistanceToLine(v, CPoint2D(q - v), &t);
    if (t < 0)
        return CPoint2D(p - v).Length();
    if (t > 1)
        return CPoint2D(p - q).Length();
    return d;
}

double ContourDistance(const CVertexContour& c, const CPoint3D& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (CListNode* n = c.getHead(); n && n->getNext(); n = n->getNext()) {
        best =
            std::min(best, SegmentDistance(p, *CVertexContour::Node(n), CVertexContour::Node(n->getNext())->Point()));
    }
    return best;
}

// The largest distance of dense curve points from the contour.
double MaxDeviation(const CVertexContour& c, const CCurve& curve, int samples = 2000)
{
    double t0, t1;
    curve.GetDomain(&t0, &t1);
    double worst = 0;
    for (int i = 0; i <= samples; ++i)
        worst = std::max(worst, ContourDistance(c, curve.PointAt(t0 + (t1 - t0) * i / samples)));
    return worst;
}

// And the other way: points on the contour's segments from the curve.
double MaxContourDeviation(const CVertexContour& c, const CCurve& curve, int samples = 4000)
{
    double t0, t1;
    curve.GetDomain(&t0, &t1);
    std::vector<CPoint3D> dense;
    for (int i = 0; i <= samples; ++i)
        dense.push_back(curve.PointAt(t0 + (t1 - t0) * i / samples));
    double worst = 0;
    for (CListNode* n = c.getHead(); n && n->getNext(); n = n->getNext()) {
        const CVertexNode* v = CVertexContour::Node(n);
        const CPoint3D q = CVertexContour::Node(n->getNext())->Point();
        for (int k = 0; k <= 8; ++k) {
            const CPoint3D p = v->PointAt(q, k / 8.0);
            double best = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i + 1 < dense.size(); ++i) {
                best = std::min(best, CPoint2D(p).DistanceToLine(dense[i], CPoint2D(dense[i + 1] - dense[i]), nullptr));
            }
            worst = std::max(worst, best);
        }
    }
    return worst;
}

class CurveSampling : public ::testing::Test {
protected:
    void SetUp() override { CSamplingPrecision::Reset(); }
    void TearDown() override { CSamplingPrecision::Reset(); }
};

TEST_F(CurveSampling, CircleLikeEllipseBecomesArcsOnTheCircle)
{
    const CPoint3D centre(5, -3, 0);
    CEllipseCurve circle(centre, CPoint3D(10, 0, 0), 1.0, 0.0, TwoPi());
    RecordingLog log;
    CSamplingContext context(CSamplingContext::kEllipse, 0.01, &log);
    CVertexContour c;
    ASSERT_TRUE(c.Sample(circle, context));
    EXPECT_TRUE(log.entries.empty());
    ASSERT_GE(c.getCount(), 3u);
    EXPECT_FALSE(c.IsClosed());
    EXPECT_TRUE(c.Tail()->Point().IsEqual(c.Head()->Point(), 1e-9));
    EXPECT_TRUE(c.Head()->Point().IsEqual(CPoint3D(15, -3, 0), 1e-9)); // the first section starts at t = 0
    for (CListNode* n = c.getHead(); n; n = n->getNext()) {
        const CVertexNode* v = CVertexContour::Node(n);
        EXPECT_NEAR((v->Point() - centre).Length(), 10.0, 0.01);
        if (!n->getNext())
            break;
        CPoint3D m;
        double r, sweep;
        ASSERT_TRUE(v->ArcGeometry(CVertexContour::Node(n->getNext())->Point(), &m, &r, &sweep));
        EXPECT_TRUE(m.IsEqual(centre, 0.01));
        EXPECT_NEAR(r, 10.0, 0.01);
        EXPECT_GT(sweep, 0);
    }
    EXPECT_LE(MaxDeviation(c, circle), 0.01);
}

TEST_F(CurveSampling, EllipseContourStaysWithinThePrecision)
{
    for (double precision : {0.1, 0.01, 0.001}) {
        CEllipseCurve ellipse(CPoint3D(0, 0, 0), CPoint3D(30, 40, 0), 0.3, 0.5, 5.0);
        CSamplingContext context(CSamplingContext::kEllipse, precision, nullptr);
        CVertexContour c;
        ASSERT_TRUE(c.Sample(ellipse, context));
        EXPECT_TRUE(c.Head()->Point().IsEqual(ellipse.StartPoint(), 1e-9));
        EXPECT_TRUE(c.Tail()->Point().IsEqual(ellipse.EndPoint(), 1e-9));
        EXPECT_LE(MaxDeviation(c, ellipse), precision) << precision;
        EXPECT_LE(MaxContourDeviation(c, ellipse), precision * 1.05) << precision;
    }
}

TEST_F(CurveSampling, SplineContourStaysWithinThePrecision)
{
    struct Case {
        const char* name;
        int degree;
        std::vector<CPoint3D> cvs;
    } cases[] = {
        {"s-curve", 3, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {35, -5, 0}}},
        {"wave", 3, {{0, 0, 0}, {5, 8, 0}, {10, -8, 0}, {15, 8, 0}, {20, -8, 0}, {25, 8, 0}, {30, 0, 0}}},
        {"quadratic", 2, {{0, 0, 0}, {50, 100, 0}, {100, 0, 0}}},
        {"loop", 3, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 5, 0}, {30, 5, 0}}},
    };
    for (const Case& k : cases) {
        for (double precision : {0.05, 0.01}) {
            CSplineCurve spline;
            Fill(spline, k.degree, Clamped(k.degree, int(k.cvs.size())), k.cvs);
            CSamplingContext context(CSamplingContext::kSpline, precision, nullptr);
            CVertexContour c;
            ASSERT_TRUE(c.Sample(spline, context)) << k.name;
            EXPECT_TRUE(c.Head()->Point().IsEqual(k.cvs.front(), 1e-9)) << k.name;
            EXPECT_TRUE(c.Tail()->Point().IsEqual(k.cvs.back(), 1e-9)) << k.name;
            EXPECT_LE(MaxDeviation(c, spline), precision * 1.05) << k.name << " " << precision;
            EXPECT_LE(MaxContourDeviation(c, spline), precision * 1.05) << k.name << " " << precision;
        }
    }
}

TEST_F(CurveSampling, StraightSplineGivesItsTwoEndPoints)
{
    CSplineCurve line;
    Fill(line, 3, Clamped(3, 4), {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    CSamplingContext context(CSamplingContext::kSpline, 0.01, nullptr);
    CVertexContour c;
    ASSERT_TRUE(c.Sample(line, context));
    ASSERT_EQ(c.getCount(), 2u);
    EXPECT_EQ(c.Head()->Point(), CPoint3D(0, 0, 0));
    EXPECT_EQ(c.Tail()->Point(), CPoint3D(3, 3, 0));
    EXPECT_EQ(c.Head()->bulge, 0.0);
}

TEST_F(CurveSampling, PolygonModeAddsStartAndMiddleOfEachSection)
{
    CEllipseCurve ellipse(CPoint3D(0, 0, 0), CPoint3D(20, 0, 0), 0.5, 0.0, Pi());
    CSamplingContext context(CSamplingContext::kSpline, -0.01, nullptr);
    ASSERT_TRUE(context.polygon);
    EXPECT_EQ(context.tolerance, 0.01);
    CVertexContour c;
    ASSERT_TRUE(c.Sample(ellipse, context));
    EXPECT_TRUE(c.IsPolygonMode());
    // Pairs (section start, middle point) and the curve's end point.
    EXPECT_EQ(c.getCount() % 2, 1u);
    int i = 0;
    for (CListNode* n = c.getHead(); n; n = n->getNext(), ++i) {
        const CVertexNode* v = CVertexContour::Node(n);
        EXPECT_EQ(v->bulge, 0.0);
        // Every point lies on the ellipse.
        EXPECT_NEAR(v->x * v->x / 400 + v->y * v->y / 100, 1.0, 1e-9) << i;
    }
}

TEST_F(CurveSampling, CurveWithoutDomainIsReported)
{
    CSplineCurve empty;
    RecordingLog log;
    CSamplingContext context(CSamplingContext::kSpline, 0.01, &log);
    CVertexContour c;
    c.AddVertex(CPoint3D(1, 1, 1), 0);
    EXPECT_FALSE(c.Sample(empty, context));
    EXPECT_TRUE(c.isEmpty());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, 2);
    EXPECT_EQ(log.entries[0].id, kMsgCurveNoDomain);
    EXPECT_EQ(log.entries[0].argument, "Spline");
}

// A precision of 0 would never end; the sampling takes the smallest one the
// precision settings allow and says so. The settings refuse it outright.
TEST_F(CurveSampling, ZeroPrecisionIsReplacedWithAMessage)
{
    CEllipseCurve ellipse(CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), 0.5, 0.0, TwoPi());
    RecordingLog log;
    CSamplingContext context(CSamplingContext::kEllipse, 0.0, &log);
    CVertexContour c;
    ASSERT_TRUE(c.Sample(ellipse, context));
    EXPECT_TRUE(log.Has(2, kMsgPrecisionTooSmall));
    EXPECT_EQ(context.tolerance, CSamplingPrecision::kMinimum);
    EXPECT_LE(MaxDeviation(c, ellipse, 500), CSamplingPrecision::kMinimum * 1.05);

    EXPECT_FALSE(CSamplingPrecision::Set(CSamplingPrecision::kGeneral, 0.0));
    EXPECT_FALSE(CSamplingPrecision::Set(CSamplingPrecision::kSpline, -0.00005));
    EXPECT_FALSE(CSamplingPrecision::Set(CSamplingPrecision::kEllipse, std::nan("")));
    EXPECT_EQ(CSamplingPrecision::General(), 0.01);
}

TEST_F(CurveSampling, PrecisionsKeepOrDropTheirSign)
{
    double v = 0;
    EXPECT_TRUE(CSamplingPrecision::Set(CSamplingPrecision::kSpline, -0.01));
    EXPECT_TRUE(CSamplingPrecision::Set(CSamplingPrecision::kEllipse, -0.02));
    ASSERT_TRUE(CSamplingPrecision::Get(CSamplingPrecision::kSpline, &v));
    EXPECT_EQ(v, -0.01);
    ASSERT_TRUE(CSamplingPrecision::Get(CSamplingPrecision::kEllipse, &v));
    EXPECT_EQ(v, 0.02);
    v = 42;
    EXPECT_FALSE(CSamplingPrecision::Get(7, &v));
    EXPECT_EQ(v, 42);
}

// Awkward curves: every sampling ends, and where the curve has extent the
// contour runs from its start to its end close to the curve.
TEST_F(CurveSampling, EveryCurveTerminates)
{
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<CPoint3D> cvs;
        bool checkDeviation;
    } cases[] = {
        {"all points equal", 3, Clamped(3, 4), {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, false},
        {"tiny", 3, Clamped(3, 5), {{0, 0, 0}, {1e-6, 0, 0}, {1e-6, 1e-6, 0}, {0, 1e-6, 0}, {0, 2e-6, 0}}, false},
        {"huge", 3, Clamped(3, 5), {{0, 0, 0}, {1e6, 0, 0}, {1e6, 1e6, 0}, {0, 1e6, 0}, {0, 2e6, 0}}, true},
        {"kink (repeated knot)",
         2,
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}, {40, 0, 0}},
         true},
        {"cusp", 3, Clamped(3, 4), {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}}, true},
        {"back and forth", 2, Clamped(2, 3), {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, false},
        {"closed periodic",
         3,
         {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         true},
        {"domain below zero",
         3,
         Clamped(3, 5, 2.0, -5.0),
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 0, 0}},
         true},
        {"unclamped", 2, {0, 1, 2, 3, 4, 5, 6, 7}, {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 5, 0}, {40, 0, 0}}, true},
        {"tight zigzag", 1, Clamped(1, 6), {{0, 0, 0}, {1, 5, 0}, {2, 0, 0}, {3, 5, 0}, {4, 0, 0}, {5, 5, 0}}, true},
    };
    for (const Case& k : cases) {
        CSplineCurve spline;
        Fill(spline, k.degree, k.knots, k.cvs);
        double t0, t1;
        ASSERT_TRUE(spline.GetDomain(&t0, &t1)) << k.name;
        RecordingLog log;
        CSamplingContext context(CSamplingContext::kSpline, 0.01, &log);
        CVertexContour c;
        EXPECT_TRUE(c.Sample(spline, context)) << k.name;
        EXPECT_LT(c.getCount(), 100000u) << k.name;
        EXPECT_FALSE(log.Has(3, kMsgInterpolationError)) << k.name;
        if (k.checkDeviation) {
            ASSERT_FALSE(c.isEmpty()) << k.name;
            EXPECT_TRUE(c.Head()->Point().IsEqual(spline.PointAt(t0), 1e-6)) << k.name;
            EXPECT_TRUE(c.Tail()->Point().IsEqual(spline.PointAt(t1), 1e-6)) << k.name;
            // Where the curve stops (a cusp) a piece shorter than the general
            // precision is stepped over: the bound is tolerance plus that.
            EXPECT_LE(MaxDeviation(c, spline, 1000), 0.01 + CSamplingPrecision::General()) << k.name;
        }
    }
    // Degenerate ellipses: no minor axis, no major axis.
    for (double ratio : {0.0, 1e-9}) {
        CEllipseCurve flat(CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), ratio, 0.0, TwoPi());
        CSamplingContext context(CSamplingContext::kEllipse, 0.01, nullptr);
        CVertexContour c;
        c.Sample(flat, context);
        EXPECT_LT(c.getCount(), 100000u);
    }
    CEllipseCurve point(CPoint3D(3, 3, 0), CPoint3D(0, 0, 0), 1.0, 0.0, TwoPi());
    CSamplingContext context(CSamplingContext::kEllipse, 0.01, nullptr);
    CVertexContour c;
    c.Sample(point, context);
    EXPECT_LT(c.getCount(), 10u);
}

struct RecordingViewer : CStepViewer {
    void ShowOverview(int) override { ++overviews; }
    void ShowStep(int, int level, bool fit, const std::string& text) override { steps.push_back({level, fit, text}); }
    struct Step {
        int level;
        bool fit;
        std::string text;
    };
    int overviews = 0;
    std::vector<Step> steps;
};

TEST_F(CurveSampling, StepViewerFollowsTheSections)
{
    CEllipseCurve ellipse(CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), 0.5, 0.0, TwoPi());
    RecordingViewer viewer;
    CSamplingContext context(CSamplingContext::kEllipse, 0.01, nullptr);
    context.viewer = &viewer;
    CVertexContour c;
    ASSERT_TRUE(c.Sample(ellipse, context));
    ASSERT_FALSE(viewer.steps.empty());
    EXPECT_EQ(viewer.steps[0].text, "Curve [0..max]");
    EXPECT_EQ(viewer.steps[0].level, 1);
    // An ellipse breaks at 0.5 and 1.0: at most two candidate sections.
    int sections = 0;
    for (const auto& s : viewer.steps) {
        if (s.level == 2)
            ++sections;
    }
    EXPECT_GE(sections, 1);
    EXPECT_LE(sections, 2);
    EXPECT_EQ(viewer.steps[1].text.rfind("Section 0..", 0), 0u) << viewer.steps[1].text;
    EXPECT_EQ(viewer.steps.back().text.rfind("MaxDelta ", 0), 0u);
    EXPECT_GE(viewer.overviews, 2);
}

// The step viewer only watches: a sampling followed step by step (whose
// interval steps tell whether the end curvatures differ) gives bit for bit
// the vertices of one without a viewer.
TEST_F(CurveSampling, StepViewerChangesNoVertex)
{
    CEllipseCurve ellipse(CPoint3D(1, 2, 0), CPoint3D(10, 3, 0), 0.4, 0.3, 5.0);
    CSplineCurve spline;
    Fill(spline, 3, Clamped(3, 7, 3.0),
         {{0, 0, 0}, {10, 30, 0}, {20, 0, 0}, {30, 30, 0}, {40, -5, 0}, {45, 20, 0}, {60, 0, 0}});
    struct Case {
        const char* name;
        CCurve* curve;
        int kind;
    } cases[] = {{"ellipse", &ellipse, CSamplingContext::kEllipse}, {"spline", &spline, CSamplingContext::kSpline}};
    for (const Case& k : cases) {
        std::vector<std::pair<CPoint3D, double>> vertices[2];
        for (bool watched : {false, true}) {
            RecordingViewer viewer;
            CSamplingContext context(k.kind, 0.001, nullptr);
            if (watched)
                context.viewer = &viewer;
            CVertexContour c;
            ASSERT_TRUE(c.Sample(*k.curve, context)) << k.name;
            for (CListNode* n = c.getHead(); n; n = n->getNext())
                vertices[watched].emplace_back(CVertexContour::Node(n)->Point(), CVertexContour::Node(n)->bulge);
            if (watched) {
                EXPECT_TRUE(std::any_of(viewer.steps.begin(), viewer.steps.end(), [](const auto& s) {
                    return s.text.rfind("Interval [", 0) == 0;
                })) << k.name;
            }
        }
        ASSERT_GT(vertices[0].size(), 4u) << k.name;
        ASSERT_EQ(vertices[0].size(), vertices[1].size()) << k.name;
        for (std::size_t i = 0; i < vertices[0].size(); ++i) {
            EXPECT_EQ(std::memcmp(&vertices[0][i].first, &vertices[1][i].first, sizeof(CPoint3D)), 0) << k.name << i;
            EXPECT_EQ(vertices[0][i].second, vertices[1][i].second) << k.name << i;
        }
    }
}

} // namespace

namespace {

// The drawn curves of curve_cases.dxf (written by tests/data/make_curve_cases.py)
// and their geometry as ezdxf computes it (curve_cases.txt).
struct CurveCase {
    double box[4] = {0, 0, 0, 0};
    std::vector<CPoint3D> points;
};

std::map<std::string, CurveCase> CurveCases()
{
    std::map<std::string, CurveCase> cases;
    std::ifstream in(std::string(MOX_TEST_DATA_DIR) + "/curve_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, layer;
        words >> kind >> layer;
        CurveCase& c = cases[layer];
        if (kind == "BOX")
            words >> c.box[0] >> c.box[1] >> c.box[2] >> c.box[3];
        else {
            double x = 0, y = 0;
            words >> x >> y;
            c.points.emplace_back(x, y, 0.0);
        }
    }
    return cases;
}

CEntityView* ViewOnLayer(CViewDrawing& d, const std::string& layer)
{
    for (CListNode* n = d.getHead(); n; n = n->getNext()) {
        CEntityView* v = CEntityView::From(n);
        if (v->Layer() && v->Layer()->Name() && layer == v->Layer()->Name())
            return v;
    }
    return nullptr;
}

} // namespace

// Full ellipses whose end is written rounded (above and below 2 pi), half
// ellipses with and without the extrusion (0, 0, -1), a turned elliptic arc,
// an arc through parameter 0, a rational spline with its weights before and
// between its points, and splines given by fit points without and with end
// tangents: each entity's box is the box of ezdxf's curve, its contour passes
// within the precision of every point of that curve, and every point of the
// contour lies within the precision of the curve.
TEST_F(CurveSampling, DrawnCurvesMatchTheIndependentGeometry)
{
    const std::map<std::string, CurveCase> cases = CurveCases();
    ASSERT_EQ(cases.size(), 10u);
    RecordingLog log;
    CViewDrawing drawing;
    drawing.SetLog(&log);
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/curve_cases.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    EXPECT_TRUE(log.entries.empty());
    const double precision = 0.01;
    for (const auto& [layer, expected] : cases) {
        SCOPED_TRACE(layer);
        CEntityView* view = ViewOnLayer(drawing, layer);
        ASSERT_NE(view, nullptr);
        CVertexContour* contour = nullptr;
        if (auto* e = dynamic_cast<CEllipseView*>(view))
            contour = &e->contour;
        else if (auto* s = dynamic_cast<CSplineView*>(view))
            contour = &s->contour;
        ASSERT_NE(contour, nullptr);
        ASSERT_GE(contour->getCount(), 2u);

        CBoundingBox box(nullptr);
        CCoordSystem world;
        view->ExtendBox(&box, &world);
        ASSERT_TRUE(box.IsValidXY());
        EXPECT_NEAR(box.Min().x, expected.box[0], precision);
        EXPECT_NEAR(box.Min().y, expected.box[1], precision);
        EXPECT_NEAR(box.Max().x, expected.box[2], precision);
        EXPECT_NEAR(box.Max().y, expected.box[3], precision);

        double worst = 0.0;
        for (const CPoint3D& p : expected.points)
            worst = std::max(worst, ContourDistance(*contour, p));
        EXPECT_LE(worst, precision * 1.05);
        // The contour's own points against ezdxf's polyline.
        double away = 0.0;
        for (CListNode* n = contour->getHead(); n && n->getNext(); n = n->getNext()) {
            const CVertexNode* v = CVertexContour::Node(n);
            const CPoint3D q = CVertexContour::Node(n->getNext())->Point();
            for (int k = 0; k <= 8; ++k) {
                const CPoint3D p = v->PointAt(q, k / 8.0);
                double best = std::numeric_limits<double>::infinity();
                for (size_t i = 0; i + 1 < expected.points.size(); ++i) {
                    const CPoint3D& a = expected.points[i];
                    const CPoint2D d = CPoint2D(expected.points[i + 1] - a);
                    double t = 0.0;
                    double dist = CPoint2D(p).DistanceToLine(a, d, &t);
                    if (t < 0 || t > 1)
                        dist = std::min(CPoint2D(p - a).Length(), CPoint2D(p - expected.points[i + 1]).Length());
                    best = std::min(best, dist);
                }
                away = std::max(away, best);
            }
        }
        EXPECT_LE(away, precision * 1.05);
        // A full ellipse closes on its first point.
        if (layer.rfind("FULL", 0) == 0) {
            EXPECT_TRUE(contour->Tail()->Point().IsEqual(contour->Head()->Point(), 1e-9));
        }
    }
}

namespace {

// The box exactly as a walk over the contour gives it, as six bit patterns.
std::vector<std::uint64_t> Bits(const CBoundingBox& box)
{
    double v[6];
    box.GetValues(v);
    std::vector<std::uint64_t> bits(6);
    std::memcpy(bits.data(), v, sizeof v);
    return bits;
}

// The box a view gives when asked, starting from the extents of start.
std::vector<std::uint64_t> AskedBox(CEntityView& view, const CBoundingBox& start, const CCoordSystem* system)
{
    CBoundingBox box;
    box.CopyExtents(start);
    EXPECT_TRUE(view.ExtendBox(&box, system));
    return Bits(box);
}

// Extents that reach into every curve of the test drawings from below on X
// and beyond on Y, with a Z of -0 and 0.
void ExtendToOtherExtents(CBoundingBox& other)
{
    other.ExtendPoint(CPoint3D(-1000, 30, -0.0));
    other.ExtendPoint(CPoint3D(40, 1000, 0.0));
}

// A spline's box is kept between requests: asked again, merged into a box
// that holds other extents already, placed, and after a new sampling, it is
// bit for bit what the search for the curve's extremes gives (the curve's
// own box, which its contour's arcs may exceed), for every spline of
// curve_cases.dxf (plain, rational, by fit points).
TEST_F(CurveSampling, SplineBoxIsTheCurvesBoxWhenAskedAgain)
{
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/curve_cases.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    CCoordSystem own;
    own.ClearOcs();
    CCoordSystem placed;
    placed.SetOrigin(CPoint3D(3.5, -2.25, 0));
    placed.RotateZ(0.3);
    auto walk = [](const CSplineView& s, const CBoundingBox& start, const CCoordSystem& system) {
        CBoundingBox box;
        box.CopyExtents(start);
        s.curve.ExtendByExtremes(&box, &system);
        return Bits(box);
    };
    CBoundingBox empty;
    CBoundingBox other;
    ExtendToOtherExtents(other);
    int splines = 0, resampled = 0;
    for (CListNode* n = drawing.getHead(); n; n = n->getNext()) {
        auto* s = dynamic_cast<CSplineView*>(CEntityView::From(n));
        if (!s)
            continue;
        ++splines;
        SCOPED_TRACE(s->Layer()->Name());
        ASSERT_FALSE(s->contour.isEmpty());
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(AskedBox(*s, empty, nullptr), walk(*s, empty, own));
            EXPECT_EQ(AskedBox(*s, empty, &own), walk(*s, empty, own));
            EXPECT_EQ(AskedBox(*s, other, nullptr), walk(*s, other, own));
            EXPECT_EQ(AskedBox(*s, empty, &placed), walk(*s, empty, placed));
        }
        const std::uint32_t count = s->contour.getCount();
        ASSERT_TRUE(CSamplingPrecision::Set(CSamplingPrecision::kSpline, 2.0));
        s->Resample(nullptr);
        ASSERT_TRUE(CSamplingPrecision::Set(CSamplingPrecision::kSpline, CSamplingPrecision::kStart));
        resampled += s->contour.getCount() != count;
        EXPECT_EQ(AskedBox(*s, empty, nullptr), walk(*s, empty, own));
        EXPECT_EQ(AskedBox(*s, other, nullptr), walk(*s, other, own));
    }
    EXPECT_GE(splines, 3);
    // The coarser sampling really gave other contours.
    EXPECT_GT(resampled, 0);
}

// A polyline's box where it stands as drawn is kept from the read: asked
// again, merged into a box that holds other extents already (X from below,
// Y beyond, a Z of -0), and placed, it is bit for bit the box that extending
// point by point over its contour gives, for every polyline of
// walk_boxes.dxf (bulged segments, closed and open, starting at 0 and at -0,
// and polylines with planes of their own, which keep no box).
TEST_F(CurveSampling, PolylineBoxIsTheContoursBoxWhenAskedAgain)
{
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/walk_boxes.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    CCoordSystem placed;
    placed.SetOrigin(CPoint3D(3.5, -2.25, 0));
    placed.RotateZ(0.3);
    // The system a polyline's points are placed by, as the view places them.
    auto placing = [](const CPolylineView& p, const CCoordSystem* system) {
        CCoordSystem s = system ? *system : CCoordSystem();
        if (p.Extrusion())
            CExtrusionPool::SetupOcs(s, p.Extrusion());
        else
            s.ClearOcs();
        return s;
    };
    auto walk = [&](const CPolylineView& p, const CBoundingBox& start, const CCoordSystem* system) {
        CBoundingBox box;
        box.CopyExtents(start);
        const CCoordSystem s = placing(p, system);
        EXPECT_TRUE(p.contour.ExtendBox(&box, &s));
        return Bits(box);
    };
    CBoundingBox empty;
    CBoundingBox other;
    ExtendToOtherExtents(other);
    int polylines = 0, bulged = 0;
    for (CListNode* n = drawing.getHead(); n; n = n->getNext()) {
        auto* p = dynamic_cast<CPolylineView*>(CEntityView::From(n));
        if (!p || p->contour.isEmpty())
            continue;
        ++polylines;
        bulged += p->WalkNote() == CEntityView::kLeftOutWhenTilted;
        SCOPED_TRACE(polylines);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(AskedBox(*p, empty, nullptr), walk(*p, empty, nullptr));
            EXPECT_EQ(AskedBox(*p, other, nullptr), walk(*p, other, nullptr));
            EXPECT_EQ(AskedBox(*p, empty, &placed), walk(*p, empty, &placed));
        }
    }
    EXPECT_GE(polylines, 100);
    EXPECT_GE(bulged, 50);
}

} // namespace
