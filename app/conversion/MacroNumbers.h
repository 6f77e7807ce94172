#pragma once
// The macro numbers that the conversion treats apart from the others, as a
// rule's template names them ("Macro=").

#include <cstdint>

struct MacroNumber {
    enum Id : std::int32_t {
        kNcNew = 117, // "NC-Neu": attached as a sub-item to the machinings it lies on
        kPolygon = 119, // a polygon file of traced contours (takes eight variant values)
        kFree = 139, // the free macros' section default: its fields from the entity
        kPolygonPlain = 152, // a polygon file of traced contours, without variants
    };
};
