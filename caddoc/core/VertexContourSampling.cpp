// Curve sampling: an ELLIPSE or SPLINE becomes a chain of biarcs (arcs and
// straight segments, tangent-continuous at their joints) within a tolerance.
#include "caddoc/core/VertexContour.h"

#include "cad/Angle.h"
#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/BulgeVertex.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/LogSink.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/SegmentGauge.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int kNotWithin = 0;
constexpr int kTooShort = 5;
constexpr int kAccepted = 6;
constexpr int kFailed = 0x8000;
constexpr int kGiveUp = -1;
// Fit attempts of one sampling; far above what any real curve needs.
constexpr int kFitBudget = 1000000;
// Halvings of one section before it counts as too short to fit: 2^-60 of a
// parameter span is far below any distance a drawing can tell apart.
constexpr int kMaxHalvings = 60;
// Bisection steps of the tangent search; each halves the interval.
constexpr int kMaxTangentSteps = 64;

void Log(const CSamplingContext& c, int level, int id, const char* argument)
{
    if (c.log)
        c.log->LogText(level, id, argument);
}

// The break parameters inside the domain, ascending, the domain's end last.
// Breaks outside the domain (an unclamped curve's outer knots) are dropped;
// the cursor, not the sign of a break, tells when the breaks end, so a curve
// whose domain lies below 0 is sampled as well.
std::vector<double> Breaks(const CCurve& curve, double t0, double t1)
{
    std::vector<double> breaks;
    int cursor = 0;
    for (int guard = 0; guard < 1000000; ++guard) {
        const double k = curve.NextBreak(&cursor);
        if (cursor == 0 || !std::isfinite(k))
            break;
        if (k > t0 && k < t1 && (breaks.empty() || k > breaks.back()))
            breaks.push_back(k);
    }
    breaks.push_back(t1);
    return breaks;
}

// The largest distance of the curve from the fitted section, measured along
// the whole section and not only at its sample points: at evenly spaced
// parameters first, then, around each sample that stands above its
// neighbours, a golden-section search over the steps beside it finds the top
// of that rise, which lies between the samples as a rule. Stops early once
// the distance reaches `limit` (the section is refused then anyway).
double SectionDeviation(const CCurve& curve, const CSamplingContext& c, double limit)
{
    const bool biarc = c.mode == CSamplingContext::kModeArcLine || c.mode == CSamplingContext::kModeLineArc;
    const CSegmentGauge first(CBulgeVertex(c.B.point, c.bulge1), biarc ? c.J : c.C.point);
    // Only a biarc has a second segment; the gauge is not used otherwise.
    const CSegmentGauge second(CBulgeVertex(c.J, biarc ? c.bulge2 : 0.0), c.C.point);
    auto distance = [&](double t) {
        const CPoint3D p = curve.PointAt(t);
        return biarc ? std::min(first.Distance(p), second.Distance(p)) : first.Distance(p);
    };
    constexpr int kSteps = 8;
    const double step = (c.C.t - c.B.t) / kSteps;
    // The section begins and ends on the curve.
    double d[kSteps + 1] = {};
    double worst = 0.0;
    for (int i = 1; i < kSteps; ++i) {
        d[i] = distance(c.B.t + step * i);
        if (!(d[i] <= worst))
            worst = d[i];
        if (!(worst < limit))
            return worst;
    }
    // A rise that reaches the limit between two samples has one above a
    // third of it (the rises of a fitted section span two steps or more):
    // lower ones are not followed.
    constexpr double kGolden = 0.6180339887498949;
    constexpr int kSearchSteps = 8; // the interval shrinks to 2 % of two steps
    for (int i = 1; i < kSteps; ++i) {
        if (!(d[i] >= d[i - 1] && d[i] >= d[i + 1] && d[i] > limit / 3))
            continue;
        double a = c.B.t + step * (i - 1), b = c.B.t + step * (i + 1);
        double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
        double f1 = distance(x1), f2 = distance(x2);
        for (int k = 0; k < kSearchSteps; ++k) {
            if (f1 < f2) {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + kGolden * (b - a);
                f2 = distance(x2);
            } else {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - kGolden * (b - a);
                f1 = distance(x1);
            }
        }
        const double top = std::max(f1, f2);
        if (!(top <= worst))
            worst = top;
        if (!(worst < limit))
            return worst;
    }
    return worst;
}

} // namespace

void CVertexContour::ShortOfMemory()
{
    ReleaseVertices();
    throw std::bad_alloc();
}

bool CVertexContour::Sample(CCurve& curve, CSamplingContext& c)
{
    ReleaseVertices();
    SetPolygonMode(c.polygon);
    double t0, t1;
    if (!curve.GetDomain(&t0, &t1) || !std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) {
        Log(c, 2, kMsgCurveNoDomain, c.Keyword());
        return false;
    }
    c.t0 = t0;
    c.t1 = t1;
    // A tolerance (or a general precision) of 0 would never accept a section
    // nor end the halving of one.
    if (!(c.tolerance >= c.minimum) || !std::isfinite(c.tolerance)) {
        Log(c, 2, kMsgPrecisionTooSmall, c.Keyword());
        c.tolerance = c.minimum;
    }
    if (!(c.general >= c.minimum) || !std::isfinite(c.general)) {
        c.general = c.minimum;
    }
    if (curve.IsLinear(c.tolerance)) {
        if (!AddSegment(curve.PointAt(t0), curve.PointAt(t1)))
            ShortOfMemory();
        return true;
    }
    c.deviation = 0.0;
    c.StepOverview();
    c.StepText(1, true, "Curve [0..max]");
    c.B.Set(t0, curve);
    c.previousEnd = t0;
    c.breakCursor = 0;
    int budget = kFitBudget;
    const std::vector<double> breaks = Breaks(curve, t0, t1);
    while (c.breakCursor < int(breaks.size())) {
        const double k = breaks[std::size_t(c.breakCursor++)];
        if (!(k > c.B.t))
            continue;
        c.sectionStart = c.breakCursor - 1;
        c.A.Set(k, curve);
        const double cB = curve.SignedCurvature(c.B.t, &c.B.normal);
        const double cA = curve.SignedCurvature(c.A.t, &c.A.normal);
        int sign = 0;
        if (cB >= 0 && cA > 0)
            sign = 1;
        else if (cB <= 0 && cA < 0)
            sign = -1;
        if (sign != 0) {
            const bool growing = sign > 0 ? cA > cB : cA < cB;
            double last = cA;
            if (c.B.tangent.Side(c.B.tangent + c.A.tangent, 1e-8) == sign) {
                for (int copy = c.breakCursor; copy < int(breaks.size()); ++copy) {
                    CCurveSample R;
                    R.Set(breaks[std::size_t(copy)], curve);
                    const double k2 = curve.SignedCurvature(R.t, &R.normal);
                    const bool sameSign = (last > 0 && k2 > 0) || (last < 0 && k2 < 0);
                    bool trend;
                    if (growing)
                        trend = k2 > 0 ? k2 > last : k2 < last;
                    else
                        trend = k2 > 0 ? k2 < last : k2 > last;
                    if (!sameSign || !trend || c.B.tangent.Side(c.B.tangent + R.tangent, 1e-8) != sign)
                        break;
                    last = k2;
                    c.breakCursor = copy + 1;
                    c.A = R;
                }
            }
        }
        c.C = c.A;
        c.StepOverview();
        c.StepText(2, true, "Section %d..%d [%f..%f]", c.sectionStart, c.breakCursor, c.B.t, c.C.t);
        int halvings = 0;
        while (c.B.t < c.A.t) {
            int r = --budget > 0 ? FitSection(curve, c) : kGiveUp;
            if (r == kNotWithin) {
                const double mid = c.B.t + (c.C.t - c.B.t) * 0.5;
                if (++halvings > kMaxHalvings || !(mid > c.B.t) || !(mid < c.C.t)) {
                    r = kGiveUp;
                } else {
                    c.C.Set(mid, curve);
                    continue;
                }
            }
            if (r == kTooShort) {
                // The piece up to C is shorter than the general precision: it
                // is stepped over and the section goes on from C. (Dropping
                // the rest of the section instead would, at the last break,
                // replace the rest of the curve by one straight segment.)
                c.B = c.C;
                c.C = c.A;
                halvings = 0;
            } else if (r == kAccepted) {
                c.B = c.C;
                c.C = c.A;
                halvings = 0;
            } else if (r == kGiveUp) {
                // A section that no halving makes fit (a curve without finite
                // points, or the work budget spent): one straight segment to
                // the section's end keeps the sampling finite.
                if (!AddVertex(c.B.point, 0.0))
                    ShortOfMemory();
                c.B = c.A;
                c.C = c.A;
                halvings = 0;
            } else {
                Log(c, 3, kMsgInterpolationError, nullptr);
                return false;
            }
        }
        c.previousEnd = c.A.t;
    }
    // The contour begins and ends exactly where the curve does, so that the
    // element before or after it needs no bridge: a piece shorter than the
    // general precision at either end was stepped over (at the end, a biarc
    // whose straight part is that short), and the vertex beside it takes the
    // curve's end point instead.
    if (CVertexNode* head = Head())
        static_cast<CPoint3D&>(*head) = curve.PointAt(t0);
    if (CVertexNode* tail = Tail()) {
        const CPoint3D end = curve.PointAt(t1);
        if (tail != Head() && !((tail->Point() - end).Length() > c.general)) {
            static_cast<CPoint3D&>(*tail) = end;
        } else if (!AddVertex(end, 0.0)) {
            ShortOfMemory();
        }
    }
    if (!CloseIfNeeded())
        ShortOfMemory();
    return true;
}

int CVertexContour::FitSection(CCurve& curve, CSamplingContext& c)
{
    if (!((c.B.point - c.C.point).Length() >= c.general)) {
        // Ends that meet do not make a piece short: a closed span (a
        // teardrop of one cubic span) goes round between them, and is halved.
        const CPoint3D middle = curve.PointAt(c.B.t + (c.C.t - c.B.t) * 0.5);
        if ((middle - c.B.point).Length() >= c.general)
            return kNotWithin;
        c.radius = 0.0;
        c.bulge1 = c.bulge2 = 0.0;
        return kTooShort;
    }
    if (!c.S.IntersectLines(c.B.point, c.B.tangent, nullptr, c.C.point, c.C.tangent, nullptr)) {
        if (!CPoint2D(c.B.tangent).IsSameDirection(c.C.tangent, HalfPi()))
            return kNotWithin;
        c.bulge1 = c.bulge2 = 0.0;
        c.mode = CSamplingContext::kModeLine;
        return CheckSection(curve, c);
    }
    const double d1 = (c.S - c.B.point).Length();
    const double d2 = (c.S - c.C.point).Length();
    double u = 0.0, v = 0.0;
    double bulge;
    if (d2 > d1) {
        c.J = c.S - (c.S - c.C.point) * (d1 / d2);
        c.bulge2 = 0.0;
        c.bulge1 = bulge = TangentArcBulge(c.B.point, c.B.normal, &u, c.J, c.C.normal, &v, &c.centre, &c.radius);
        c.mode = CSamplingContext::kModeArcLine;
    } else if (d2 < d1) {
        c.J = c.S - (c.S - c.B.point) * (d2 / d1);
        c.bulge1 = 0.0;
        c.bulge2 = bulge = TangentArcBulge(c.J, c.B.normal, &u, c.C.point, c.C.normal, &v, &c.centre, &c.radius);
        c.mode = CSamplingContext::kModeLineArc;
    } else {
        c.bulge2 = 0.0;
        c.bulge1 = TangentArcBulge(c.B.point, c.B.normal, &u, c.C.point, c.C.normal, &v, &c.centre, &c.radius);
        c.mode = c.bulge1 != 0.0 ? CSamplingContext::kModeArc : CSamplingContext::kModeLine;
        return CheckSection(curve, c);
    }
    if (bulge < 0 && !(u < 0 && v < 0))
        return kNotWithin;
    if (bulge > 0 && !(u > 0 && v > 0))
        return kNotWithin;
    return CheckSection(curve, c);
}

int CVertexContour::CheckSection(CCurve& curve, CSamplingContext& c)
{
    const double span = c.C.t - c.B.t;
    // The end curvatures only tell the step viewer whether they differ.
    if (c.viewer) {
        const double kB = curve.SignedCurvature(c.B.t, &c.B.normal);
        const double kC = curve.SignedCurvature(c.C.t, &c.C.normal);
        c.StepText(3, false, "Interval [%f %f] ~:%c", c.B.t, c.C.t, kB != kC ? 'Y' : 'N');
    }
    // Every section is measured: the deviation decided on is always the one
    // of this section (a straight section and a biarc whose end curvatures
    // are equal would otherwise be judged by an earlier section's value).
    switch (c.mode) {
    case CSamplingContext::kModeArc:
        c.tJunction = -1.0;
        FindRadiusParameter(curve, c, c.B.t, c.C.t, &c.B.point, &c.C.point);
        break;
    case CSamplingContext::kModeLine: {
        c.tJunction = -1.0;
        // The largest distance of the curve from the chord, at even steps.
        c.deviation = 0.0;
        const CPoint2D d = c.C.point - c.B.point;
        for (int i = 1; i < 16; ++i) {
            const double t = c.B.t + span * i / 16.0;
            const double dev = CPoint2D(curve.PointAt(t)).DistanceToLine(c.B.point, d, nullptr);
            if (!(dev <= std::fabs(c.deviation))) {
                c.deviation = dev;
                c.t = t;
            }
        }
        break;
    }
    case CSamplingContext::kModeArcLine: {
        const double l1 = BulgeSegmentLength(c.B.point, c.bulge1, c.J);
        const double l2 = BulgeSegmentLength(c.J, 0.0, c.C.point);
        c.tJunction = l1 + l2 > 0 ? c.B.t + span * l1 / (l1 + l2) : c.B.t;
        if (FindRadiusParameter(curve, c, c.B.t, c.tJunction, &c.B.point, nullptr)) {
            FindTangentParameter(curve, c, c.tJunction, c.C.t, c.J, c.C.point - c.J);
        }
        break;
    }
    case CSamplingContext::kModeLineArc: {
        const double l1 = BulgeSegmentLength(c.B.point, 0.0, c.J);
        const double l2 = BulgeSegmentLength(c.J, c.bulge2, c.C.point);
        c.tJunction = l1 + l2 > 0 ? c.B.t + span * l1 / (l1 + l2) : c.B.t;
        if (FindRadiusParameter(curve, c, c.tJunction, c.C.t, nullptr, &c.C.point)) {
            FindTangentParameter(curve, c, c.B.t, c.tJunction, c.B.point, c.J - c.B.point);
        }
        break;
    }
    default:
        return kFailed;
    }
    if (std::fabs(c.deviation) < c.tolerance) {
        const double worst = SectionDeviation(curve, c, c.tolerance);
        if (!(worst < c.tolerance))
            c.deviation = worst;
    }
    c.StepText(4, false, "MaxDelta %f ", c.deviation);
    if (!(std::fabs(c.deviation) < c.tolerance))
        return kNotWithin;
    return AddFittedSection(curve, c);
}

bool CVertexContour::FindRadiusParameter(CCurve& curve, CSamplingContext& c, double a, double b, const CPoint3D* pa,
                                         const CPoint3D* pb)
{
    const double R = c.radius;
    double da = ((pa ? *pa : curve.PointAt(a)) - c.centre).Length();
    double db = ((pb ? *pb : curve.PointAt(b)) - c.centre).Length();
    double t = (a + b) / 2;
    for (int i = 0; i < 4; ++i) {
        const double ea = std::fabs(da - R), eb = std::fabs(db - R);
        if (ea < eb) {
            a = t;
            da = (curve.PointAt(t) - c.centre).Length();
        } else if (eb < ea) {
            b = t;
            db = (curve.PointAt(t) - c.centre).Length();
        } else {
            break;
        }
        t = (a + b) / 2;
    }
    c.t = t;
    c.deviation = R - (curve.PointAt(t) - c.centre).Length();
    return std::fabs(c.deviation) < c.tolerance;
}

bool CVertexContour::FindTangentParameter(CCurve& curve, CSamplingContext& c, double a, double b, const CPoint3D& p,
                                          const CPoint3D& d)
{
    const bool atA = c.mode == CSamplingContext::kModeArcLine;
    if (!atA && c.mode != CSamplingContext::kModeLineArc)
        return false;
    const CPoint2D dir = d;
    const int s0 = dir.Side(curve.Tangent(atA ? a : b), 1e-8);
    double t = (a + b) / 2;
    // The search ends when the tangent is parallel to the segment, or when
    // the interval is a millionth of where it began (the curve point no
    // longer moves measurably), or no longer shrinks.
    const double resolution = (b - a) * 1e-6;
    for (int i = 0; i < kMaxTangentSteps; ++i) {
        t = (a + b) / 2;
        if (!(t > a && t < b) || !(b - a > resolution))
            break;
        const int s = dir.Side(curve.Tangent(t), 1e-8);
        if (s == 0)
            break;
        if ((s == s0) == atA)
            a = t;
        else
            b = t;
    }
    c.t = t;
    c.deviation = CPoint2D(curve.PointAt(t)).DistanceToLine(p, dir, nullptr);
    return std::fabs(c.deviation) < c.tolerance;
}

int CVertexContour::AddFittedSection(CCurve& curve, CSamplingContext& c)
{
    bool ok;
    if (IsPolygonMode()) {
        ok = AddSegment(c.B.point, curve.PointAt((c.B.t + c.C.t) / 2)) != nullptr;
    } else {
        const bool junction = c.B.t < c.tJunction && c.tJunction < c.C.t;
        // A biarc whose first part shrank to nothing (its junction on the
        // section's start, as a circle's symmetric section gives by
        // rounding) is its second part from the start: a line before an
        // arc must not take the arc's place.
        const bool biarc = c.mode == CSamplingContext::kModeArcLine || c.mode == CSamplingContext::kModeLineArc;
        const bool firstGone = biarc && !junction && c.tJunction <= c.B.t;
        ok = AddVertex(c.B.point, firstGone ? c.bulge2 : c.bulge1) != nullptr;
        if (ok && junction)
            ok = AddVertex(c.J, c.bulge2) != nullptr;
    }
    if (!ok)
        ShortOfMemory();
    return kAccepted;
}

void CVertexContour::DrawStepCurve(CCadRenderer& renderer, CCurve& curve, double a, double b) const
{
    double d0, d1;
    if (!curve.GetDomain(&d0, &d1) || !(d0 <= a && a < b && b <= d1))
        return;
    double spanStart = d0;
    int cursor = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        const double k = curve.NextBreak(&cursor);
        if (cursor == 0)
            break;
        const double from = std::max(a, spanStart), to = std::min(b, k);
        if (from < to) {
            renderer.MoveTo(curve.PointAt(from));
            for (int i = 1; i <= 48; ++i)
                renderer.LineTo(curve.PointAt(from + (to - from) * i / 48.0));
        }
        spanStart = std::max(spanStart, k);
    }
}

void CVertexContour::DrawStepNormal(CCadRenderer& renderer, CCurve& curve, double t) const
{
    double d0, d1;
    if (!curve.GetDomain(&d0, &d1) || !(t >= d0 && t <= d1))
        return;
    CPoint3D n(CPoint2D(curve.Tangent(t)).Perpendicular(), 0.0);
    const CPoint2D ref = n;
    if (curve.SignedCurvature(t, &ref) < 0)
        n *= -1.0;
    renderer.MoveTo(curve.PointAt(t));
    renderer.DrawDirection(n, 20);
}

void CVertexContour::DrawStepSection(CCadRenderer& renderer, const CSamplingContext& c) const
{
    auto segment = [&](const CPoint3D& from, double bulge, const CPoint3D& to) {
        renderer.SelectColour(bulge != 0.0 ? 1 : 3);
        renderer.MoveTo(from);
        ForEachChord(CBulgeVertex(from, bulge), to, renderer.PixelsPerUnit(), [&](const CPoint3D&, const CPoint3D& p) {
            renderer.LineTo(p);
            return false;
        });
    };
    if (c.mode == CSamplingContext::kModeArc || c.mode == CSamplingContext::kModeLine) {
        segment(c.B.point, c.bulge1, c.C.point);
    } else if (c.mode == CSamplingContext::kModeArcLine || c.mode == CSamplingContext::kModeLineArc) {
        segment(c.B.point, c.bulge1, c.J);
        segment(c.J, c.bulge2, c.C.point);
    }
}

void CVertexContour::DrawStep(CCadRenderer& renderer, int step, const CSamplingContext& c, CCurve& curve) const
{
    switch (step) {
    case 0:
        renderer.SelectColour(5);
        DrawStepCurve(renderer, curve, c.t0, c.t1);
        break;
    case 1:
        renderer.SelectColour(8);
        DrawStepCurve(renderer, curve, c.t0, c.t1);
        renderer.SelectColour(4);
        DrawStepCurve(renderer, curve, c.B.t, c.C.t);
        break;
    case 2:
        renderer.SelectColour(8);
        DrawStepNormal(renderer, curve, c.previousEnd);
        DrawStepNormal(renderer, curve, c.A.t);
        renderer.SelectColour(5);
        DrawStepCurve(renderer, curve, c.previousEnd, c.A.t);
        break;
    case 3:
    case 4:
    case 5: {
        DrawStep(renderer, 2, c, curve);
        renderer.SelectColour(8);
        DrawStepNormal(renderer, curve, c.C.t);
        DrawStepNormal(renderer, curve, c.tJunction);
        DrawStepNormal(renderer, curve, c.B.t);
        DrawStepSection(renderer, c);
        if (step == 3)
            break;
        renderer.SelectColour(2);
        renderer.DrawMarker(curve.PointAt(c.t), 3, 3);
        const bool biarc = c.mode == CSamplingContext::kModeArcLine || c.mode == CSamplingContext::kModeLineArc;
        if (step == 4 && biarc) {
            renderer.MoveTo(curve.PointAt(c.tJunction));
            renderer.LineTo(c.J);
        } else if (step == 5 && biarc) {
            renderer.DrawArrow(curve.PointAt(c.t), curve.TangentAngle(c.t));
        }
        break;
    }
    default:
        break;
    }
}

bool CVertexContour::StepExtents(CBoundingBox* box, const CCoordSystem* system, int step, const CSamplingContext& c,
                                 CCurve& curve) const
{
    if (step == 0 || step == 1)
        return curve.ExtendBox(box, system, c.t0, c.t1);
    if (step == 2)
        return curve.ExtendBox(box, system, c.B.t, c.C.t);
    return false;
}
