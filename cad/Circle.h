#pragma once
// A circle in the XY plane of its coordinate system (radius and centre).

#include "cad/Point3D.h"

class CBoundingBox;
class CCoordSystem;
class CBulgeVertex;

class CCircle {
public:
    explicit CCircle(double radius = 0.0) : radius(radius) {}
    virtual ~CCircle() = default;

    // Extends the box by the circle's square, transformed to world; the two
    // trailing parameters are unused (they match the curve operation).
    virtual bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double = 0.0, double = 0.0) const;

    void SetCentre(const CPoint3D& c) { centre = c; }
    const CPoint3D& Centre() const { return centre; }
    double Radius() const { return radius; }
    CPoint2D VectorAt(double a) const;
    CPoint3D PointAt(double a) const;
    // Centre and radius of the arc segment from the vertex to next: 1
    // counter-clockwise, -1 clockwise, 0 for a straight or zero-length segment.
    int SetFromBulge(const CBulgeVertex& v, const CPoint3D& next);

    double radius;
    CPoint3D centre;
};

// The point transformed to world by the system, or unchanged without one.
CPoint3D ToWorldOrSelf(const CCoordSystem* system, const CPoint3D& p);
