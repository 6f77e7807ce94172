#pragma once
// A polyline vertex: a point and the bulge of the segment to the next vertex
// (0 straight, > 0 counter-clockwise, < 0 clockwise, |bulge| > 1 more than a
// half circle).

#include "cad/Point3D.h"

class CArc;
class CBoundingBox;
class CCoordSystem;

class CBulgeVertex : public CPoint3D {
public:
    CBulgeVertex(double x = 0.0, double y = 0.0, double z = 0.0, double bulge = 0.0) : CPoint3D(x, y, z), bulge(bulge)
    {}
    CBulgeVertex(const CPoint3D& p, double bulge) : CPoint3D(p), bulge(bulge) {}
    CBulgeVertex(const CBulgeVertex&) = default;
    CBulgeVertex& operator=(const CBulgeVertex&) = default;
    // The arc's start point with the (never negative) bulge of the arc.
    explicit CBulgeVertex(const CArc& arc);

    const CPoint3D& Point() const { return *this; }
    int BulgeSign() const;
    bool IsMajorArc() const { return bulge > 1 || bulge < -1; }
    // The centre lies right of the chord: a major counter-clockwise or a minor clockwise arc.
    bool IsCentreRight() const { return bulge > 1 || (bulge > -1 && bulge < 0); }
    double RadiusToNext(double chord) const;
    bool ArcCentre(const CPoint3D& next, CPoint3D* centre, double* radius) const;
    // As ArcCentre, and the signed sweep (positive counter-clockwise).
    bool ArcGeometry(const CPoint3D& next, CPoint3D* centre, double* radius, double* sweep) const;
    CPoint3D PointAt(const CPoint3D& next, double t) const;
    bool ExtendBox(const CPoint3D& next, CBoundingBox* box, const CCoordSystem* system) const;

    double bulge;
};
