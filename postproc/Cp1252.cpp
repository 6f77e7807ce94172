/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 by way of single code points. Both decoders
 * into UTF-8 end in appendUtf8, and the way back searches the same table kHigh that the way out
 * indexes, so the two directions cannot drift apart. Input that has no valid result goes to fail,
 * which throws, so no partial text is returned.
 */
#include "postproc/Cp1252.h"

#include <cstdio>

namespace mox::postproc {
namespace {

// Code points of bytes 0x80..0x9F; the unassigned bytes map to themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each following byte carries six bits: U+20AC becomes E2 82 AC. Surrogates are not checked here;
// utf16ToUtf8 rejects them before the call.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The position counts from 0, in characters for utf8ToCp1252 and in 16-bit units for utf16ToUtf8.
// An overlong text is cut to the buffer.
[[noreturn]] void fail(const char* what, std::size_t pos, char32_t c)
{
    char buf[120];
    std::snprintf(buf, sizeof buf, "%s (U+%04X an Stelle %zu)", what, static_cast<unsigned>(c), pos);
    throw Cp1252Error(buf);
}

} // namespace

std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes)
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    return out;
}

std::vector<std::uint8_t> utf8ToCp1252(const std::string& text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < n) {
        const std::size_t start = i;
        char32_t c = s[i++];
        int extra = 0;
        char32_t min = 0;
        // The lead byte gives the number of following bytes and the least code point that needs
        // this length. E2 82 AC starts as 2, grows to 0x82 and ends as 0x20AC, which is stored as
        // byte 0x80.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; c &= 0x1F; min = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; c &= 0x0F; min = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; c &= 0x07; min = 0x10000; }
        else if (c >= 0x80) fail("Text ist kein gültiges UTF-8", chars, c);
        for (int k = 0; k < extra; ++k) {
            // A broken sequence has no code point, so its lead byte is reported instead.
            if (i >= n || (s[i] & 0xC0) != 0x80) fail("Text ist kein gültiges UTF-8", chars, s[start]);
            c = (c << 6) | (s[i++] & 0x3F);
        }
        // This refuses overlong forms, such as E0 80 80 for 0, and encoded surrogates.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            fail("Text ist kein gültiges UTF-8", chars, c);
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<std::uint8_t>(c));
        } else {
            int byte = -1;
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] == c) byte = 0x80 + k;
            // U+0080 ends here because byte 0x80 belongs to the euro sign, while U+0081 is in the
            // table and passes.
            if (byte < 0) fail("Zeichen ist in Windows-1252 nicht darstellbar", chars, c);
            out.push_back(static_cast<std::uint8_t>(byte));
        }
        ++chars;
    }
    return out;
}

std::string utf16ToUtf8(std::span<const std::uint8_t> units)
{
    std::string out;
    // An odd last byte is left out.
    const std::size_t count = units.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[2 * i] | (units[2 * i + 1] << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const char32_t lo = units[2 * i + 2] | (units[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step of i passes
                // the second half.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c < 0xE000) fail("UTF-16-Text mit ungepaartem Ersatzzeichen", i, c);
        appendUtf8(out, c);
    }
    return out;
}

} // namespace mox::postproc
