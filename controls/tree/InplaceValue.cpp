/*
 * Converts between a value and the text of its edit field. editTextOf makes the starting text,
 * acceptsChar filters typing, and valueFromEditText turns the result back into a value. For
 * integer fields SwallowedSigns runs alongside: add notes a sign that was not taken, follow must
 * then see the text changes in order to keep the places right, and typed rebuilds the user's
 * input. Text that does not read as a 32-bit integer is passed on as text.
 */
#include "controls/tree/InplaceValue.h"

#include <algorithm>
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
    // A second point, an exponent or a blank ends the scan with the text unchanged, so only plain
    // decimals are trimmed.
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return text;
    }
    // Without a point the zeros carry value: "100" must not become "1".
    if (!digits || !point)
        return text;
    // The point is known to be present and stops this loop at the latest, so zeros before it
    // survive: "100.00" gives "100".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string editTextOf(const com::Variant& value)
{
    const com::Variant& v = value.deref();
    // "%f" writes the largest double with 309 digits before the point and 6 after it, which fits.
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
    // Built as UTF-8 by hand: a lead byte that tells the length, then 6 bits per following byte.
    // U+20AC gives E2 82 AC.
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
    // Only the first "%s" is replaced; a format without one comes back unchanged.
    if (const auto at = format.find("%s"); at != std::string::npos)
        format.replace(at, 2, shown);
    return format;
}

void SwallowedSigns::add(std::size_t at, char sign) { signs_.emplace_back(at, sign); }

void SwallowedSigns::follow(const std::string& before, const std::string& after)
{
    if (signs_.empty() || before == after)
        return;
    // The change is found by comparing both ends: the common start, then the common end of what is
    // left. Limiting the suffix to the rest keeps the two from overlapping, as when "11" becomes
    // "111".
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Some old character is in neither part, so it was removed or replaced: "1234" to "124"
    // matches 2 + 1 of 4.
    if (prefix + suffix < before.size()) {
        signs_.clear(); // characters were taken away
        return;
    }
    const std::size_t inserted = after.size() - before.size();
    // A sign exactly at the insertion point stays, because it was typed before the new characters:
    // "1", a swallowed comma, then "2" keeps place 1 and reads "1,2".
    for (auto& sign : signs_)
        if (sign.first > prefix)
            sign.first += inserted;
}

std::string SwallowedSigns::typed(const std::string& text) const
{
    // Every place counts in the field's text, so the signs go in from the
    // last place to the first; of two at one place the one typed first stays first.
    std::vector<std::pair<std::size_t, char>> signs = signs_;
    std::stable_sort(signs.begin(), signs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = text;
    // For "123" with commas at 1 and 2 this gives "12,3", then "1,2,3"; going forwards, the first
    // insertion would shift the second place. A place past the end is taken as the end.
    for (auto it = signs.rbegin(); it != signs.rend(); ++it)
        out.insert(std::min(it->first, text.size()), 1, it->second);
    return out;
}

com::Variant valueFromEditText(std::uint16_t type, const std::string& text, const SwallowedSigns& signs)
{
    if (type == com::VT_R8)
        return com::Variant(trimNumberText(text));
    if (type == com::VT_I2)
        return com::Variant(signs.typed(text));
    if (type != com::VT_I4)
        return com::Variant(text);
    // This must come before the parsing: "1,2" shows as "12", which would pass as a valid number.
    if (!signs.empty())
        return com::Variant(signs.typed(text));
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Accumulated as a positive number with the lowest value's magnitude as its limit.
    std::int64_t n = 0;
    // The negative range reaches one further, so "-2147483648" becomes an integer while
    // "2147483648" is returned as text.
    const std::int64_t limit =
        negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min()) : std::numeric_limits<std::int32_t>::max();
    const std::size_t firstDigit = i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        n = n * 10 + (text[i] - '0');
        // Checked after every digit, so n stays far below the 64-bit range however long the text
        // is.
        if (n > limit)
            return com::Variant(text);
    }
    const std::size_t lastDigit = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Refuses text without a digit, such as "" or "-", and text with anything but blanks after the
    // number.
    if (lastDigit == firstDigit || i != text.size())
        return com::Variant(text);
    return com::Variant(static_cast<std::int32_t>(negative ? -n : n));
}

} // namespace mox::tree
