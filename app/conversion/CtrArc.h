#pragma once
// An arc element of the contour section as a machine rebuilds it: from its
// start (the point written before it), its end, its radius R and its
// direction DS, each as written, that is rounded to the file's decimals. The
// centre lies on the middle perpendicular of the chord, sqrt(R^2 - (c/2)^2)
// from the chord; near half a circle that distance is small and changes
// fast with R and the chord, so a little rounding moves the rebuilt arc far
// from the drawn one. The contour writer measures every arc this way and
// writes one that would leave the tolerance as several shorter arcs.

#include "app/conversion/MprFile.h"
#include "base/Precision.h"
#include "cad/Point2D.h"

#include <cstddef>

// The text of an arc's R line (without "R="): the radius r, but never below
// h, half the chord as written, so that the arc reaches its end point. Its
// length, 0 (nothing to write) when no number comes out; back is the value
// the text stands for.
// The same without the text: the value the text is made from, and back.
// False when no number comes out.
bool ArcRadiusValue(double r, double h, const CPrecision& precision, double& value, double& back);
std::size_t ArcRadiusText(double r, double h, const CPrecision& precision, char (&text)[CMprFile::kNumberChars],
                          double& back);

// An arc as written: end points, radius and direction (counter-clockwise in
// the file's X-Y plane, more than half a circle).
struct CArcAsWritten {
    CPoint2D start, end;
    double radius = 0;
    bool ccw = false, major = false;
};

// The largest distance of any point of the arc as a machine rebuilds it from
// the circle of the drawn arc (centre, radius); infinity when the written
// numbers make no arc (the same start and end).
double RebuiltArcDeviation(const CArcAsWritten& arc, const CPoint2D& centre, double radius);

// The drawn arc from start to end with the bulge (positive counter-clockwise
// in the same plane): its centre and radius; false for a bulge of 0 or the
// same start and end.
bool BulgeCircle(const CPoint2D& start, const CPoint2D& end, double bulge, CPoint2D& centre, double& radius);
