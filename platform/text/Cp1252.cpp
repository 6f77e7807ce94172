/*
 * Converts between Windows-1252 bytes and UTF-8 text one character at a time. Both directions rest
 * on kHigh: reading indexes it by byte, writing searches it for the code point, so they stay
 * inverse as long as its entries are distinct. The lenient and the strict writer share byteFor and
 * differ only in what follows when a character is refused: one puts the replacement, the other
 * throws through fail.
 */
#include "platform/text/Cp1252.h"

#include "platform/text/Utf8.h"

#include <cstdio>

namespace mox::text {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest equal their byte (Latin-1).
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns -1 when there is no byte. U+20AC is found at index 0 and gives 0x80, but U+0085 gives
// -1, because byte 0x85 already means U+2026.
int byteFor(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

[[noreturn]] void fail(const char* what, std::size_t pos, char32_t c)
{
    char buf[120];
    std::snprintf(buf, sizeof buf, "%s (U+%04X an Stelle %zu)", what, static_cast<unsigned>(c), pos);
    throw EncodingError(buf);
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? char32_t(kHigh[b - 0x80]) : char32_t(b));
    return out;
}

std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes)
{
    return cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string utf8ToCp1252(std::string_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    // The loop head has no step, since each branch advances by what it consumed: one byte if
    // malformed, else the whole character.
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = decodeUtf8(text, i);
        if (!ch) {
            out += replacement;
            ++i;
            continue;
        }
        const int byte = byteFor(ch->c);
        out += byte >= 0 ? static_cast<char>(byte) : replacement;
        i += ch->length;
    }
    return out;
}

std::string utf8ToCp1252Strict(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Counted apart from the byte index i: in "ä →" the arrow is reported at 2, though it starts
    // at byte 3.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const auto ch = decodeUtf8(text, i);
        // fail does not return, so ch holds a character below. Malformed text has no code point to
        // name, so the message shows its first byte instead.
        if (!ch)
            fail("Text ist kein gültiges UTF-8", chars, static_cast<unsigned char>(text[i]));
        const int byte = byteFor(ch->c);
        if (byte < 0)
            fail("Zeichen ist in Windows-1252 nicht darstellbar", chars, ch->c);
        out += static_cast<char>(byte);
        i += ch->length;
    }
    return out;
}

} // namespace mox::text
