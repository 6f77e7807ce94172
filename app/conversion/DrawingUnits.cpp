/*
 * Looks up the length a drawing's unit code stands for and tells whether a given scale already
 * turns that unit into millimetres.
 */
#include "app/conversion/DrawingUnits.h"

#include <cmath>

std::optional<DrawingUnit> ForeignDrawingUnit(long code)
{
    // The code is the index into this table, so entries must keep their places: 1 gives 25.4, 21
    // about 304.8006.
    static const DrawingUnit kUnits[] = {
        {"", 0.0}, // 0: no unit
        {"Zoll", 25.4},
        {"Fuß", 304.8},
        {"Meilen", 1609344.0},
        {"Millimeter", 1.0},
        {"Zentimeter", 10.0},
        {"Meter", 1000.0},
        {"Kilometer", 1e6},
        {"Mikrozoll", 2.54e-5},
        {"Mil", 0.0254},
        {"Yard", 914.4},
        {"Ångström", 1e-7},
        {"Nanometer", 1e-6},
        {"Mikrometer", 1e-3},
        {"Dezimeter", 100.0},
        {"Dekameter", 1e4},
        {"Hektometer", 1e5},
        {"Gigameter", 1e12},
        {"Astronomischen Einheiten", 1.495978707e14},
        {"Lichtjahren", 9.4607304725808e18},
        {"Parsec", 3.0856775814913673e19},
        {"US-Survey-Fuß", 1200.0 / 3937.0 * 1000.0},
    };
    if (code <= 0 || code == 4 || code >= long(std::size(kUnits)))
        return std::nullopt;
    return kUnits[code];
}

// A scale of 25.40001 fits inches (the limit is 0.0000254 either way), 25.401 does not; NaN and
// infinity fit nothing.
bool ScaleConverts(const DrawingUnit& unit, double scale)
{
    // 25.4 typed as 25.4, 304.8 as 304.8: a relative difference of a millionth is a typed factor's.
    return std::isfinite(scale) && std::fabs(scale - unit.millimetres) <= 1e-6 * unit.millimetres;
}
