#pragma once
// The module-wide store of coordinate systems that callers keep across calls
// (CoorSysSelectedStore, the contour tracer's items): reference-counted
// copies, named outside the module by 32-bit handles. An equal system (within
// the trace tolerance) shares its record.

#include "cad/CoordSystem.h"

#include <cstdint>

namespace mox::caddoc {

namespace CoordSysStore {

// The handle of a record equal to `system` with one more reference, or of a new
// record with one reference.
std::uint32_t Store(const CCoordSystem& system, double tolerance);
// Drops one reference; a record with fewer than 2 is destroyed. Unknown
// handles and 0 are ignored.
void Remove(std::uint32_t handle);
// The stored system, or null for an unknown handle.
CCoordSystem* Find(std::uint32_t handle);
int References(std::uint32_t handle);
std::size_t Count();

} // namespace CoordSysStore

} // namespace mox::caddoc
