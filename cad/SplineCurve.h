#pragma once
// A NURBS curve (DXF SPLINE) as a parametric curve; t is the knot parameter.
//
// The knot list is kept as the DXF gives it minus its first and last knot
// (which never influence the curve on its domain): knot number n of the DXF
// list (1 .. KnotCount()) is stored at n - 1. Control points are given in
// plain coordinates; a rational curve takes the weight beside them. The curve
// is valid (has a domain) only once every declared knot and control point is
// set and the data form a proper NURBS curve.

#include "cad/Curve.h"

#include <memory>
#include <vector>

class CSplineCurve : public CCurve {
public:
    CSplineCurve();
    ~CSplineCurve() override;
    CSplineCurve(const CSplineCurve& other);
    CSplineCurve& operator=(const CSplineCurve& other);

    // Discards the old data and declares a curve of that dimension, rationality,
    // degree (1 .. 25) and control-point count (> degree). Dimension 2 keeps
    // x and y; 3 and 4 (the DXF reader's "x, y, z and weight") are curves in space.
    bool Create(int dimension, bool rational, int degree, int count);
    void Destroy();
    // DXF knot numbering: 0 and numbers above KnotCount() are ignored (true).
    bool SetKnot(int number, double value);
    // Control point index from x, y, z (plain coordinates) and the weight w
    // (used by rational curves only); false for an index out of range.
    bool SetCV(int index, const double* xyzw);
    // Discards the old data and makes the cubic curve through the points (a
    // SPLINE given by fit points), with the end tangents when given and
    // through the first point again when closed. False (no curve) for fewer
    // than two distinct points or data the interpolation refuses.
    bool Interpolate(const std::vector<CPoint3D>& points, const CPoint3D* startTangent, const CPoint3D* endTangent,
                     bool closed);
    // Hands the curve data to the other curve and empties this one.
    void TransferTo(CSplineCurve& other);

    int Dimension() const;
    bool IsRational() const;
    int Degree() const;
    int CVCount() const;
    // Control point index (0 .. CVCount() - 1) in plain coordinates.
    CPoint3D CV(int index) const;
    // Number of knots kept: CVCount() + Degree() - 1.
    int KnotCount() const;
    double Knot(int index) const;
    bool IsValid() const;

    bool GetDomain(double* t0, double* t1) const override;
    double NextBreak(int* cursor) const override;
    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const override;
    // Extends the box by the placed curve's own extents over its domain: its
    // ends and, on each axis, every extreme point, found between the points
    // of each span and followed to the top. False when it has no domain.
    bool ExtendByExtremes(CBoundingBox* box, const CCoordSystem* system) const;
    double TangentAngle(double t) const override;
    CPoint3D Tangent(double t) const override;
    double SignedCurvature(double t, const CPoint2D* reference) const override;
    int TurnDirection(double t) const override;
    CPoint3D PointAt(double t) const override;
    bool IsPlanar(double tolerance) const override;
    bool IsClosed() const override;
    bool IsArc(double tolerance) const override;
    bool IsLinear(double tolerance) const override;

private:
    // The curvature vector at t (zero where the curve has none).
    CPoint3D Curvature(double t) const;

    struct Data;
    std::unique_ptr<Data> d_;
};
