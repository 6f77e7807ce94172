#pragma once
// A pick: the device point (as doubles), the tolerance in device pixels and
// the renderer whose mapping turns world points into device points.

class CCadRenderer;
class CPoint3D;

class CPickContext {
public:
    CPickContext(CCadRenderer& renderer, double x, double y, double tolerance)
        : renderer(renderer), x(x), y(y), tolerance(tolerance)
    {}

    // The chord from p to q (world points, mapped without rounding) is hit
    // when the pick point lies closer than the tolerance to its supporting
    // line and its foot point lies on the chord.
    bool HitSegment(const CPoint3D& p, const CPoint3D& q) const;

    CCadRenderer& renderer;
    double x;
    double y;
    double tolerance;
};
