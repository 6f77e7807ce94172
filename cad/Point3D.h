/*
 * Adds z to the plane point and redefines the operations in which z takes part. Nothing is
 * virtual, so the static type decides: (3, 4, 12) has Length 13 as a CPoint3D, but 5 through a
 * CPoint2D reference. Inherited operations that are not redefined here, such as Rotate and Side,
 * work on x and y alone and leave z as it is.
 */
#pragma once
// A point or vector in space. Passes as a CPoint2D wherever only x and y count.

#include "cad/Point2D.h"

#include <cmath>

class CPoint3D : public CPoint2D {
public:
    CPoint3D() = default;
    CPoint3D(double x, double y, double z) : CPoint2D(x, y), z(z) {}
    CPoint3D(const CPoint2D& p, double z) : CPoint2D(p), z(z) {}
    CPoint3D(const CPoint3D&) = default;
    CPoint3D& operator=(const CPoint3D&) = default;

    // Hides the two-argument Set of the base, so z cannot be left out by mistake on a CPoint3D.
    void Set(double nx, double ny, double nz)
    {
        x = nx;
        y = ny;
        z = nz;
    }
    double SetZ(double v) { return z = v; }
    double Z() const { return z; }
    // The caller's array needs room for three doubles here, against two for the base; the returned
    // count tells how many were written.
    int GetCoords(double* v) const
    {
        v[0] = x;
        v[1] = y;
        v[2] = z;
        return 3;
    }
    int SetCoords(const double* v)
    {
        x = v[0];
        y = v[1];
        z = v[2];
        return 3;
    }

    // Exact comparison without a tolerance; IsEqual is the one that allows for rounding.
    bool operator==(const CPoint3D& o) const { return x == o.x && y == o.y && z == o.z; }
    CPoint3D operator+(const CPoint3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
    CPoint3D operator-(const CPoint3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // A planar operand moves x and y and keeps this z. An operand typed CPoint3D picks the
    // overload above, which adds z too.
    CPoint3D operator+(const CPoint2D& o) const { return {x + o.x, y + o.y, z}; }
    CPoint3D operator-(const CPoint2D& o) const { return {x - o.x, y - o.y, z}; }
    CPoint3D operator*(double s) const { return {x * s, y * s, z * s}; }
    CPoint3D& operator+=(const CPoint3D& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    CPoint3D& operator-=(const CPoint3D& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    CPoint3D& operator+=(const CPoint2D& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CPoint3D& operator-=(const CPoint2D& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    CPoint3D& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // The divisor is not tested here: zero yields infinities or NaN, so the caller checks first,
    // as Normalize does.
    CPoint3D& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    double Dot(const CPoint3D& o) const { return x * o.x + y * o.y + z * o.z; }
    // Inline, as Normalize: the curve sampling measures millions of vectors.
    double Length() const { return std::sqrt(std::fabs(x * x + y * y + z * z)); }
    // Componentwise minimum / maximum with o; true when a component changed.
    // Inline: every box extension runs through them.
    bool Min(const CPoint3D& o)
    {
        bool changed = false;
        if (o.x < x) {
            x = o.x;
            changed = true;
        }
        if (o.y < y) {
            y = o.y;
            changed = true;
        }
        if (o.z < z) {
            z = o.z;
            changed = true;
        }
        return changed;
    }
    bool Max(const CPoint3D& o)
    {
        bool changed = false;
        if (o.x > x) {
            x = o.x;
            changed = true;
        }
        if (o.y > y) {
            y = o.y;
            changed = true;
        }
        if (o.z > z) {
            z = o.z;
            changed = true;
        }
        return changed;
    }
    double Coord(int index) const { return index == 2 ? z : CPoint2D::Coord(index); }
    bool SetCoord(int index, double value);
    void AddToCoord(int index, double value);

    void SetLength(double length);
    // Divides by the length; a zero vector stays zero, since it has no direction to keep.
    void Normalize()
    {
        const double s = x * x + y * y + z * z;
        // A vector of exactly unit square length is left bit for bit as it is.
        if (s > 0 && s != 1.0) {
            *this /= std::sqrt(s);
        }
    }
    CPoint3D UnitCross(const CPoint3D& b) const;
    bool IsEqual(const CPoint3D& other, double tolerance) const;
    bool IntersectLines(const CPoint3D& p1, const CPoint3D& d1, double* t1, const CPoint3D& p2, const CPoint3D& d2,
                        double* t2);
    double AngleToZ() const;
    double AngleTo(const CPoint3D& b) const;

    double z = 0.0;
};

// The module-wide origin (0, 0, 0).
extern const CPoint3D OriginPoint;
