#include "caddoc/core/SolidView.h"

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/SolidEntity.h"

CSolidView::CSolidView(CSolidEntity& p) : CEntityView(p)
{
    for (int i = 0; i < 4; ++i)
        corners[i] = p.Corner(i);
}

bool CSolidView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    box->Extend(placed.ToWorld(corners[0]), placed.ToWorld(corners[1]));
    box->Extend(placed.ToWorld(corners[2]), placed.ToWorld(corners[3]));
    return true;
}

void CSolidView::Draw(CCadRenderer& renderer) { renderer.FillPolygon(corners[2] == corners[3] ? 3 : 4, corners); }

// Everything but the centroid goes to the raw column: the common ids are then
// answered without the coordinate system.
CEntityView::Answer CSolidView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    if (id != RuleValue::kMidPoint)
        return kNothing;
    const CPoint3D centroid = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25;
    return PutPoint(r, &s, centroid) ? kDelivered : kNothing;
}

CEntityView::Answer CSolidView::RawValue(Variant& r, short id)
{
    // 10-13, 20-23, 30-33: x, y, z of corner 1-4.
    if (id < 10 || id > 33 || id % 10 > 3)
        return kNotHandled;
    return PutNumber(r, corners[id % 10].Coord(id / 10 - 1)) ? kDelivered : kNothing;
}
