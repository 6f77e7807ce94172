#pragma once
// Free functions of the circle, arc and bulge arithmetic. A bulge is the
// tangent of a quarter of the included angle of an arc segment (DXF).

#include "cad/Point3D.h"

// 1, -1 or 0.
int Sign(double x);
// Angular sampling step for a radius given in device units: max(x, 0.5)^-0.4.
double SampleStep(double x);
// True when the counter-clockwise sweep from start to end exceeds pi.
bool IsMajorSweep(double start, double end);
double BulgeRadius(double chord, double bulge);
double MinorArcBulge(double halfChordSquared, double radius);
double MajorArcBulge(double halfChordSquared, double radius);
inline bool IsMajorBulge(double bulge) { return bulge > 1 || bulge < -1; }
// Length of the straight or arc segment from p to q.
double BulgeSegmentLength(const CPoint3D& p, double bulge, const CPoint3D& q);
// Bulge of the arc from p1 to p2 whose centre is where the lines through p1
// and p2 in the directions d1 and d2 meet; the centre goes to *centre, the
// radius to *radius and the line parameters to *t1, *t2. 0 for parallel lines.
double TangentArcBulge(const CPoint3D& p1, const CPoint2D& d1, double* t1, const CPoint3D& p2, const CPoint2D& d2,
                       double* t2, CPoint3D* centre, double* radius);
