#pragma once
// A circular arc running counter-clockwise from its start angle to its end
// angle (wrapping through 0 when end < start).

#include "cad/Angle.h"
#include "cad/Circle.h"

class CArc : public CCircle {
public:
    CArc(double radius = 0.0, double start = 0.0, double end = 0.0) : CCircle(radius), start(start), end(end) {}

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system, double = 0.0, double = 0.0) const override;

    CPoint3D StartPoint() const { return PointAt(start); }
    CPoint3D EndPoint() const { return PointAt(end); }
    bool IsMajor() const;
    CPoint3D Chord() const;
    void SetAnglesFromPoints(const CPoint3D& p, const CPoint3D& q);
    CAngle StartAngleIn(const CCoordSystem* system) const;
    CAngle EndAngleIn(const CCoordSystem* system) const;
    // Angular step for the precision in samples (pixels) per drawing unit.
    double SampleStep(double precision) const;
    double SamplingRange(double* first, double* last, double precision, bool forward) const;
    // From a bulge segment; with swap a clockwise segment is turned into the
    // counter-clockwise arc from next to v. Returns 1, -1 or 0 (no arc).
    int SetFromBulge(const CBulgeVertex& v, const CPoint3D& next, bool swap);

    CAngle start;
    CAngle end;
};
