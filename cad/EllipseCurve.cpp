#include "cad/EllipseCurve.h"

#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/Circle.h"
#include "cad/CoordSystem.h"

#include <cmath>
#include <initializer_list>

namespace {

// Drawings write the end of a full ellipse as 2 pi rounded in its last
// digits (6.28318530718, or 6.283185 with six decimals); normalised, such an
// end would give a sweep of almost nothing. An end within this many radians
// of the start plus whole turns is a full turn.
constexpr double kFullTurnTolerance = 1e-6;

double EndAngle(double start, double end)
{
    const double sweep = end - start;
    if (!std::isfinite(sweep))
        return end;
    const double turns = std::round(sweep / TwoPi());
    if (turns != 0.0 && std::fabs(sweep - turns * TwoPi()) <= kFullTurnTolerance)
        return start;
    return end;
}

} // namespace

CEllipseCurve::CEllipseCurve(const CPoint3D& centre, const CPoint3D& majorEnd, double ratio, double start, double end)
    : start_(start), end_(EndAngle(start, end)), origin_(centre), xAxis_(majorEnd.x, majorEnd.y, 0.0),
      yAxis_(-majorEnd.y, majorEnd.x, 0.0), r1_(majorEnd.Length()), r2_(ratio * majorEnd.Length())
{
    xAxis_.Normalize();
    yAxis_.Normalize();
}

double CEllipseCurve::AngleAt(double t) const
{
    const double e = end_ <= start_ ? end_ + TwoPi() : double(end_);
    return start_ + t * (e - start_);
}

CPoint3D CEllipseCurve::PointAtAngle(double a) const
{
    CPoint3D p = origin_;
    p += xAxis_ * (r1_ * std::cos(a));
    p += yAxis_ * (r2_ * std::sin(a));
    return p;
}

CPoint3D CEllipseCurve::FirstDerivative(double a) const
{
    return xAxis_ * (-r1_ * std::sin(a)) + yAxis_ * (r2_ * std::cos(a));
}

CPoint3D CEllipseCurve::Curvature(double a) const
{
    const CPoint3D d2 = xAxis_ * (-r1_ * std::cos(a)) + yAxis_ * (-r2_ * std::sin(a));
    return CurvatureVector(FirstDerivative(a), d2);
}

static CAngle DirectionIn(const CCoordSystem* system, const CPoint3D& p, const CPoint3D& origin)
{
    const CPoint3D o = system ? system->ToWorldXYZ(origin.x, origin.y, origin.z) : origin;
    return CAngle(CPoint2D(ToWorldOrSelf(system, p) - o));
}

CAngle CEllipseCurve::StartAngleIn(const CCoordSystem* system) const
{
    return DirectionIn(system, StartPoint(), origin_);
}

CAngle CEllipseCurve::EndAngleIn(const CCoordSystem* system) const { return DirectionIn(system, EndPoint(), origin_); }

double CEllipseCurve::RadiusOfCurvature(double a) const
{
    // A vanishing curvature (degenerate ellipse) is an infinite radius.
    return 1.0 / Curvature(a).Length();
}

double CEllipseCurve::SampleStep(double a, double precision) const
{
    return ::SampleStep(RadiusOfCurvature(a) * precision);
}

double CEllipseCurve::SamplingRange(double* first, double* last, double precision) const
{
    const double step = SampleStep(start_, precision);
    *first = start_ + step;
    *last = end_ <= start_ ? end_ + TwoPi() : double(end_);
    return step;
}

void CEllipseCurve::TangentPoints(double direction, CPoint3D* p1, CPoint3D* p2) const
{
    const double a = r1_, b = r2_;
    const double c = std::atan2(xAxis_.y, xAxis_.x);
    const double cs = std::cos(direction - c);
    if (cs != 0.0) {
        const double f = std::tan(direction - c);
        const double g = std::sqrt(a * a * f * f + b * b);
        if (!(g > 0) || !std::isfinite(g)) {
            // A point-like ellipse: both points are the centre.
            *p1 = *p2 = origin_;
            return;
        }
        const CPoint3D off = xAxis_ * (a * a * f / g) + yAxis_ * (-b * b / g);
        *p1 = origin_ + off;
        *p2 = origin_ - off;
    } else {
        const CPoint3D off = xAxis_ * a;
        *p1 = CPoint3D(origin_.x + off.x, origin_.y + off.y, origin_.z);
        *p2 = CPoint3D(origin_.x - off.x, origin_.y - off.y, origin_.z);
    }
}

bool CEllipseCurve::GetDomain(double* t0, double* t1) const
{
    *t0 = 0.0;
    *t1 = 1.0;
    return true;
}

double CEllipseCurve::NextBreak(int* cursor) const
{
    if (*cursor == 0) {
        *cursor = 1;
        return 0.5;
    }
    if (*cursor == 1) {
        *cursor = 2;
        return 1.0;
    }
    *cursor = 0;
    return -1.0;
}

bool CEllipseCurve::ExtendBox(CBoundingBox* box, const CCoordSystem* system, double, double) const
{
    // The box of the arc, not of its whole ellipse: its ends and the extremes
    // that lie inside its parameter range. The systems are affine, so in
    // world coordinates the curve is w(a) = W + U cos a + V sin a, and each
    // coordinate is extreme where U.c sin a = V.c cos a.
    box->ExtendPoint(ToWorldOrSelf(system, StartPoint()));
    box->ExtendPoint(ToWorldOrSelf(system, EndPoint()));
    const CPoint3D w = ToWorldOrSelf(system, origin_);
    const CPoint3D u = ToWorldOrSelf(system, origin_ + xAxis_ * r1_) - w;
    const CPoint3D v = ToWorldOrSelf(system, origin_ + yAxis_ * r2_) - w;
    const double first = start_;
    const double last = end_ <= start_ ? end_ + TwoPi() : double(end_);
    auto extreme = [&](double uc, double vc) {
        if (uc == 0.0 && vc == 0.0)
            return;
        for (double a : {std::atan2(vc, uc), std::atan2(vc, uc) + Pi()}) {
            double x = CAngle(a).Value();
            if (x < first)
                x += TwoPi();
            if (x <= last)
                box->ExtendPoint(w + u * std::cos(x) + v * std::sin(x));
        }
    };
    extreme(u.x, v.x);
    extreme(u.y, v.y);
    extreme(u.z, v.z);
    return true;
}

CPoint3D CEllipseCurve::Tangent(double t) const
{
    CPoint3D d = FirstDerivative(AngleAt(t));
    d.Normalize();
    return d;
}

double CEllipseCurve::TangentAngle(double t) const { return Tangent(t).Angle(); }

double CEllipseCurve::SignedCurvature(double t, const CPoint2D* reference) const
{
    const CPoint3D k = Curvature(AngleAt(t));
    const CPoint2D k2(k.x, k.y);
    return reference ? SignedLength(*reference, k2) : SignedLength(Tangent(t).Perpendicular(), k2);
}

int CEllipseCurve::TurnDirection(double t) const
{
    const CPoint3D k = Curvature(AngleAt(t));
    return Orientation(Tangent(t).Perpendicular(), CPoint2D(k.x, k.y));
}

CPoint3D CEllipseCurve::PointAt(double t) const { return PointAtAngle(AngleAt(t)); }

bool CEllipseCurve::IsPlanar(double) const { return true; }

bool CEllipseCurve::IsClosed() const { return start_ == end_; }

bool CEllipseCurve::IsArc(double tolerance) const { return std::fabs(r1_ - r2_) < tolerance; }

bool CEllipseCurve::IsLinear(double) const { return false; }
