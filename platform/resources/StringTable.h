#pragma once
// String tables: resources of type 6, each a block of 16 strings. The block
// named n holds the strings (n - 1) * 16 to (n - 1) * 16 + 15, each stored as
// a 16-bit length and that many UTF-16LE units, without terminator. Texts
// cross this interface as UTF-8.

#include "platform/resources/ResourceFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mox::res {

using StringBlock = std::array<std::u16string, 16>;

inline constexpr std::uint16_t stringBlockId(std::uint16_t stringId)
{
    return static_cast<std::uint16_t>((stringId >> 4) + 1);
}

// A block that ends early leaves its remaining strings empty; a length that
// runs past the end of the data is an error.
bool parseStringBlock(std::span<const std::uint8_t> data, StringBlock& out, ResourceError* error = nullptr);
std::vector<std::uint8_t> buildStringBlock(const StringBlock& strings);

// The string of that id in exactly that language: nullopt when its block is
// missing (or damaged: *error tells), "" when the block has it empty. Ids above
// 0xFFFF name nothing.
std::optional<std::string> readString(const ResourceFile& file, std::uint32_t id, std::uint16_t language,
                                      ResourceError* error = nullptr);

// The string of that id in the language of the first block that holds it (a
// module's resources hold its texts in one language, whichever that is);
// nullopt as readString.
std::optional<std::string> readStringAnyLanguage(const ResourceFile& file, std::uint32_t id,
                                                 ResourceError* error = nullptr);

// Sets one string, rebuilding only its block (created when missing). Fails on
// an id above 0xFFFF, a text longer than 65535 UTF-16 units or a damaged block.
bool setString(ResourceFile& file, std::uint32_t id, std::uint16_t language, std::string_view text,
               ResourceError* error = nullptr);

} // namespace mox::res
