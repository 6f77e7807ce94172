#pragma once
// One evaluated curve point of a sampling: unit tangent, its left normal
// (in the XY plane), the point and its parameter.

#include "cad/Curve.h"

class CCurveSample {
public:
    void Set(double parameter, const CCurve& curve)
    {
        t = parameter;
        Evaluate(curve);
    }
    void Evaluate(const CCurve& curve)
    {
        tangent = curve.Tangent(t);
        normal = CPoint3D(CPoint2D(tangent).Perpendicular(), 0.0);
        point = curve.PointAt(t);
    }

    CPoint3D tangent;
    CPoint3D normal;
    CPoint3D point;
    double t = 0.0;
};
