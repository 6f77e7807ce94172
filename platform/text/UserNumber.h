#pragma once
// A number as a user types it into a field: German users write a decimal
// comma, others a decimal point, and both mean the same number.

#include <optional>
#include <string>
#include <string_view>

namespace mox::text {

struct UserNumber {
    std::optional<double> value; // none when the text is no number
    std::string reason; // why not, in the user's words; empty when read
    std::string text; // the number as typed, for a program to read: its digits
        // with a decimal point, a minus sign, no blanks, no plus sign
};

// Blanks around the text, an optional sign, digits and at most one decimal
// separator (',' or '.'). Exponents, thousands separators and anything else
// are refused, so that "1.000,5" never turns into 1 or 1000.5 by a guess.
UserNumber ParseUserNumber(std::string_view text);

} // namespace mox::text
