/*
 * Converts text both ways between Windows-1252 bytes and UTF-8, with one table serving both
 * directions: indexed by byte when widening, searched by code point when narrowing. Widening has
 * no failure case. Narrowing writes one replacement for a character without a byte, and on
 * malformed input one for each byte it has to skip.
 */
#include "cad/Cp1252.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9f; the rest equal their byte (Latin-1).
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, as the largest code point in kHigh is 0x2122. The euro sign 0x20AC
// becomes E2 82 AC.
void PutUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Returns -1 when no byte fits. 0x20AC is found at index 0 and gives 0x80.
int ByteFor(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c) return 0x80 + i;
    }
    return -1;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) {
        PutUtf8(out, b >= 0x80 && b < 0xA0 ? char32_t(kHigh[b - 0x80]) : char32_t(b));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto nb = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((nb & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (nb & 0x3F);
        }
        // Overlong forms of ASCII are malformed, not the ASCII character.
        if (ok && extra > 0 && c < 0x80) ok = false;
        // Only one byte is skipped, so a good character after a broken lead byte survives: C3 41
        // gives the replacement, then A.
        if (!ok) {
            out += replacement;
            ++i;
            continue;
        }
        const int byte = ByteFor(c);
        out += byte >= 0 ? char(byte) : replacement;
        i += size_t(extra) + 1;
    }
    return out;
}
