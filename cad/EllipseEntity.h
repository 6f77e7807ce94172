#pragma once
// Prototype of an ELLIPSE: centre, major-axis end point relative to the
// centre, axis ratio and the start and end parameters.

#include "cad/PointEntity.h"

class CEllipseEntity : public CPointEntity {
public:
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kEllipse; }
    double Ratio() const { return ratio_; }
    double StartParameter() const { return start_; }
    double EndParameter() const { return end_; }
    const CPoint3D& MajorAxis() const { return major_; }

private:
    double ratio_ = 0.0;
    double start_ = 0.0;
    double end_ = 0.0;
    CPoint3D major_;
};
