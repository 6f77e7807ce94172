#pragma once
// An ellipse or elliptic arc (DXF ELLIPSE) as a parametric curve: t in [0, 1]
// maps linearly onto the ellipse angle from start to end, counter-clockwise.

#include "cad/Angle.h"
#include "cad/Curve.h"

class CEllipseCurve : public CCurve {
public:
    // majorEnd: the vector from the centre to the end of the major axis;
    // ratio: minor to major radius; start, end: ellipse angles.
    CEllipseCurve(const CPoint3D& centre, const CPoint3D& majorEnd, double ratio, double start, double end);

    double AngleAt(double t) const;
    CPoint3D PointAtAngle(double a) const;
    CPoint3D StartPoint() const { return PointAtAngle(start_); }
    CPoint3D EndPoint() const { return PointAtAngle(end_); }
    CAngle StartAngleIn(const CCoordSystem* system) const;
    CAngle EndAngleIn(const CCoordSystem* system) const;
    double RadiusOfCurvature(double a) const;
    double SampleStep(double a, double precision) const;
    double SamplingRange(double* first, double* last, double precision) const;
    // The two points whose tangent has the direction angle given.
    void TangentPoints(double direction, CPoint3D* p1, CPoint3D* p2) const;

    bool GetDomain(double* t0, double* t1) const override;
    double NextBreak(int* cursor) const override;
    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const override;
    double TangentAngle(double t) const override;
    CPoint3D Tangent(double t) const override;
    double SignedCurvature(double t, const CPoint2D* reference) const override;
    int TurnDirection(double t) const override;
    CPoint3D PointAt(double t) const override;
    bool IsPlanar(double tolerance) const override;
    bool IsClosed() const override;
    bool IsArc(double tolerance) const override;
    bool IsLinear(double tolerance) const override;

    CAngle Start() const { return start_; }
    CAngle End() const { return end_; }
    const CPoint3D& Origin() const { return origin_; }
    const CPoint3D& AxisX() const { return xAxis_; }
    const CPoint3D& AxisY() const { return yAxis_; }
    double Radius1() const { return r1_; }
    double Radius2() const { return r2_; }

private:
    CPoint3D FirstDerivative(double a) const;
    CPoint3D Curvature(double a) const;

    CAngle start_;
    CAngle end_;
    CPoint3D origin_;
    CPoint3D xAxis_;
    CPoint3D yAxis_;
    double r1_;
    double r2_;
};
