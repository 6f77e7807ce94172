#pragma once
// Reading the values that cross from the servers: Variants holding arrays of
// doubles or 32-bit integers (points, segments, boxes of entity values) and
// comma-separated texts (tag lists, parameter sources). Each function reports
// success and leaves its outputs untouched on failure.

#include "cad/BoundingBox.h"
#include "cad/Point3D.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <string>
#include <string_view>

// A segment array (at least 10 doubles): start point from elements 3-5, the
// middle value (0 for a straight segment) from 6, end point from 7-9.
bool GetSegmentFromVariant(const mox::com::Variant& v, CPoint3D& start, double& middle, CPoint3D& end);
// Start point and direction (end - start); true exactly for a straight segment.
bool IsStraightSegment(const mox::com::Variant& v, CPoint3D& start, CPoint3D& direction);
// Exactly 6 doubles: minimum then maximum corner; true when the box has X and Y extents.
bool GetBoxFromVariant(const mox::com::Variant& v, CBoundingBox& box);
bool GetDoubleFromVariant(const mox::com::Variant& v, double& out, std::uint32_t index);
bool GetLongFromVariant(const mox::com::Variant& v, std::int32_t& out, std::uint32_t index);
// The point n from elements 3n, 3n+1, 3n+2.
bool GetPointFromVariant(const mox::com::Variant& v, CPoint3D& out, std::uint32_t n);
// Releases what the Variant held and stores the integer as VT_I4.
void SetVariantLong(mox::com::Variant& v, std::int32_t value);
// Field n of a comma-separated text (it may be empty); false for an empty
// text or fewer than n commas.
bool GetListField(std::uint32_t n, std::string_view text, std::string& field);
