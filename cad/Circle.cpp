#include "cad/Circle.h"

#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/BulgeVertex.h"
#include "cad/CoordSystem.h"

#include <cmath>

CPoint3D ToWorldOrSelf(const CCoordSystem* system, const CPoint3D& p) { return system ? system->ToWorld(p) : p; }

bool CCircle::ExtendBox(CBoundingBox* box, const CCoordSystem* system, double, double) const
{
    const CPoint3D m = ToWorldOrSelf(system, centre);
    if (!system) {
        const CPoint2D d(radius, radius);
        box->Extend(m + d, m - d);
        return true;
    }
    // The placed circle reaches r |(u, v)| along each world axis, u and v the
    // placed directions of its own axes (the placement's scale included).
    const CPoint3D u = system->DirToWorld(CPoint3D(1, 0, 0));
    const CPoint3D v = system->DirToWorld(CPoint3D(0, 1, 0));
    const CPoint3D d(radius * std::hypot(u.x, v.x), radius * std::hypot(u.y, v.y), radius * std::hypot(u.z, v.z));
    box->Extend(m + d, m - d);
    return true;
}

CPoint2D CCircle::VectorAt(double a) const { return {radius * std::cos(a), radius * std::sin(a)}; }

CPoint3D CCircle::PointAt(double a) const { return centre + VectorAt(a); }

int CCircle::SetFromBulge(const CBulgeVertex& v, const CPoint3D& next)
{
    if (!v.ArcCentre(next, &centre, &radius))
        return 0;
    return Sign(v.bulge);
}
