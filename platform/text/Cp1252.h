#pragma once
// Windows-1252 at the border of stored files, resources and peers that fix it;
// inside, the program's text is UTF-8.

#include "platform/text/EncodingError.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mox::text {

// Every byte has a character: the five bytes that Windows-1252 leaves free
// become the C1 control characters of the same number, as the platform's own
// conversion does, so reading and writing back gives the same bytes.
std::string cp1252ToUtf8(std::string_view bytes);
std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes);

// Lenient: a character without a Windows-1252 byte, and each byte of malformed
// UTF-8, becomes the replacement.
std::string utf8ToCp1252(std::string_view text, char replacement);

// Strict: throws EncodingError naming the first character that has no byte
// (or the first that is no valid UTF-8) and its position in characters.
std::string utf8ToCp1252Strict(std::string_view text);

} // namespace mox::text
