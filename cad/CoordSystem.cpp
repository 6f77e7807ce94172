#include "cad/CoordSystem.h"

#include <cmath>
#include <cstring>

void CCoordSystem::Reset()
{
    SetUnitAxes();
    origin_.Set(0, 0, 0);
    sx_ = sy_ = sz_ = mean_ = 1.0;
}

void CCoordSystem::SetUnitAxes()
{
    x_.Set(1, 0, 0);
    y_.Set(0, 1, 0);
    z_.Set(0, 0, 1);
}

void CCoordSystem::ArbitraryAxis(const CPoint3D& n, CPoint3D* ax, CPoint3D* ay, CPoint3D* az)
{
    CPoint3D z = n;
    z.Normalize();
    // The DXF rule: the threshold 1/64 is tested on the direction as given.
    constexpr double kLimit = 1.0 / 64.0;
    const CPoint3D w = (std::fabs(n.x) >= kLimit || std::fabs(n.y) >= kLimit) ? CPoint3D(0, 0, 1) : CPoint3D(0, 1, 0);
    const CPoint3D x = w.UnitCross(n);
    const CPoint3D y = n.UnitCross(x);
    if (ax)
        *ax = x;
    if (ay)
        *ay = y;
    if (az)
        *az = z;
}

void CCoordSystem::SetOcs(const CPoint3D& n)
{
    ArbitraryAxis(n, &ax_, &ay_, &az_);
    ocs_ = true;
}

void CCoordSystem::RotateZ(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    const CPoint3D x = x_ * c + y_ * s;
    const CPoint3D y = y_ * c - x_ * s;
    x_ = x;
    y_ = y;
}

void CCoordSystem::Scale(const CPoint3D& s)
{
    sx_ *= s.x;
    sy_ *= s.y;
    sz_ *= s.z;
    mean_ = (sx_ + sy_ + sz_) / 3.0;
}

bool CCoordSystem::IsSkewed() const
{
    // Turns alone leave the axes unit and square to within a few units of
    // the last place; a skew the drawing can tell apart lies far above.
    constexpr double kSkew = 1e-12;
    return !(std::fabs(x_.Dot(y_)) <= kSkew && std::fabs(x_.Dot(x_) - 1.0) <= kSkew
             && std::fabs(y_.Dot(y_) - 1.0) <= kSkew);
}

void CCoordSystem::TurnAndScale(double a, const CPoint3D& s)
{
    const double sn = std::sin(a);
    const bool exact = !IsSkewed() && (std::fabs(sx_) == std::fabs(sy_) || sn == 0);
    double lx = 0, ly = 0;
    CPoint3D u, v;
    if (!exact) {
        // The block's axes in the world: this system's scaled axes turned by
        // a, then scaled by s.
        const double c = std::cos(a);
        const CPoint3D ax = x_ * sx_, ay = y_ * sy_;
        u = (ax * c + ay * sn) * s.x;
        v = (ay * c - ax * sn) * s.y;
        const double uu = u.Dot(u), vv = v.Dot(v), uv = u.Dot(v);
        lx = std::sqrt(uu);
        ly = std::sqrt(vv);
        constexpr double kSquare = 1e-12;
        if (std::fabs(uv) > kSquare * lx * ly) {
            // Skewed: the scales are the plane's largest and smallest stretch
            // (the singular values of the map), the larger on the longer axis.
            const double high = std::sqrt((uu + vv + std::hypot(uu - vv, 2.0 * uv)) / 2.0);
            const CPoint3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const double low = n.Length() / high; // their product is the area u and v span
            lx = uu >= vv ? high : low;
            ly = uu >= vv ? low : high;
        }
    }
    if (exact || !(lx > 0) || !(ly > 0) || !std::isfinite(lx * ly)) {
        // The axes keep their scales apart: under a placement that mirrors
        // the plane (X and Y scales of opposite sign) the block's turn
        // appears the other way round. (A scale of 0 leaves no plane.)
        RotateZ(sx_ * sy_ < 0 ? -a : a);
        Scale(s);
        return;
    }
    // The scales keep the signs of their factors: their product's sign stays
    // the map's orientation.
    sx_ = (sx_ < 0) != (s.x < 0) ? -lx : lx;
    sy_ = (sy_ < 0) != (s.y < 0) ? -ly : ly;
    sz_ *= s.z;
    mean_ = (sx_ + sy_ + sz_) / 3.0;
    x_ = u;
    x_ /= sx_;
    y_ = v;
    y_ /= sy_;
}

void CCoordSystem::SetScale(const CPoint3D& s)
{
    sx_ = s.x;
    sy_ = s.y;
    sz_ = s.z;
    mean_ = (s.x + s.y + s.z) / 3.0;
}

int CCoordSystem::GetValues(double* v) const
{
    origin_.GetCoords(v);
    z_.GetCoords(v + 3);
    (ocs_ ? az_ : CPoint3D(0, 0, 1)).GetCoords(v + 6);
    v[9] = sx_;
    v[10] = sy_;
    v[11] = sz_;
    return 12;
}

CPoint3D CCoordSystem::FromOcs(double x, double y, double z) const
{
    CPoint3D r = ax_ * x;
    r += ay_ * y;
    r += az_ * z;
    return r;
}

CPoint3D CCoordSystem::ToWorldXYZ(double x, double y, double z) const
{
    if (ocs_) {
        const CPoint3D r = FromOcs(x, y, z);
        x = r.x;
        y = r.y;
        z = r.z;
    }
    CPoint3D r = origin_;
    r += x_ * x * sx_;
    r += y_ * y * sy_;
    r += z_ * z * sz_;
    return r;
}

CPoint3D CCoordSystem::DirToWorldXYZ(double x, double y, double z) const
{
    if (ocs_) {
        const CPoint3D r = FromOcs(x, y, z);
        x = r.x;
        y = r.y;
        z = r.z;
    }
    CPoint3D r = x_ * x * sx_;
    r += y_ * y * sy_;
    r += z_ * z * sz_;
    return r;
}

bool CCoordSystem::IsEqual(const CCoordSystem& other, double tolerance) const
{
    if (!origin_.IsEqual(other.origin_, tolerance))
        return false;
    if (ocs_ != other.ocs_)
        return false;
    if (ocs_
        && !(ax_.IsEqual(other.ax_, tolerance) && ay_.IsEqual(other.ay_, tolerance)
             && az_.IsEqual(other.az_, tolerance))) {
        return false;
    }
    // The scales count too: a mirrored insertion (scale -1) must not share the
    // system of an unmirrored one with the same axes.
    if (std::fabs(sx_ - other.sx_) > tolerance || std::fabs(sy_ - other.sy_) > tolerance
        || std::fabs(sz_ - other.sz_) > tolerance) {
        return false;
    }
    return x_.IsEqual(other.x_, tolerance) && y_.IsEqual(other.y_, tolerance) && z_.IsEqual(other.z_, tolerance);
}

bool CCoordSystem::IsSame(const CCoordSystem& other) const
{
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return ocs_ == other.ocs_ && same(origin_, other.origin_) && same(sx_, other.sx_) && same(sy_, other.sy_)
           && same(sz_, other.sz_) && same(mean_, other.mean_) && same(x_, other.x_) && same(y_, other.y_)
           && same(z_, other.z_) && same(ax_, other.ax_) && same(ay_, other.ay_) && same(az_, other.az_);
}
