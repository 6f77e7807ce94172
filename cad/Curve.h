#pragma once
// The common interface of the parametric curves (ellipse, NURBS spline):
// parameter domain with break points, points, unit tangents, signed
// curvature, extents and a few shape tests.

#include "cad/Point3D.h"

class CBoundingBox;
class CCoordSystem;

class CCurve {
public:
    virtual ~CCurve() = default;

    // The parameter domain; false when the curve is invalid.
    virtual bool GetDomain(double* t0, double* t1) const = 0;
    // The next break parameter after the cursor; -1.0 (cursor 0) when none is left.
    virtual double NextBreak(int* cursor) const = 0;
    virtual bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const = 0;
    // Direction angle of the unit tangent, in [0, 2pi).
    virtual double TangentAngle(double t) const = 0;
    virtual CPoint3D Tangent(double t) const = 0;
    // |curvature| signed against the reference (default: the left normal of
    // the tangent, so left turns are positive).
    virtual double SignedCurvature(double t, const CPoint2D* reference) const = 0;
    // 1 turning left, -1 turning right, 0 straight.
    virtual int TurnDirection(double t) const = 0;
    virtual CPoint3D PointAt(double t) const = 0;
    virtual bool IsPlanar(double tolerance) const = 0;
    virtual bool IsClosed() const = 0;
    virtual bool IsArc(double tolerance) const = 0;
    virtual bool IsLinear(double tolerance) const = 0;
};

// |b| signed by whether b points along a (0.0 when either is zero).
double SignedLength(const CPoint2D& a, const CPoint2D& b);
// 1 when b points along a, -1 otherwise, 0 when either is zero.
int Orientation(const CPoint2D& a, const CPoint2D& b);
// The curvature vector (towards the centre of curvature, length 1/radius)
// from the first and second derivative; zero where the first one vanishes.
CPoint3D CurvatureVector(const CPoint3D& d1, const CPoint3D& d2);
