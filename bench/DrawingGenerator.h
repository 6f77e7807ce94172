#pragma once
// The large drawing of the benchmarks: entities of mixed types (lines,
// circles, arcs, light-weight and heavy polylines, splines, ellipses with the
// extrusion (0, 0, -1), inserts scaled, mirrored and turned, with attributes
// and extended data) laid out on a grid, written as DXF text.

#include <string>

// Writes a drawing of that many entities into a temporary file; its path, or
// an empty text when it could not be written. The caller removes the file.
std::string GenerateDrawing(unsigned entities);

// Drawings that name something new in every entity: that many LINEs, each on
// a layer of its own, or each an INSERT of a block of its own, or each with an
// extrusion direction of its own, or each with extended data of an
// application of its own. Reading them must stay linear in their size.
enum class DistinctNames { Layers, Blocks, Extrusions, Applications };
std::string GenerateDistinctDrawing(DistinctNames kind, unsigned entities);

// SPLINEs that each declare 4,194,304 control points and bring one: a few
// hundred bytes whose read must not cost more than the file.
std::string GenerateDeclaredCountSplines(unsigned splines);
