/*
 * Converts text to a long or a double with std::from_chars, which ignores the locale. Both
 * functions skip white space and read the sign themselves, convert the unsigned rest and apply the
 * sign last. Without a number they return 0 and set *end to the very start of the text, before any
 * blanks.
 */
#include "cad/NumberText.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace {

const char* SkipSpace(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    return p;
}

} // namespace

long TextToLong(const char* text, const char** end)
{
    if (!text) {
        if (end)
            *end = text;
        return 0;
    }
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits) {
        if (end)
            *end = text;
        return 0;
    }
    // Set before the conversion, so *end lies behind all the digits even when the value is
    // clamped.
    if (end)
        *end = p;
    unsigned long magnitude = 0;
    const auto r = std::from_chars(digits, p, magnitude);
    if (r.ec == std::errc::result_out_of_range || magnitude > static_cast<unsigned long>(LONG_MAX) + 1UL) {
        return negative ? LONG_MIN : LONG_MAX;
    }
    // The magnitude of LONG_MIN is LONG_MAX + 1, which no long can hold, so this case is returned
    // directly instead of being negated.
    if (negative)
        return magnitude == static_cast<unsigned long>(LONG_MAX) + 1UL ? LONG_MIN : -long(magnitude);
    return magnitude > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX : long(magnitude);
}

double TextToDouble(const char* text, const char** end)
{
    if (!text) {
        if (end)
            *end = text;
        return 0.0;
    }
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes no '+' and reads a '-' itself; the sign is applied here.
    if (*p == '-' || *p == '+') {
        if (end)
            *end = text;
        return 0.0;
    }
    double value = 0.0;
    const char* last = p + std::strlen(p);
    const auto r = std::from_chars(p, last, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        if (end)
            *end = text;
        return 0.0;
    }
    if (end)
        *end = r.ptr;
    // Out of range: strtod's huge value or zero, with the sign.
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves value unchanged then; decide by the exponent's sign.
        const char* e = p;
        while (e < r.ptr && *e != 'e' && *e != 'E')
            ++e;
        // A minus right after the exponent letter means too small: 1e-400 gives 0.0, while 1e400
        // gives infinity.
        const bool tiny = e < r.ptr && e + 1 < r.ptr && e[1] == '-';
        value = tiny ? 0.0 : __builtin_huge_val();
    }
    return negative ? -value : value;
}
