#pragma once
// The value builders of the entity value protocol: every answer to a value
// request leaves the module as an automation Variant in one of these shapes.
//
//   number            VT_R8      one double
//   integer           VT_I4      one 32-bit integer
//   flag              VT_BOOL    true as 1, false as 0
//   text              VT_BSTR    UTF-8
//   point             doubles[3]   x, y, z
//   two points        doubles[6]
//   box               doubles[6]   min x, y, z, max x, y, z (empty: 1e31 / -1e31)
//   segment           doubles[10]  normal (3), start (3), bulge, end (3)
//   vertex list       doubles[3 + 4n] normal (3), then x, y, z, bulge per vertex
//   coordinate record doubles[15]  origin, Z axis, extrusion, axis scales, 3 x 0
//
// Every array result has exactly the length of its shape: a caller's array
// that is handed in again is replaced, so no stale tail of an earlier, longer
// answer survives (and the widening scale never touches such elements).
//
// Points are transformed by the coordinate system when one is given. The
// normal of segments and vertex lists is the system's object coordinate
// system's Z (the entity's own extrusion) or else the system's Z axis. A
// bulge is delivered for that normal: when the placement mirrors the plane
// (X and Y scales of opposite sign, a mirrored insert) its sign is turned,
// so the delivered arc runs through the delivered points the way the entity
// does.

#include "cad/EntityIds.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArc;
class CBoundingBox;
class CBulgeVertex;
class CCoordSystem;
class CPoint3D;

using mox::com::Variant;

bool PutNumber(Variant& result, double value);
bool PutInteger(Variant& result, long value);
bool PutFlag(Variant& result, bool value);
bool PutText(Variant& result, const char* text);
// n points, each transformed by the system (when given).
bool PutPoints(Variant& result, const CCoordSystem* system, int n, const CPoint3D* const* points);
bool PutPoint(Variant& result, const CCoordSystem* system, const CPoint3D& point);
bool PutTwoPoints(Variant& result, const CCoordSystem* system, const CPoint3D& p, const CPoint3D& q);
bool PutRawPoint(Variant& result, const CPoint3D& point);
// x (axis 0), y (1) or z (2) of the transformed point, as a number.
bool PutCoordinate(Variant& result, const CCoordSystem* system, const CPoint3D& point, int axis);
bool PutVertexList(Variant& result, const CCoordSystem* system, int n, const CBulgeVertex* const* vertices);
bool PutSegment(Variant& result, const CCoordSystem* system, const CPoint3D& start, double bulge, const CPoint3D& end);
bool PutBulgeSegment(Variant& result, const CCoordSystem* system, const CBulgeVertex& vertex, const CPoint3D& end);
// The arc's start, the bulge of its counter-clockwise sweep, its end; reversed:
// end, negated bulge, start.
bool PutArcSegment(Variant& result, const CCoordSystem* system, const CArc& arc, bool reversed);
bool PutBox(Variant& result, const CBoundingBox& box);
bool PutCoordRecord(Variant& result, const CCoordSystem& system);

// A zeroed vector of exactly n elements for an array result, in the storage
// of the doubles the result held, if any; the result is cleared (it receives
// the vector when the builder has filled it).
std::vector<double> PrepareVector(Variant& result, std::size_t n);
// Both arrays of doubles of the same length, elementwise within tolerance.
bool EqualVectors(const Variant& a, const Variant& b, double tolerance);

// The selector a request carries in its result Variant.
bool IntegerSelector(const Variant& result, std::int32_t* value);
const std::string* TextSelector(const Variant& result);

// The normal delivered with segments and vertex lists in this system.
CPoint3D SystemNormal(const CCoordSystem* system);
// The bulge as seen in the system (turned for a mirroring placement).
double SystemBulge(const CCoordSystem* system, double bulge);

// The drawing document's widening: multiplies the coordinates of the scaled
// value ids (the numbers of group 40 and kLength; the first point of
// kStartPoint to kVertexPoint; both points of kStartEnd and kBox; the vertex
// points of kVertexAt, kNextVertex, kPrevVertex and kCurrentVertex; the end
// points of the segments kFirstSegment, kNextSegment and their reversed
// ones) by factor. Nothing changes while the factor is exactly 1.0.
// Normals, bulges, angles and the negative ids are never scaled.
void ScaleByWidening(Variant& result, int id, double factor);
