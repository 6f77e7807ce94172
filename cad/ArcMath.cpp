#include "cad/ArcMath.h"

#include "cad/Angle.h"

#include <cmath>

int Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

double SampleStep(double x)
{
    // A non-finite radius (a straight piece, or no curvature at all) gets the
    // coarsest step, as a tiny one does: a zero step would never end a sampling loop.
    if (!std::isfinite(x) || x < 0.5)
        x = 0.5;
    return std::pow(x, -0.4);
}

bool IsMajorSweep(double start, double end)
{
    const double e = end < start ? end + TwoPi() : end;
    return e - start > Pi();
}

double BulgeRadius(double chord, double bulge) { return chord / std::fabs(2.0 * std::sin(2.0 * std::atan(bulge))); }

double MinorArcBulge(double halfChordSquared, double radius)
{
    const double h = std::sqrt(halfChordSquared);
    if (!(h > 0))
        return 0.0;
    return (radius - std::sqrt(std::fabs(radius * radius - halfChordSquared))) / h;
}

double MajorArcBulge(double halfChordSquared, double radius)
{
    const double h = std::sqrt(halfChordSquared);
    if (!(h > 0))
        return 0.0;
    return (radius + std::sqrt(std::fabs(radius * radius - halfChordSquared))) / h;
}

double BulgeSegmentLength(const CPoint3D& p, double bulge, const CPoint3D& q)
{
    const double c = (q - p).Length();
    // Coincident end points have no arc (the radius would be 0 and the angle 0/0).
    if (bulge == 0.0 || c == 0.0)
        return c;
    const double r = BulgeRadius(c, bulge);
    double s = c * 0.5 / r;
    if (s > 1.0)
        s = 1.0; // rounding at a half circle
    double alpha = 2.0 * std::fabs(std::asin(s));
    if (IsMajorBulge(bulge))
        alpha = TwoPi() - alpha;
    return alpha * r;
}

double TangentArcBulge(const CPoint3D& p1, const CPoint2D& d1, double* t1, const CPoint3D& p2, const CPoint2D& d2,
                       double* t2, CPoint3D* centre, double* radius)
{
    const CPoint3D c = p2 - p1;
    CPoint3D s;
    double r = 0.0;
    if (s.IntersectLines(p1, CPoint3D(d1, 0.0), t1, p2, CPoint3D(d2, 0.0), t2)) {
        r = (s - p1).Length();
        if (r > 0) {
            if (centre)
                *centre = s;
            if (radius)
                *radius = r;
            const double sign = d1.IsSameDirection(s - p1, QuarterPi()) ? 1.0 : -1.0;
            const double h2 = c.LengthSquared() / 4.0;
            if (d1.IsSameDirection(CPoint2D(p2 - p1).Perpendicular(), HalfPi())) {
                return sign * MinorArcBulge(h2, r);
            }
            return sign * MajorArcBulge(h2, r);
        }
    }
    if (centre)
        *centre = p1 + c * 0.5;
    if (radius)
        *radius = 0.0;
    return 0.0;
}
