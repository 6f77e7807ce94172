#pragma once
// A placement (origin, scaled axes and an optional object coordinate system
// from an extrusion direction) that transforms points and directions into
// world coordinates.
//
// The axes times their scales are the columns of the placement's linear
// map. Placements of blocks in blocks compose into any linear map of the
// plane: a block turned inside a block stretched along X comes out skewed.
// Such a placement keeps its map exactly; its X and Y axes are then neither
// unit vectors nor at right angles, and the X and Y scales are the largest
// and smallest stretch of the plane (the half axes of the ellipse a unit
// circle becomes), so that the scales of a placement differ whenever it
// turns a circle into an ellipse. The sign of the X scale times the Y scale
// is always the sign of the map's orientation (negative: mirrored).

#include "cad/Point3D.h"

class CCoordSystem {
public:
    CCoordSystem() = default;

    void Reset();
    void SetUnitAxes();
    // The DXF arbitrary-axis algorithm for the extrusion direction n.
    static void ArbitraryAxis(const CPoint3D& n, CPoint3D* ax, CPoint3D* ay, CPoint3D* az);
    void SetOcs(const CPoint3D& n);
    void ClearOcs() { ocs_ = false; }
    bool HasOcs() const { return ocs_; }
    void RotateZ(double a);
    void Scale(const CPoint3D& s);
    // Places a block in this system: its plane turned by a (radians,
    // counter-clockwise in the block's own view) and then its axes scaled
    // by s, composed with this system's map exactly. Where that is how the
    // axes turn and the scales multiply (this system neither stretches nor
    // skews its plane, or the turn is none), it is RotateZ and Scale.
    void TurnAndScale(double a, const CPoint3D& s);
    // Whether the X and Y axes are not unit vectors at right angles: a
    // placement that composed a turn inside a stretch.
    bool IsSkewed() const;
    void SetScale(const CPoint3D& s);
    void SetOrigin(const CPoint3D& p) { origin_ = p; }
    void MoveOrigin(const CPoint3D& p) { origin_ = ToWorld(p); }
    int GetValues(double* v) const;

    CPoint3D ToWorldXYZ(double x, double y, double z) const;
    CPoint3D ToWorld(const CPoint3D& p) const { return ToWorldXYZ(p.x, p.y, p.z); }
    CPoint3D ToWorldPoint(const CPoint3D& p) const { return ToWorldXYZ(p.x, p.y, p.z); }
    CPoint3D DirToWorldXYZ(double x, double y, double z) const;
    CPoint3D DirToWorld(const CPoint3D& d) const { return DirToWorldXYZ(d.x, d.y, d.z); }
    bool IsEqual(const CCoordSystem& other, double tolerance) const;
    // Every value the same to the bit (a copy of this system).
    bool IsSame(const CCoordSystem& other) const;

    const CPoint3D& Origin() const { return origin_; }
    const CPoint3D& AxisX() const { return x_; }
    const CPoint3D& AxisY() const { return y_; }
    const CPoint3D& AxisZ() const { return z_; }
    double ScaleX() const { return sx_; }
    double ScaleY() const { return sy_; }
    double ScaleZ() const { return sz_; }
    double MeanScale() const { return mean_; }
    // The scale of lengths in the placed XY plane (radii): the mean of the
    // absolute X and Y scales, so that mirroring keeps a radius positive.
    double PlaneScale() const { return (sx_ < 0 ? -sx_ : sx_) / 2.0 + (sy_ < 0 ? -sy_ : sy_) / 2.0; }
    const CPoint3D& OcsX() const { return ax_; }
    const CPoint3D& OcsY() const { return ay_; }
    const CPoint3D& OcsZ() const { return az_; }

private:
    CPoint3D FromOcs(double x, double y, double z) const;

    CPoint3D origin_;
    bool ocs_ = false;
    double sx_ = 1.0, sy_ = 1.0, sz_ = 1.0, mean_ = 1.0;
    CPoint3D x_{1, 0, 0}, y_{0, 1, 0}, z_{0, 0, 1};
    CPoint3D ax_, ay_, az_;
};
