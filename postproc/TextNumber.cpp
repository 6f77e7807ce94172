/*
 * Reads a leading integer or decimal number from a text and writes a double in short fixed form,
 * each independent of the locale. Both readers skip blanks, take the sign themselves and ignore
 * whatever follows the number.
 */
#include "postproc/TextNumber.h"

#include <charconv>
#include <limits>

namespace mox::postproc {
namespace {

std::string_view skipBlanks(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r')))
        ++i;
    return t.substr(i);
}

} // namespace

std::int32_t LeadingInt(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        // Stopping here keeps the 64-bit value from overflowing on long digit runs. The limit is
        // one above the maximum so that -2147483648 is still read exactly, while 2147483648 is
        // clamped to 2147483647.
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            break;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

double LeadingDouble(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    // from_chars rejects a leading plus, so the sign is taken off beforehand.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    return negative ? -v : v;
}

std::string ShortDouble(double value)
{
    // to_chars, unlike printf, never takes the decimal comma of a locale.
    char buf[400];
    // The largest double needs 309 digits before the point, so 400 characters suffice.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    std::string s(buf, r.ptr);
    // 2.500000 becomes 2.5 and 100.000000 becomes 100: the point stops the loop before it reaches
    // zeros of the whole part.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

} // namespace mox::postproc
