#pragma once
// Prototype of a CIRCLE: centre (in the object coordinate system) and radius.

#include "cad/PointEntity.h"

class CCircleEntity : public CPointEntity {
public:
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kCircle; }
    double Radius() const { return radius_; }
    double Reach() const override;

protected:
    double radius_ = 0.0;
};
