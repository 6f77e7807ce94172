/*
 * Adds an end point to the point entity: codes 11, 21 and 31 set its coordinates, and the base
 * class gets every other code.
 */
#include "cad/LineEntity.h"

#include "cad/DxfGroupReader.h"

void CLineEntity::Reset()
{
    CPointEntity::Reset();
    end_ = CPoint3D();
}

void CLineEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    switch (group.Code()) {
    case 11:
        end_.x = group.Real();
        break;
    case 21:
        end_.y = group.Real();
        break;
    case 31:
        end_.z = group.Real();
        break;
    default:
        CPointEntity::ReadGroup(builder, group);
        break;
    }
}
