/*
 * Turns typed text into a double together with a tidy text form, or into a reason for refusing it.
 * ParseUserNumber strips the blanks, copies the rest into plain with either separator written as a
 * point, lets std::from_chars convert that, and then trims the same string for the text result.
 * from_chars ignores the locale, so the reading is the same on every system.
 */
#include "platform/text/UserNumber.h"

#include <charconv>
#include <cmath>

namespace mox::text {
namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

UserNumber refused(const char* reason) { return {std::nullopt, reason}; }

} // namespace

UserNumber ParseUserNumber(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return refused("keine Zahl eingegeben");

    std::string plain; // the text with a decimal point, for from_chars
    std::size_t i = 0;
    // from_chars takes a leading minus but no plus, so the plus is dropped here.
    if (text[0] == '-' || text[0] == '+') {
        if (text[0] == '-')
            plain += '-';
        ++i;
    }
    bool digits = false, separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            plain += c;
        } else if (c == ',' || c == '.') {
            if (separator)
                return refused("mehr als ein Dezimaltrennzeichen");
            separator = true;
            plain += '.';
        } else {
            return refused("erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt");
        }
    }
    // The code after the conversion relies on this: with a digit in plain, typed[first] still
    // exists once a final point is removed.
    if (!digits)
        return refused("keine Ziffern");
    double d = 0.0;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), d, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != plain.data() + plain.size() || !std::isfinite(d))
        return refused("die Zahl ist zu groß");
    // The text for a program: "3," and ",5" as "3" and "0.5".
    std::string typed = plain;
    if (typed.back() == '.')
        typed.pop_back();
    // Skips the minus, so that "-,5", by now "-.5", becomes "-0.5" and not "0-.5".
    const std::size_t first = typed.front() == '-' ? 1 : 0;
    if (typed[first] == '.')
        typed.insert(first, 1, '0');
    return {d, {}, typed};
}

} // namespace mox::text
