/*
 * Takes an arc's two angles from groups 50 and 51 and passes every other group on to the circle
 * reader.
 */
#include "cad/ArcEntity.h"

#include "cad/DxfGroupReader.h"

void CArcEntity::Reset()
{
    CCircleEntity::Reset();
    start_ = end_ = 0.0;
}

void CArcEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    switch (group.Code()) {
    case 50:
        start_ = group.Real();
        break;
    case 51:
        end_ = group.Real();
        break;
    default:
        CCircleEntity::ReadGroup(builder, group);
        break;
    }
}
