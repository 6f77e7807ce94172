#pragma once
// Prototype of a SOLID: four corner points.

#include "cad/DxfEntity.h"

class CSolidEntity : public CDxfEntity {
public:
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kSolid; }
    const CPoint3D& Corner(int i) const { return corners_[i & 3]; }

private:
    CPoint3D corners_[4];
};
