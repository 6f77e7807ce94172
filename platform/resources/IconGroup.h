#pragma once
// Icons and cursors as a .res file holds them: one group resource (type 14
// for icons, 12 for cursors) lists the images, each a resource of its own
// (type 3 or 1) named by ordinal. Group layout (little-endian):
//   reserved (2), type (2: 1 icon, 2 cursor), count (2), then per image
//   icon:   width (1), height (1), colours (1), reserved (1), planes (2), bit count (2), bytes (4), id (2)
//   cursor: width (2), height (2, twice the image's), planes (2), bit count (2), bytes (4), id (2)
// A cursor image starts with its hot spot x (2) and y (2).
//
// iconFile puts a group and its images together as the .ico or .cur file
// that image readers take.

#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace mox::res {

// The .ico (cursor false) or .cur file of group `name`; none when the group
// is missing or damaged or names an image that is missing.
std::optional<std::vector<std::uint8_t>> iconFile(const ResourceFile& file, const ResId& name, bool cursor);

} // namespace mox::res
