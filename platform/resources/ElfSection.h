#pragma once
// A small reader of ELF section headers: finds one section of a 64- or 32-bit
// little-endian ELF file by name and reads its bytes. Every offset and size
// taken from the file is checked against the file's length.

#include "platform/resources/ResourceError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mox::res {

// True when the file starts with the ELF magic.
bool isElfFile(const std::string& path);

// Reads the section `name`. A missing section fails with *found (when given)
// set false; damage fails with the offset of the bad header.
bool readElfSection(const std::string& path, std::string_view name, std::vector<std::uint8_t>& out,
                    ResourceError* error = nullptr, bool* found = nullptr);

} // namespace mox::res
