#pragma once
// The UTF-8 steps the other conversions are built from.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mox::text {

// Appends a code point (at most U+10FFFF) in UTF-8 form.
void appendUtf8(std::string& out, char32_t c);

struct Utf8Char {
    char32_t c = 0;
    std::size_t length = 0; // bytes
};

// The character that starts at text[pos]; nothing where the bytes there are no
// well-formed UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF). Callers that go on skip one byte.
std::optional<Utf8Char> decodeUtf8(std::string_view text, std::size_t pos);

bool isUtf8(std::string_view text);

} // namespace mox::text
