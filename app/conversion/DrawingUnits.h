#pragma once
// The units a drawing's header may name ($INSUNITS codes): their German
// names and how many millimetres one of them is. A program is written in
// millimetres; the profile's scale (option 9) turns other units into them.

#include <optional>
#include <string>

struct DrawingUnit {
    const char* name; // German, plural as in "in Zoll angegeben"
    double millimetres; // millimetres per unit
};

// The unit of a code other than 0 (none) and 4 (millimetres); none for those
// and for codes that name no length.
std::optional<DrawingUnit> ForeignDrawingUnit(long code);

// Millimetres beyond the workpieces a woodworking centre takes: a workpiece
// that its drawing's header unit would make larger is taken to be drawn in
// millimetres.
inline constexpr double kLargestWorkpiece = 6000.0;

// Whether the scale (program units per drawing unit) turns the unit into
// millimetres, within the rounding of a typed factor.
bool ScaleConverts(const DrawingUnit& unit, double scale);
