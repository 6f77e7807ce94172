// What the in-place editor hands its host for an edited text: an integer
// field gives an integer only where its text is a whole number, and the
// decimal signs it swallowed come back where they were typed.

#include "controls/tree/InplaceValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mox::tree {
namespace {

TEST(InplaceValue, AnIntegerFieldGivesAnIntegerOnlyForAWholeNumber)
{
    const struct {
        std::string text;
        com::Variant value;
        const char* why;
    } cases[] = {
        {"12", com::Variant(std::int32_t(12)), "digits"},
        {" -7 ", com::Variant(std::int32_t(-7)), "blanks and a sign"},
        {"-2147483648", com::Variant(std::int32_t(-2147483647 - 1)), "the lowest"},
        {"", com::Variant(std::string()), "left empty: no 0 the user did not type"},
        {"-", com::Variant(std::string("-")), "a sign alone"},
        {"4294967308", com::Variant(std::string("4294967308")), "beyond 32 bits: not cut"},
        {"12-3", com::Variant(std::string("12-3")), "more than leading digits"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueFromEditText(com::VT_I4, c.text), c.value) << c.why;
    EXPECT_EQ(valueFromEditText(com::VT_R8, "2.500"), com::Variant(std::string("2.5")));
    EXPECT_EQ(valueFromEditText(com::VT_BSTR, ""), com::Variant(std::string()));
}

// The text as it changes while the user types, each step with the decimal
// sign swallowed at the caret (0: none) before the step's text was reached.
TEST(InplaceValue, SwallowedDecimalSignsComeBackWhereTheyWereTyped)
{
    struct Step {
        std::size_t caret; // where a sign was swallowed before the text changed
        char sign; // 0: none
        std::string text;
    };
    const struct {
        std::vector<Step> steps;
        const char* typed;
        const char* why;
    } cases[] = {
        {{{0, 0, "1"}, {1, ',', "12"}, {2, ',', "123"}}, "1,2,3", "typed from left to right"},
        {{{0, '.', "5"}}, ".5", "a sign first"},
        {{{0, 0, "12"}, {2, ',', "12"}, {0, 0, "912"}}, "912,", "typed in front of the sign"},
        {{{0, 0, "12"}, {1, ',', "12"}, {0, 0, "1"}}, "1", "a deletion is a correction: the sign goes"},
        {{{0, 0, "1"}, {1, ',', "1"}, {0, 0, "7"}}, "7", "a new text replaces all"},
        {{{0, 0, "12"}}, "12", "nothing swallowed"},
    };
    for (const auto& c : cases) {
        SwallowedSigns signs;
        std::string text;
        for (const Step& s : c.steps) {
            if (s.sign)
                signs.add(s.caret, s.sign);
            signs.follow(text, s.text);
            text = s.text;
        }
        EXPECT_EQ(signs.typed(text), c.typed) << c.why;
        // The host is handed the text as typed only when a sign went.
        const com::Variant value = valueFromEditText(com::VT_I4, text, signs);
        if (signs.empty())
            EXPECT_EQ(value.vt(), com::VT_I4) << c.why;
        else
            EXPECT_EQ(value, com::Variant(std::string(c.typed))) << c.why;
    }
}

} // namespace
} // namespace mox::tree
