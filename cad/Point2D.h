/*
 * Holds a pair of doubles and the plane arithmetic on them. The componentwise operators are inline
 * here, while the operations that need angles, tolerances or a line are defined out of line.
 * Length rests on LengthSquared, and SetLength and Normal divide by Length after testing that it
 * is above zero.
 */
#pragma once
// A point or vector in the plane; the base of every coordinate value of the
// drawing library. Copied by value, no virtual operations.

#include <cmath>

class CPoint3D;

class CPoint2D {
public:
    CPoint2D() = default;
    CPoint2D(double x, double y) : x(x), y(y) {}

    void Set(double nx, double ny)
    {
        x = nx;
        y = ny;
    }
    double SetX(double v) { return x = v; }
    double SetY(double v) { return y = v; }
    double X() const { return x; }
    double Y() const { return y; }
    int GetCoords(double* v) const
    {
        v[0] = x;
        v[1] = y;
        return 2;
    }
    int SetCoords(const double* v)
    {
        x = v[0];
        y = v[1];
        return 2;
    }
    void SetXY(const CPoint3D& p);

    CPoint2D operator+(const CPoint2D& o) const { return {x + o.x, y + o.y}; }
    CPoint2D operator-(const CPoint2D& o) const { return {x - o.x, y - o.y}; }
    CPoint2D operator*(double s) const { return {x * s, y * s}; }
    CPoint2D& operator+=(const CPoint2D& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CPoint2D& operator-=(const CPoint2D& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    CPoint2D& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }

    double Dot(const CPoint2D& o) const { return x * o.x + y * o.y; }
    // An index other than 0 or 1 reads as 0.0, so a planar point has a zero third coordinate.
    double Coord(int index) const { return index == 0 ? x : index == 1 ? y : 0.0; }
    double LengthSquared() const { return std::fabs(x * x + y * y); }
    double Length() const { return std::fabs(std::sqrt(LengthSquared())); }
    // A quarter turn counter-clockwise: (3, 4) becomes (-4, 3).
    CPoint2D Perpendicular() const { return {-y, x}; }

    void SetLength(double length);
    bool IsEqual(const CPoint2D& other, double tolerance) const;
    void SetPolar(double radius, double angle, double tolerance);
    CPoint2D Normal(double length) const;
    double NormalAngle() const;
    double Angle() const;
    void Rotate(double angle);
    bool IsSameDirection(const CPoint2D& other, double tolerance) const;
    int Side(const CPoint2D& v, double tolerance) const;
    // The foot of the perpendicular is linePoint + direction * parameter: (3, 4) against the
    // origin and direction (2, 0) gives 6 / 4 = 1.5 and distance 4. A zero direction measures to
    // linePoint.
    double DistanceToLine(const CPoint2D& linePoint, const CPoint2D& direction, double* parameter) const;
    // Both outputs are written before the final perpendicularity test, so they can be filled
    // although the result is false.
    bool IsRectanglePair(const CPoint2D& p, const CPoint2D& q, const CPoint2D& v, double* distance, bool* opposite,
                         double tolerance) const;

    double x = 0.0;
    double y = 0.0;
};
