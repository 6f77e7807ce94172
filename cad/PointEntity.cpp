/*
 * Collects an entity's base point from its coordinate groups and leaves other groups to
 * CDxfEntity; after Reset an omitted coordinate reads as 0.
 */
#include "cad/PointEntity.h"

#include "cad/DxfGroupReader.h"

void CPointEntity::Reset()
{
    CDxfEntity::Reset();
    base_ = CPoint3D();
}

void CPointEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    switch (group.Code()) {
    case 10:
        base_.x = group.Real();
        break;
    case 20:
        base_.y = group.Real();
        break;
    case 30:
        base_.z = group.Real();
        break;
    default:
        CDxfEntity::ReadGroup(builder, group);
        break;
    }
}
