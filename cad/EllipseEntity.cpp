/*
 * Collects the ellipse's own groups as they arrive, in whatever order, and leaves the rest to
 * CPointEntity. Reset clears the previous values, so a group absent from the next ellipse reads as
 * zero.
 */
#include "cad/EllipseEntity.h"

#include "cad/DxfGroupReader.h"

void CEllipseEntity::Reset()
{
    CPointEntity::Reset();
    ratio_ = start_ = end_ = 0.0;
    major_ = CPoint3D();
}

void CEllipseEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    switch (group.Code()) {
    case 11:
        major_.x = group.Real();
        break;
    case 21:
        major_.y = group.Real();
        break;
    case 31:
        major_.z = group.Real();
        break;
    case 40:
        ratio_ = group.Real();
        break;
    case 41:
        start_ = group.Real();
        break;
    case 42:
        end_ = group.Real();
        break;
    default:
        CPointEntity::ReadGroup(builder, group);
        break;
    }
}
