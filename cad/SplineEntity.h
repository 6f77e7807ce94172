#pragma once
// Prototype of a SPLINE: header counts and flags, then the knots and control
// points (with weights) that build the NURBS curve. A SPLINE given only by
// fit points becomes the curve through them, with its end tangents when the
// entity gives them.

#include "cad/DxfEntity.h"
#include "cad/SplineCurve.h"

#include <cstdint>
#include <string>
#include <vector>

class CSplineEntity : public CDxfEntity {
public:
    enum : std::uint32_t { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };

    void Reset() override;
    void Complete() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kSpline; }

    int FitPointCount() const { return fitCount_; }
    int ControlPointCount() const { return controlCount_; }
    int KnotCount() const { return knotCount_; }
    int Degree() const { return degree_; }
    std::uint32_t Flags() const { return flags_; }
    // Control points stored so far.
    int ControlPointsRead() const { return controlIndex_; }
    // The entity's handle (group 5), empty when it has none.
    const std::string& Handle() const { return handle_; }
    // Whether a rational spline has a weight that is not a positive number:
    // no curve has such a weight.
    bool HasUnfitWeight() const;
    CSplineCurve& Curve() { return curve_; }

private:
    void StorePending();
    void StoreFitPending();

    int fitCount_ = 0;
    int controlCount_ = 0;
    int knotCount_ = 0;
    int degree_ = 0;
    std::uint32_t flags_ = 0;
    int controlIndex_ = 0;
    int knotIndex_ = 0;
    bool headerMode_ = true;
    double pending_[3] = {0, 0, 0};
    unsigned pendingSet_ = 0; // bits 1, 2, 4: x, y, z
    // Control points and weights (group 41) in the order read: writers put
    // each weight after its point or all weights before or after all points;
    // the i-th weight belongs to the i-th point either way.
    std::vector<CPoint3D> controlPoints_;
    std::vector<double> weights_;
    std::vector<CPoint3D> fitPoints_;
    double fitPending_[3] = {0, 0, 0};
    unsigned fitPendingSet_ = 0; // bits 1, 2, 4: x, y, z
    CPoint3D tangents_[2]; // start (12/22/32) and end (13/23/33)
    bool tangentSet_[2] = {false, false};
    std::string handle_;
    CSplineCurve curve_;
};
