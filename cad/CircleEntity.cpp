/*
 * Takes group 40 as the radius and leaves the other groups to CPointEntity.
 */
#include "cad/CircleEntity.h"

#include "cad/DxfGroupReader.h"

#include <cmath>

void CCircleEntity::Reset()
{
    CPointEntity::Reset();
    radius_ = 0.0;
}

void CCircleEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    if (group.Code() == 40)
        radius_ = group.Real();
    else
        CPointEntity::ReadGroup(builder, group);
}

// The radius is stored as read, sign included.
double CCircleEntity::Reach() const { return std::fabs(radius_); }
