#pragma once
// Windows-1252 at the border of stored files: profile archives and clipboard
// blocks keep 8-bit text, the program keeps UTF-8.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace mox::postproc {

// A text that cannot be written as Windows-1252 (or is no valid UTF-8).
class Cp1252Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every byte has a character: the five bytes that Windows-1252 leaves free
// become the control characters of the same number, as the platform's own
// conversion does, so reading and writing back gives the same bytes.
std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes);

// Throws Cp1252Error naming the first character that has no byte.
std::vector<std::uint8_t> utf8ToCp1252(const std::string& text);

// UTF-16LE code units to UTF-8; throws Cp1252Error on an unpaired surrogate.
std::string utf16ToUtf8(std::span<const std::uint8_t> littleEndianUnits);

} // namespace mox::postproc
