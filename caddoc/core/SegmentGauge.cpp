#include "caddoc/core/SegmentGauge.h"

#include "cad/Angle.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths (squared) within which the products of the quick decision neither
// overflow nor lose their precision.
bool Measurable(double squared) { return squared >= 1e-150 && squared <= 1e150; }

} // namespace

CSegmentGauge::CSegmentGauge(const CBulgeVertex& v, const CPoint3D& q) : v_(v), q_(q)
{
    arc_ = v.bulge != 0.0 && v.ArcGeometry(q, &centre_, &radius_, &sweep_);
    if (!arc_)
        return;
    start_ = CPoint2D(v - centre_);
    startAngle_ = start_.Angle();
    const double startSquared = start_.LengthSquared();
    quick_ = sweep_ != 0.0 && std::isfinite(sweep_) && Measurable(startSquared);
    if (quick_) {
        startLength_ = std::sqrt(startSquared);
        const double endAngle = startAngle_ + sweep_;
        end_ = CPoint2D(std::cos(endAngle), std::sin(endAngle));
        turn_ = sweep_ > 0 ? 1.0 : -1.0;
        span_ = std::fabs(sweep_);
    }
}

int CSegmentGauge::InsideSweep(const CPoint2D& r) const
{
    // The sines of the angles from the start direction and from the end
    // direction to the point, turned the way the arc runs. Where both are
    // clear of 0 (the point's direction a billionth of a radian or more away
    // from the lines of both ends: far beyond what rounding moves the angles
    // by), their signs tell the answer the angles give.
    const double squared = r.LengthSquared();
    if (!quick_ || !Measurable(squared))
        return -1;
    const double length = std::sqrt(squared);
    constexpr double kMargin = 1e-9;
    const double fromStart = turn_ * (start_.x * r.y - start_.y * r.x) / (startLength_ * length);
    const double fromEnd = turn_ * (end_.x * r.y - end_.y * r.x) / length;
    if (!(std::fabs(fromStart) > kMargin && std::fabs(fromEnd) > kMargin))
        return -1;
    // Up to half a turn the sweep is where the point lies past the start and
    // short of the end; beyond, everywhere but past the end and short of the
    // start (the turn that is left).
    if (span_ <= Pi())
        return fromStart > 0 && fromEnd < 0 ? 1 : 0;
    return fromEnd > 0 && fromStart < 0 ? 0 : 1;
}

double CSegmentGauge::ArcDistance(const CPoint3D& p, bool inside) const
{
    if (inside)
        return std::fabs(CPoint2D(p - centre_).Length() - radius_);
    return std::min(CPoint2D(p - v_).Length(), CPoint2D(p - q_).Length());
}

double CSegmentGauge::Distance(const CPoint3D& p) const
{
    if (arc_) {
        const int inside = InsideSweep(CPoint2D(p - centre_));
        if (inside >= 0)
            return ArcDistance(p, inside != 0);
    }
    return DistanceByAngles(p);
}

double CSegmentGauge::DistanceByAngles(const CPoint3D& p) const
{
    if (arc_) {
        double a = CPoint2D(p - centre_).Angle() - startAngle_;
        if (sweep_ > 0)
            a = WholeTurnsOff(a + 2 * TwoPi());
        else
            a = -WholeTurnsOff(-a + 2 * TwoPi());
        return ArcDistance(p, (sweep_ > 0 && a <= sweep_) || (sweep_ < 0 && a >= sweep_));
    }
    double t = 0.0;
    const double d = CPoint2D(p).DistanceToLine(v_, CPoint2D(q_ - v_), &t);
    if (t < 0)
        return CPoint2D(p - v_).Length();
    if (t > 1)
        return CPoint2D(p - q_).Length();
    return d;
}
