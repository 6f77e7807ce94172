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
    const CPoint2D d(radius, radius);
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
