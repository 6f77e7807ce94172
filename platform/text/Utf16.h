#pragma once
// Conversions between the program's UTF-8 text and the UTF-16 text that the
// resource formats and older stored files hold.

#include "platform/text/EncodingError.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mox::text {

// Lenient: malformed input becomes U+FFFD (one for each byte of malformed UTF-8,
// one for each unpaired surrogate), so a damaged text never stops a reader.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Strict: throws EncodingError naming the first unpaired surrogate.
std::string utf16ToUtf8Strict(std::u16string_view text);

// Code units stored low byte first; an odd last byte is no unit.
std::u16string utf16FromLittleEndian(std::span<const std::uint8_t> bytes);

} // namespace mox::text
