/*
 * Turns a vertex, its bulge and the next vertex into the arc between them. ArcCentre finds centre
 * and radius from the chord in XY, ArcGeometry adds the signed sweep, and PointAt turns the start
 * point about the centre by a share of that sweep. Straight and zero-length segments have no arc:
 * the first two return false and PointAt interpolates along the chord.
 */
#include "cad/BulgeVertex.h"

#include "cad/Arc.h"
#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"

#include <cmath>

CBulgeVertex::CBulgeVertex(const CArc& arc) : CPoint3D(arc.StartPoint()), bulge(0.0)
{
    const double h2 = arc.Chord().LengthSquared() / 4.0;
    bulge = arc.IsMajor() ? MajorArcBulge(h2, arc.radius) : MinorArcBulge(h2, arc.radius);
}

int CBulgeVertex::BulgeSign() const { return Sign(bulge); }

double CBulgeVertex::RadiusToNext(double chord) const { return BulgeRadius(chord, bulge); }

bool CBulgeVertex::ArcCentre(const CPoint3D& next, CPoint3D* centre, double* radius) const
{
    const CPoint3D mid = (*this + next) * 0.5;
    // Set before the early returns, so a caller that gets false still receives the chord's
    // midpoint, while radius stays untouched.
    if (centre)
        *centre = mid;
    if (bulge == 0.0)
        return false;
    CPoint2D w = CPoint2D(next - *this).Perpendicular();
    const double c2 = w.LengthSquared();
    if (c2 == 0.0)
        return false;
    const double r = BulgeRadius(std::sqrt(c2), bulge);
    // Distance from chord to centre by Pythagoras: radius 5 on a chord of 8 gives sqrt(25 - 16) =
    // 3. Near a half circle rounding can make the difference negative, hence fabs.
    w.SetLength(std::sqrt(std::fabs(r * r - c2 / 4.0)));
    CPoint3D c = IsCentreRight() ? mid - w : mid + w;
    if (centre)
        *centre = c;
    if (radius)
        *radius = r;
    return true;
}

bool CBulgeVertex::ArcGeometry(const CPoint3D& next, CPoint3D* centre, double* radius, double* sweep) const
{
    double r = 0.0;
    if (!ArcCentre(next, centre, &r))
        return false;
    if (radius)
        *radius = r;
    const double c = CPoint2D(next - *this).Length();
    double s = (c / 2.0) / r;
    if (s > 1.0)
        s = 1.0; // rounding at a half circle
    double a = 2.0 * std::fabs(std::asin(s));
    // The arcsine yields at most a half circle, so a major arc takes the rest of the full turn.
    if (IsMajorArc())
        a = TwoPi() - a;
    if (sweep)
        *sweep = a * Sign(bulge);
    return true;
}

CPoint3D CBulgeVertex::PointAt(const CPoint3D& next, double t) const
{
    CPoint3D c;
    double r, sweep;
    if (ArcGeometry(next, &c, &r, &sweep)) {
        CPoint2D d = *this - c;
        d.Rotate(sweep * t);
        // On an arc z stays at the centre's value; only a straight segment interpolates it.
        return CPoint3D(c.x + d.x, c.y + d.y, c.z);
    }
    return *this + (next - *this) * t;
}

bool CBulgeVertex::ExtendBox(const CPoint3D& next, CBoundingBox* box, const CCoordSystem* system) const
{
    // A straight segment (no bulge) is its two ends: no arc is worked out for
    // it (most segments of a contour are straight).
    if (bulge != 0.0) {
        CArc arc;
        // A result of 0 means no arc could be set, and the two ends are used instead.
        if (arc.SetFromBulge(*this, next, true) != 0)
            return arc.ExtendBox(box, system);
    }
    return box->Extend(ToWorldOrSelf(system, *this), ToWorldOrSelf(system, next));
}
