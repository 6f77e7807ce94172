#pragma once
// Conversion between UTF-8 (the program's inner text) and Windows-1252 (the
// 8-bit text of stored files and peers that fix it).

#include <string>
#include <string_view>

// Every byte maps to one character; the five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, so the text round-trips.
std::string Cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 byte, and malformed UTF-8, become the replacement.
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');
