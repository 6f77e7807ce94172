#pragma once
// Axis-aligned box. Each axis is valid on its own; every extension is passed
// on to the parent box, so a drawing's extents grow with its parts.

#include "cad/Point3D.h"

#include <vector>

class CCoordSystem;

class CBoundingBox {
public:
    explicit CBoundingBox(CBoundingBox* parent = nullptr) : parent_(parent) { Reset(); }

    void Reset();
    void SetParent(CBoundingBox* parent) { parent_ = parent; }
    CBoundingBox* Parent() const { return parent_; }

    bool IsValidX() const { return max_.x > -kEmpty && min_.x < kEmpty; }
    bool IsValidY() const { return max_.y > -kEmpty && min_.y < kEmpty; }
    bool IsValidZ() const { return max_.z > -kEmpty && min_.z < kEmpty; }
    bool IsValidXY() const { return IsValidX() && IsValidY(); }

    bool ExtendPoint(const CPoint3D& p);
    bool Extend(const CPoint3D& p, const CPoint3D& q);
    bool ExtendX(double v);
    bool ExtendY(double v);
    bool ExtendZ(double v);
    bool ExtendByBox(const CBoundingBox& other);
    void CopyExtents(const CBoundingBox& other);
    int SetValues(const double* v);
    // The box of six values as GetValues writes them (a box as a value
    // gives it); false, the box as it was, for none or another count.
    bool SetValues(const std::vector<double>* values);
    int GetValues(double* v) const;

    // Corner 0..7 (bit 0: max x, bit 1: max y, bit 2: max z), any other index
    // the centre; transformed to world when a system is given.
    CPoint3D Corner(unsigned index, const CCoordSystem* system = nullptr) const;
    double CornerX(unsigned index) const;
    double CornerY(unsigned index) const;

    const CPoint3D& Min() const { return min_; }
    const CPoint3D& Max() const { return max_; }

    static constexpr double kEmpty = 1e31;

private:
    bool PassOn(bool changed);

    CBoundingBox* parent_;
    CPoint3D max_;
    CPoint3D min_;
};
