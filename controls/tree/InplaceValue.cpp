#include "controls/tree/InplaceValue.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace mox::tree {

std::string trimNumberText(std::string text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return text;
    }
    if (!digits || !point)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string editTextOf(const com::Variant& value)
{
    const com::Variant& v = value.deref();
    char buffer[400];
    switch (v.vt()) {
    case com::VT_I4:
    case com::VT_I2: {
        std::int32_t n = 0;
        v.toLong(n);
        std::snprintf(buffer, sizeof buffer, "%d", n);
        return buffer;
    }
    case com::VT_R8: {
        double d = 0;
        v.toDouble(d);
        std::snprintf(buffer, sizeof buffer, "%f", d);
        return trimNumberText(buffer);
    }
    case com::VT_BSTR:
        return *v.text();
    default:
        return {};
    }
}

bool acceptsChar(std::uint16_t type, char32_t ch)
{
    if (type == com::VT_BSTR)
        return true;
    if (ch == 8 || ch == '-' || (ch >= '0' && ch <= '9'))
        return true;
    // A decimal comma is typed as often as a point; the field's owner reads both.
    return (ch == '.' || ch == ',') && type != com::VT_I4 && type != com::VT_I2;
}

std::string refusedCharText(std::string format, char32_t ch)
{
    std::string shown;
    if (ch < 0x80) {
        shown += char(ch);
    } else {
        // UTF-8 of the character; one beyond Unicode is shown as U+FFFD.
        if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
            ch = 0xFFFD;
        if (ch < 0x800) {
            shown += char(0xC0 | (ch >> 6));
        } else if (ch < 0x10000) {
            shown += char(0xE0 | (ch >> 12));
            shown += char(0x80 | ((ch >> 6) & 0x3F));
        } else {
            shown += char(0xF0 | (ch >> 18));
            shown += char(0x80 | ((ch >> 12) & 0x3F));
            shown += char(0x80 | ((ch >> 6) & 0x3F));
        }
        shown += char(0x80 | (ch & 0x3F));
    }
    if (const auto at = format.find("%s"); at != std::string::npos)
        format.replace(at, 2, shown);
    return format;
}

std::optional<com::Variant> valueFromEditText(std::uint16_t type, const std::string& text)
{
    if (type == com::VT_R8)
        return com::Variant(trimNumberText(text));
    if (type != com::VT_I4)
        return com::Variant(text);
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Accumulated as a negative number so that the lowest value fits.
    std::int64_t n = 0;
    const std::int64_t limit =
        negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min()) : std::numeric_limits<std::int32_t>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > limit)
            return std::nullopt;
    }
    return com::Variant(static_cast<std::int32_t>(negative ? -n : n));
}

} // namespace mox::tree
