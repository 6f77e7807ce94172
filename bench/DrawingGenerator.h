#pragma once
// The large drawing of the benchmarks: entities of mixed types (lines,
// circles, arcs, light-weight and heavy polylines, splines, ellipses with the
// extrusion (0, 0, -1), inserts scaled, mirrored and turned, with attributes
// and extended data) laid out on a grid, written as DXF text.

#include <string>

// Writes a drawing of that many entities into a temporary file; its path, or
// an empty text when it could not be written. The caller removes the file.
std::string GenerateDrawing(unsigned entities);
