/*
 * Checks ParseUserNumber through two tables. The first compares the value and the refusal reason
 * for accepted and refused input; the second compares the tidy text and reads it back as a number.
 */
#include "platform/text/UserNumber.h"

#include <gtest/gtest.h>

namespace mox::text {
namespace {

TEST(UserNumber, CommaAndPointAreBothTheDecimalSeparator)
{
    struct Case {
        const char* text;
        std::optional<double> value;
        const char* reason;
        // Only for the trace of a failing case, unlike reason, which is compared.
        const char* why;
    };
    // 400 digits exceed the largest double, about 1.8e308, which has 309. The string must outlive
    // the table, which keeps only a pointer into it.
    const std::string huge(400, '9');
    // The reason shows which check refused the text: "1.000,5" fails at its second separator,
    // while "-," gets through the loop and fails for want of a digit. In "1e3" the letter is
    // refused before any conversion is tried.
    const Case cases[] = {
        {"2,5", 2.5, "", "German decimal comma"},
        {"0,05", 0.05, "", "the comma keeps the leading zero of the fraction"},
        {"2.5", 2.5, "", "decimal point"},
        {"0", 0.0, "", "zero is a number; a field may still refuse it"},
        {"-1", -1.0, "", "sign"},
        {" +3, ", 3.0, "", "blanks around, plus sign, separator without fraction"},
        {",5", 0.5, "", "fraction without integer digits"},
        {"1e3", std::nullopt, "erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt",
         "no exponents: a field never shows one"},
        {"abc", std::nullopt, "erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt", "no digits"},
        {"2,5,1", std::nullopt, "mehr als ein Dezimaltrennzeichen", "two separators are no number"},
        {"1.000,5", std::nullopt, "mehr als ein Dezimaltrennzeichen", "thousands separators are not guessed"},
        {"", std::nullopt, "keine Zahl eingegeben", "empty"},
        {"  ", std::nullopt, "keine Zahl eingegeben", "blanks only"},
        {"-,", std::nullopt, "keine Ziffern", "sign and separator alone"},
        {"2 5", std::nullopt, "erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt",
         "a blank inside"},
        {"--1", std::nullopt, "erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt", "two signs"},
        {huge.c_str(), std::nullopt, "die Zahl ist zu groß", "beyond a double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.why);
        const UserNumber n = ParseUserNumber(c.text);
        // Compares the optionals, so a refusal must have no value at all, not a zero. Exact
        // equality is fit here because literal and parser both round to the nearest double.
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.reason, c.reason);
    }
}

// The text a program reads of a number typed with a decimal comma.
TEST(UserNumber, TheNumberAsAProgramReadsIt)
{
    // Only the sign, the blanks and a bare separator are tidied; the digits stay as typed, so
    // "007,10" keeps its zeros at both ends.
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12.5"}, {"12.5", "12.5"}, {" 0 ", "0"},  {"0,05", "0.05"}, {"-1,5", "-1.5"},
        {"+3", "3"},      {"3,", "3"},      {",5", "0.5"}, {"-,5", "-0.5"},  {"007,10", "007.10"},
    };
    for (const auto& [typed, text] : cases) {
        const UserNumber n = ParseUserNumber(typed);
        EXPECT_EQ(n.text, text) << typed;
        // Dereferences the value, so this table may hold only texts that are accepted.
        EXPECT_DOUBLE_EQ(std::stod(n.text), *n.value) << typed;
    }
    // A refusal fills in value and reason alone, which leaves the text empty.
    EXPECT_EQ(ParseUserNumber("abc").text, "");
}

} // namespace
} // namespace mox::text
