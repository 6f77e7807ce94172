/*
 * Encodes and decodes single code points, with the length given by the code point's size or by the
 * lead byte's upper bits. decodeUtf8 does all the checking; isUtf8 just walks a text with it and
 * stops at the first refusal.
 */
#include "platform/text/Utf8.h"

namespace mox::text {

// Does not check c: a surrogate would come out as three bytes that decodeUtf8 refuses. U+20AC
// becomes E2 82 AC, from its upper 4, middle 6 and lower 6 bits.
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

// pos must lie inside the text, as the first byte is read unchecked.
std::optional<Utf8Char> decodeUtf8(std::string_view text, std::size_t pos)
{
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80)
        return Utf8Char{b, 1};
    std::size_t extra = 0;
    char32_t c = 0;
    // The smallest value that needs this length. The bytes C0 AF decode to 0x2F, which is below
    // 0x80 and so refused.
    char32_t minimum = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // The remainder counts the lead byte too, so it must exceed extra: a text ending in E2 82 has
    // 2 bytes left where 3 are needed.
    if (text.size() - pos <= extra)
        return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto nb = static_cast<unsigned char>(text[pos + k]);
        if ((nb & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (nb & 0x3F);
    }
    // Overlong forms would let one character pass for another.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{c, extra + 1};
}

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = decodeUtf8(text, i);
        if (!ch)
            return false;
        i += ch->length;
    }
    return true;
}

} // namespace mox::text
