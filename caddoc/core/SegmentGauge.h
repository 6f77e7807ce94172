#pragma once
// Distances from points to the segment from v to q (straight or arc), as the
// curve sampling measures how far a curve strays from a fitted section. The
// arc's centre, radius, sweep and the directions of its ends are worked out
// once for all the points measured against one segment.

#include "cad/BulgeVertex.h"
#include "cad/Point3D.h"

class CSegmentGauge {
public:
    CSegmentGauge(const CBulgeVertex& v, const CPoint3D& q);

    // Inside the arc's sweep the distance is measured radially, outside it to
    // the nearer end; a straight segment's is measured to the line between
    // its ends, beyond them to the nearer end.
    double Distance(const CPoint3D& p) const;
    // The same distance with the sweep decided from the point's angle, as
    // Distance decides it near the sweep's ends.
    double DistanceByAngles(const CPoint3D& p) const;

private:
    // 1 inside the sweep, 0 outside, -1 too near an end of it (or for a
    // point at the centre) to tell from the directions.
    int InsideSweep(const CPoint2D& r) const;
    double ArcDistance(const CPoint3D& p, bool inside) const;

    CPoint3D v_;
    CPoint3D q_;
    bool arc_ = false;
    CPoint3D centre_;
    double radius_ = 0.0;
    double sweep_ = 0.0;
    double startAngle_ = 0.0;
    // For the quick decision: whether it may be taken, the start direction
    // and its length, the end direction (unit), the sweep's sign and size.
    bool quick_ = false;
    CPoint2D start_;
    double startLength_ = 0.0;
    CPoint2D end_;
    double turn_ = 1.0;
    double span_ = 0.0;
};
