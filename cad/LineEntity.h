#pragma once
// Prototype of a LINE: start (base point) and end point.

#include "cad/PointEntity.h"

class CLineEntity : public CPointEntity {
public:
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kLine; }
    const CPoint3D& EndPoint() const { return end_; }

private:
    CPoint3D end_;
};
