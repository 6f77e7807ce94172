#pragma once
// The sample conversion profile for samples/Werkstueck.dxf: the workpiece from
// the contour on layer KONTUR (19 thick), the contour routed (macro 105, tool
// 7), the holes on BOHRUNG_8 drilled vertically (macro 102), the saw cut on
// SAEGE (macro 109), and one free macro (139, its centre as XA/YA) per small
// hole on BOHRUNG_5. mox-sample writes it; the conversion benchmark writes it
// with selections that take in every kind its generated drawing holds.

#include <cstdint>
#include <vector>

namespace mox::sample {

// The selection texts of the profile's rules (and the routing rule's result,
// which the benchmark of long rules replaces).
struct ProfileSelections {
    const char* workpiece = "Polyline,Layer.KONTUR";
    const char* drilled = "Circle,Layer.BOHRUNG_8";
    const char* sawn = "Line,Layer.SAEGE";
    const char* routed = "Polyline,Layer.KONTUR";
    const char* freeMacro = "Circle,Layer.BOHRUNG_5";
    // The routing rule's result text.
    const char* routing = "Macro=105,P.TNO=7";
};

// The profile file's bytes.
std::vector<std::uint8_t> sampleProfile(const ProfileSelections& selections = {});

} // namespace mox::sample
