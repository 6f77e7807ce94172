/*
 * Implements the spatial operations that need an index, a tolerance or a solution of equations.
 * Vectors of zero length are tested for before dividing, so they come through unchanged or yield
 * an angle of 0.
 */
#include "cad/Point3D.h"

#include "cad/Matrix3.h"

#include <cmath>

const CPoint3D OriginPoint(0.0, 0.0, 0.0);

// True when the stored value differs from the old one; an index outside 0 to 2 writes nothing and
// gives false.
bool CPoint3D::SetCoord(int index, double value)
{
    double* c = index == 0 ? &x : index == 1 ? &y : index == 2 ? &z : nullptr;
    if (!c)
        return false;
    const bool changed = *c != value;
    *c = value;
    return changed;
}

void CPoint3D::AddToCoord(int index, double value)
{
    if (index == 0)
        x += value;
    else if (index == 1)
        y += value;
    else if (index == 2)
        z += value;
}

void CPoint3D::SetLength(double length)
{
    const double l = Length();
    if (l > 0) {
        *this *= length / l;
    }
}

// Parallel vectors whose products cancel to exactly zero give the zero vector, as Normalize leaves
// that alone.
CPoint3D CPoint3D::UnitCross(const CPoint3D& b) const
{
    CPoint3D c(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    c.Normalize();
    return c;
}

bool CPoint3D::IsEqual(const CPoint3D& other, double tolerance) const
{
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance
           && std::fabs(z - other.z) <= tolerance;
}

// On success this point becomes p1 + d1 * a. Either parameter pointer may be null. When false is
// returned, neither this point nor the parameters have been written.
bool CPoint3D::IntersectLines(const CPoint3D& p1, const CPoint3D& d1, double* t1, const CPoint3D& p2,
                              const CPoint3D& d2, double* t2)
{
    const CPoint3D w = p2 - p1;
    const CMatrix3 m(d1, d2, w);
    // Try the coordinate planes in the order XY, XZ, XY, YZ; the first one in
    // which the directions are not parallel decides.
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            if (i == j)
                continue;
            const int k = OtherIndex(i, j);
            const double den = m.Minor(k, 3);
            if (std::fabs(den) > 0) {
                const double a = -m.Minor(k, 1) / den;
                const double b = -m.Minor(k, 2) / den;
                if (t1)
                    *t1 = a;
                if (t2)
                    *t2 = b;
                *this = p1 + d1 * a;
                return true;
            }
        }
    }
    return false;
}

// The first argument is never negative, so the angle runs from 0 to pi: (1, 0, 0) gives pi / 2.
double CPoint3D::AngleToZ() const { return std::atan2(std::sqrt(std::fabs(x * x + y * y)), z); }

double CPoint3D::AngleTo(const CPoint3D& b) const
{
    const double m = Length() * b.Length();
    if (m != 0) {
        // Rounding can push the cosine a hair past +-1, where acos has no value.
        double c = Dot(b) / m;
        if (c > 1.0)
            c = 1.0;
        if (c < -1.0)
            c = -1.0;
        return std::acos(c);
    }
    // A zero vector has no direction; the angle counts as 0.
    return 0.0;
}
