#pragma once
// Curves that their placement stretches: an insert of different X and Y
// scales makes a circle an ellipse, an arc or a bulge segment an elliptic
// arc, and stretches an ellipse or a spline unevenly, so that no arc of the
// curve's own contour stays an arc in the world. Such a curve is sampled in
// world units, through the placement's linear part, with the curve
// precision: its contour keeps that precision in the world, where the
// contour sampled in block units would be bent by the stretch.

#include "cad/CoordSystem.h"
#include "cad/Curve.h"
#include "caddoc/core/EntityValue.h"

#include <array>
#include <functional>

class CVertexContour;

class CStretch {
public:
    explicit CStretch(const CCoordSystem& placed);
    // IsStretched() of the placement's stretch, at once for a placement of
    // one scale on every axis.
    static bool Stretches(const CCoordSystem& placed);

    // Whether the placement stretches the curve's plane (its X and Y
    // directions come out of different lengths or not at right angles)
    // into a plane parallel to the world's XY plane. A placement into
    // another plane is left to the checks of the XY plane.
    bool IsStretched() const { return stretched_; }
    // The placement without its origin, and the origin alone: a contour
    // sampled through the first is placed by the second.
    const CCoordSystem& Linear() const { return linear_; }
    const CCoordSystem& Shift() const { return shift_; }
    // The images of the unit directions, which tell placements apart.
    const std::array<double, 9>& Key() const { return key_; }

private:
    CCoordSystem linear_;
    CCoordSystem shift_;
    std::array<double, 9> key_{};
    bool stretched_ = false;
};

// A curve seen through a placement's linear part: points, unit tangents and
// curvature in world directions.
class CPlacedCurve : public CCurve {
public:
    CPlacedCurve(const CCurve& base, const CCoordSystem& linear) : base_(base), linear_(linear) {}

    bool GetDomain(double* t0, double* t1) const override { return base_.GetDomain(t0, t1); }
    double NextBreak(int* cursor) const override { return base_.NextBreak(cursor); }
    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const override;
    double TangentAngle(double t) const override { return Tangent(t).Angle(); }
    CPoint3D Tangent(double t) const override;
    double SignedCurvature(double t, const CPoint2D* reference) const override;
    int TurnDirection(double t) const override;
    CPoint3D PointAt(double t) const override { return linear_.ToWorld(base_.PointAt(t)); }
    bool IsPlanar(double tolerance) const override { return base_.IsPlanar(tolerance); }
    bool IsClosed() const override { return base_.IsClosed(); }
    bool IsArc(double) const override { return false; }
    bool IsLinear(double) const override { return false; }

private:
    // The curvature vector in world directions.
    CPoint3D Curvature(double t) const;

    const CCurve& base_;
    const CCoordSystem& linear_;
};

// A circular arc of a signed sweep (negative: clockwise) as a curve over
// [0, 1]: an ARC, a CIRCLE (a full turn) or a bulge segment.
class CSweptArcCurve : public CCurve {
public:
    CSweptArcCurve(const CPoint3D& centre, double radius, double start, double sweep)
        : centre_(centre), radius_(radius), start_(start), sweep_(sweep)
    {}

    bool GetDomain(double* t0, double* t1) const override;
    double NextBreak(int* cursor) const override;
    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const override;
    double TangentAngle(double t) const override { return Tangent(t).Angle(); }
    CPoint3D Tangent(double t) const override;
    double SignedCurvature(double t, const CPoint2D* reference) const override;
    int TurnDirection(double) const override { return sweep_ > 0 ? 1 : -1; }
    CPoint3D PointAt(double t) const override;
    bool IsPlanar(double) const override { return true; }
    bool IsClosed() const override { return false; }
    bool IsArc(double) const override { return true; }
    bool IsLinear(double) const override { return false; }

private:
    CPoint3D centre_;
    double radius_;
    double start_;
    double sweep_;
};

// Samples the curve through the stretch's linear part into the contour with
// the tolerance given (a negative one: polygon mode), in world units.
void SampleStretched(CVertexContour& contour, const CCurve& curve, const CStretch& stretch, double precision);
// The bulge vertices of a contour in block units (a polyline's, or one arc)
// placed by the stretch's linear part: straight segments as they are, each
// arc sampled as the elliptic arc it becomes. A closed contour comes out
// open, its last vertex on its first.
void SampleStretchedSegments(CVertexContour& contour, const CVertexContour& segments, const CStretch& stretch);

// The segment walk (kFirstSegment, kNextSegment and the reversed ones) over
// a stretched ARC, CIRCLE or polyline, from its contour sampled in world
// units: a walk's first segment samples it (by sample), and the calling
// thread keeps it for the walk's next segments. Other ids: kNotAnswered.
enum class StretchedAnswer { kNotAnswered, kDelivered, kNothing };
StretchedAnswer StretchedWalk(Variant& result, short id, const void* owner, const CStretch& stretch,
                              const std::function<void(CVertexContour&)>& sample);
