#include "cad/Point2D.h"

#include "cad/Angle.h"
#include "cad/Point3D.h"

#include <cmath>

void CPoint2D::SetXY(const CPoint3D& p)
{
    x = p.x;
    y = p.y;
}

void CPoint2D::SetLength(double length)
{
    const double l = Length();
    if (l > 0) {
        *this *= length / l;
    }
}

bool CPoint2D::IsEqual(const CPoint2D& other, double tolerance) const
{
    // Strict bounds, unlike the 3D comparison: with tolerance 0 no two points are equal.
    return std::fabs(x - other.x) < tolerance && std::fabs(y - other.y) < tolerance;
}

void CPoint2D::SetPolar(double radius, double angle, double tolerance)
{
    x = radius * std::cos(angle);
    y = radius * std::sin(angle);
    // cos(pi/2) * r is not exactly 0 in doubles; snap such residues.
    if (std::fabs(x) < tolerance)
        x = 0.0;
    if (std::fabs(y) < tolerance)
        y = 0.0;
}

CPoint2D CPoint2D::Normal(double length) const
{
    const double l = Length();
    if (l > 0) {
        return {-y * length / l, x * length / l};
    }
    return *this;
}

double CPoint2D::Angle() const
{
    double a = std::atan2(y, x);
    if (a < 0)
        a += TwoPi();
    return a;
}

double CPoint2D::NormalAngle() const { return Perpendicular().Angle(); }

void CPoint2D::Rotate(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double nx = c * x - s * y;
    y = s * x + c * y;
    x = nx;
}

namespace {

// The cosines of the tolerances the curve sampling asks about, for the quick
// answer of IsSameDirection; null for any other tolerance.
const double* ToleranceCosine(double tolerance)
{
    static const double quarter = std::cos(QuarterPi());
    static const double half = std::cos(HalfPi());
    if (tolerance == QuarterPi())
        return &quarter;
    if (tolerance == HalfPi())
        return &half;
    return nullptr;
}

} // namespace

bool CPoint2D::IsSameDirection(const CPoint2D& other, double tolerance) const
{
    // The answer is whether the angle between the directions is within the
    // tolerance. Its cosine (from the dot product) costs far less than the
    // two angles and answers wherever it lies clear of the tolerance's cosine
    // (the margin is a million times what rounding moves either side); near
    // the bound, for a zero, huge or tiny vector, the angles decide as ever.
    if (const double* cosine = ToleranceCosine(tolerance)) {
        const double l1 = LengthSquared();
        const double l2 = other.LengthSquared();
        if (l1 >= 1e-150 && l1 <= 1e150 && l2 >= 1e-150 && l2 <= 1e150) {
            constexpr double kMargin = 1e-9;
            const double dot = x * other.x + y * other.y;
            const double scale = std::sqrt(l1 * l2);
            if (dot > (*cosine + kMargin) * scale)
                return true;
            if (dot < (*cosine - kMargin) * scale)
                return false;
        }
    }
    const double a1 = std::atan2(y, x);
    const double a2 = std::atan2(other.y, other.x);
    const double d = std::fabs(a1 - a2);
    // Directions on both sides of the +-pi seam compare equal.
    return d <= tolerance || std::fabs(d - TwoPi()) <= tolerance;
}

int CPoint2D::Side(const CPoint2D& v, double tolerance) const
{
    const double s = x * v.y - y * v.x;
    if (s > tolerance)
        return 1;
    if (s < -tolerance)
        return -1;
    return 0;
}

double CPoint2D::DistanceToLine(const CPoint2D& linePoint, const CPoint2D& direction, double* parameter) const
{
    const double s = direction.LengthSquared();
    if (s == 0.0) {
        if (parameter)
            *parameter = 0.0;
        return (*this - linePoint).Length();
    }
    const double t = (*this - linePoint).Dot(direction) / s;
    if (parameter)
        *parameter = t;
    return (*this - (linePoint + direction * t)).Length();
}

bool CPoint2D::IsRectanglePair(const CPoint2D& p, const CPoint2D& q, const CPoint2D& v, double* distance,
                               bool* opposite, double tolerance) const
{
    const CPoint2D& u = *this;
    const double a = (u + v).Length();
    CPoint2D w;
    bool opp;
    if (a < tolerance) {
        opp = true;
        w = (q + v) - p;
    } else if (std::fabs(a - 2.0 * u.Length()) < tolerance) {
        opp = false;
        w = q - p;
    } else {
        return false;
    }
    const double dist = w.Length();
    if (opposite)
        *opposite = opp;
    if (distance)
        *distance = dist;
    const CPoint2D n = u.Normal(dist);
    const double d = (n + w).Length();
    return d < tolerance || std::fabs(d - 2.0 * dist) < tolerance;
}
