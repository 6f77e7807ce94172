/*
 * Vector helpers for the curves: two judge direction by the sign of a dot product, the third turns
 * derivatives into curvature.
 */
#include "cad/Curve.h"

double SignedLength(const CPoint2D& a, const CPoint2D& b)
{
    const double lb = b.Length();
    const double m = a.Length() * lb;
    if (m == 0.0)
        return 0.0;
    // Perpendicular vectors give -lb, as their dot product is not above zero.
    return a.Dot(b) / m > 0 ? lb : -lb;
}

int Orientation(const CPoint2D& a, const CPoint2D& b)
{
    const double m = a.Length() * b.Length();
    if (m == 0.0)
        return 0;
    return a.Dot(b) / m > 0 ? 1 : -1;
}

CPoint3D CurvatureVector(const CPoint3D& d1, const CPoint3D& d2)
{
    // With d1 (2,0,0) and d2 (3,4,0), s is 4, the normal part (0,4,0) and the result (0,1,0).
    const double s = d1.Dot(d1);
    if (!(s > 0))
        return {};
    // The part of the second derivative normal to the tangent, over |d1|^2.
    const CPoint3D normal = d2 - d1 * (d2.Dot(d1) / s);
    return normal * (1.0 / s);
}
