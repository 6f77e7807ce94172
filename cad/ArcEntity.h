#pragma once
// Prototype of an ARC: a circle with start and end angle in degrees as written.

#include "cad/CircleEntity.h"

class CArcEntity : public CCircleEntity {
public:
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kArc; }
    double StartAngle() const { return start_; }
    double EndAngle() const { return end_; }

private:
    double start_ = 0.0;
    double end_ = 0.0;
};
