#pragma once
// The language support's few needs of the resources library, in one place:
// read a language library or a module's built-in resources, read a string by
// id, read a file version. Results are platform error codes (0 success).

#include "base/NlsText.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace mox::res {
class ResourceFile;
}

namespace Quorin::nls {

// An ELF file is a program or module whose built-in resources are read; any
// other file is read as a language library (.res).
std::int32_t loadModuleResources(const CQString& path, mox::res::ResourceFile& out);
// The file version of a library, program or module in the platform's three
// steps: the size of its version information (0 with error set when the file,
// its resources or its version information are missing), the version
// information itself into a buffer of that size, and the query of its fixed
// part for the four 16-bit parts of the file version.
std::uint32_t versionInfoSize(const CQString& path, std::int32_t& error);
std::int32_t readVersionInfo(const CQString& path, std::vector<std::uint8_t>& buffer);
std::int32_t queryFileVersion(const std::vector<std::uint8_t>& buffer, std::uint16_t parts[4]);
// The string of that id in whatever language the library holds it; false
// (with error set) when it is missing, empty or its block is damaged.
bool readText(const mox::res::ResourceFile& file, std::uint32_t id, CQString& out, std::int32_t& error);

// Bitmap `id` (low 16 bits) as its resource holds it; none when missing or
// too short to be a bitmap.
std::optional<std::vector<std::uint8_t>> readBitmap(const mox::res::ResourceFile& file, std::uint32_t id);
// The .ico / .cur file of icon or cursor group `id`; none when missing or damaged.
std::optional<std::vector<std::uint8_t>> readIconFile(const mox::res::ResourceFile& file, std::uint32_t id,
                                                      bool cursor);

} // namespace Quorin::nls
