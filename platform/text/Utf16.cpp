/*
 * Converts between UTF-8 and UTF-16 through single code points, using the UTF-8 steps for one side
 * and surrogate arithmetic for the other. Both UTF-16 readers run the toUtf8 template, and the
 * callable they pass decides whether an unpaired surrogate is replaced or ends the conversion with
 * an exception.
 */
#include "platform/text/Utf16.h"

#include "platform/text/Utf8.h"

#include <cstdio>

namespace mox::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Above U+FFFF the 20 bits left after the subtraction are split in two: U+1F527 leaves 0xF527,
// whose upper ten bits give 0xD83D and lower ten 0xDD27.
void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Pairs surrogates; an unpaired one is handed to onUnpaired with its unit index,
// which returns the code point to write in its place.
template <typename OnUnpaired>
std::string toUtf8(std::u16string_view text, OnUnpaired onUnpaired)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The length is tested before text[i + 1] is read, so a high surrogate at the very end
        // falls through to the unpaired branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Steps over the low half; the loop's own increment passes the other unit.
            ++i;
        } else if (isSurrogate(c)) {
            c = onUnpaired(i, c);
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = decodeUtf8(text, i);
        appendUtf16(out, ch ? ch->c : kReplacement);
        i += ch ? ch->length : 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    return toUtf8(text, [](std::size_t, char32_t) { return kReplacement; });
}

std::string utf16ToUtf8Strict(std::u16string_view text)
{
    // The return type must be written out: the body only throws, so it would be deduced as void
    // and could not be assigned in toUtf8.
    return toUtf8(text, [](std::size_t pos, char32_t c) -> char32_t {
        char buf[120];
        std::snprintf(buf, sizeof buf, "UTF-16-Text mit ungepaartem Ersatzzeichen (U+%04X an Stelle %zu)",
                      static_cast<unsigned>(c), pos);
        throw EncodingError(buf);
    });
}

std::u16string utf16FromLittleEndian(std::span<const std::uint8_t> bytes)
{
    // The division drops an odd last byte, which keeps 2 * i + 1 in range below. Building units by
    // shifts makes the result independent of the machine's byte order: AC 20 gives 0x20AC.
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

} // namespace mox::text
