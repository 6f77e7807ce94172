#pragma once
// The large drawing of the benchmarks: entities of mixed types (lines,
// circles, arcs, light-weight and heavy polylines, splines, ellipses with the
// extrusion (0, 0, -1), inserts scaled, mirrored and turned, with attributes
// and extended data) laid out on a grid, written as DXF text.

#include <string>

// Writes a drawing of that many entities into a temporary file; its path, or
// an empty text when it could not be written. The caller removes the file.
std::string GenerateDrawing(unsigned entities);

// The drawing of the conversion benchmark: every entity feeds a rule of the
// sample profile. An eighth each, in turn: lines on SAEGE (saw cuts), arcs,
// bulged closed polylines, splines and half ellipses on KONTUR (contours),
// circles and inserts of a block of two circles on BOHRUNG_8 (vertical
// drilling), and lines with extended data on BOHRUNG_5. The entities lie on a
// grid in a shuffled order, as a drawing program leaves them, so that holes
// and cuts reach the experts unsorted. With unusedCurves the splines and
// ellipses (a quarter of the entities) lie on the layer SKIZZE, which no rule
// selects: a shop's drawing whose sketches stay in the file.
std::string GenerateConversionDrawing(unsigned entities, bool unusedCurves = false);

// A drawing of the same layout for the vertical drilling: holes of 8 on
// BOHRUNG_8, by themselves and two through an insert, and in every eighth
// cell each a saw cut on SAEGE and a closed contour on KONTUR.
std::string GenerateDrillingDrawing(unsigned entities);

// A drawing of the same layout for every kind of curve a contour takes: a
// seventh each, in turn, arcs, bulged closed polylines, splines, half
// ellipses and circles on KONTUR (contours), and holes of 8 on BOHRUNG_8, by
// themselves and two through an insert (vertical drilling).
std::string GenerateCurveDrawing(unsigned entities);

// Drawings that name something new in every entity: that many LINEs, each on
// a layer of its own, or each an INSERT of a block of its own, or each with an
// extrusion direction of its own, or each with extended data of an
// application of its own. Reading them must stay linear in their size.
enum class DistinctNames { Layers, Blocks, Extrusions, Applications };
std::string GenerateDistinctDrawing(DistinctNames kind, unsigned entities);

// SPLINEs that each declare 4,194,304 control points and bring one: a few
// hundred bytes whose read must not cost more than the file.
std::string GenerateDeclaredCountSplines(unsigned splines);
