#pragma once
// Polygon groups of the contour expert: the entities of contour rules with
// the macro numbers 119 and 152 are not written as MPR geometry. Each group
// (one per value of the template parameter NM) is a contour tracer of the
// drawing document and becomes one polygon file (".ply"): its size and its
// traced contours as pen-up, pen-down polylines with arcs. The polygon macro
// in the MPR file names that file with NM.

#include "app/conversion/Macro.h"
#include "cad/BoundingBox.h"

#include <cstdint>
#include <string>

class CCtrPolygon {
public:
    // key: the tracer key, a counter of the run; nm: the pooled NM value (none
    // without NM) and its plain text, taken while its template is current.
    CCtrPolygon(std::int32_t key, const CParaValue* nm, std::string name) : key(key), nmValue(nm), name(std::move(name))
    {}

    // The file's text: "SIZE", then per piece "U", its start, "D" and its
    // segments, one decimal, lines ended by CR LF; pieces and elements counted.
    std::string Text(CDocConnection& c, long& pieces, long& elements) const;
    // Writes the file completely (temporary file and rename) or logs 61241 at
    // level 3 and leaves an earlier file as it was; removes the tracer after writing.
    bool WriteFile(CDocConnection& c, const std::string& path) const;

    const std::int32_t key;
    const CParaValue* const nmValue;
    const std::string name;
    CBoundingBox box;
};

// The polygon macro: NM names the polygon file; BR and HE give the group's
// size and XA, YA its centre.
class CMacroPolygon : public CMacro {
public:
    CMacroPolygon(std::int32_t number, std::int32_t priority, CCtrPolygon* polygon)
        : CMacro(number, priority), polygon(polygon)
    {}
    void Write(CMprFile& mpr, CDocConnection& c) override;

    CCtrPolygon* polygon;
};
