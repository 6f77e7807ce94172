/*
 * Tests picks in device space, so the tolerance keeps its size on screen at any zoom.
 */
#include "caddoc/core/PickContext.h"

#include "caddoc/core/CadRenderer.h"

bool CPickContext::HitSegment(const CPoint3D& p, const CPoint3D& q) const
{
    double px, py, qx, qy;
    renderer.WorldToDeviceExact(p, &px, &py);
    renderer.WorldToDeviceExact(q, &qx, &qy);
    double t = 0.0;
    const double d = CPoint2D(x, y).DistanceToLine(CPoint2D(px, py), CPoint2D(qx - px, qy - py), &t);
    // A foot at t = 1.2 lies beyond q and misses.
    return d < tolerance && t >= 0.0 && t <= 1.0;
}
