/*
 * Collects a SOLID's corner coordinates one group at a time, passing other codes to the base
 * entity.
 */
#include "cad/SolidEntity.h"

#include "cad/DxfGroupReader.h"

void CSolidEntity::Reset()
{
    CDxfEntity::Reset();
    // Without this, a coordinate the next entity omits would keep its old value.
    for (CPoint3D& c : corners_)
        c = CPoint3D();
}

void CSolidEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    const int code = group.Code();
    // The last digit picks the corner: code 12 sets corners_[2].x.
    if (code >= 10 && code <= 13)
        corners_[code - 10].x = group.Real();
    else if (code >= 20 && code <= 23)
        corners_[code - 20].y = group.Real();
    else if (code >= 30 && code <= 33)
        corners_[code - 30].z = group.Real();
    else
        CDxfEntity::ReadGroup(builder, group);
}
