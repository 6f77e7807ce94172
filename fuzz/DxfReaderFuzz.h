#pragma once
// One input through the DXF reader: read as a drawing file, walked, selected
// and listed again group by group. Aborts when the read ends without one of
// the reader's result codes, when the drawing holds memory out of proportion
// to the file, or when application names or extrusion entries outlive it.

#include <cstddef>
#include <cstdint>

namespace mox::fuzz {

void RunDxfInput(const std::uint8_t* data, std::size_t size);

} // namespace mox::fuzz
