/*
 * Checks foldCase on single code points from the Latin, Greek and Cyrillic scripts: one table of
 * pairs that must fold, and one list of characters that must come back unchanged.
 */
#include "platform/text/CaseFold.h"

#include <gtest/gtest.h>

namespace mox::text {
namespace {

TEST(CaseFold, CapitalsOfTheCodePagesFoldToTheirSmallLetters)
{
    struct Case {
        char32_t capital;
        char32_t small;
    };
    // Not only capitals: the micro sign folds to the Greek mu and the final sigma to the ordinary
    // one.
    const Case cases[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'Ä', U'ä'}, {U'Ö', U'ö'}, {U'Ü', U'ü'}, {U'Ø', U'ø'}, {U'É', U'é'}, {U'À', U'à'},
        {U'Þ', U'þ'}, {U'Ÿ', U'ÿ'}, {U'Š', U'š'}, {U'Ž', U'ž'}, {U'Œ', U'œ'}, {U'Ł', U'ł'}, {U'Ő', U'ő'}, {U'Ą', U'ą'},
        {U'Ğ', U'ğ'}, {U'Ș', U'ș'}, {U'Ơ', U'ơ'}, {U'Ư', U'ư'}, {U'Ж', U'ж'}, {U'Ё', U'ё'}, {U'Ґ', U'ґ'}, {U'Ў', U'ў'},
        {U'Ω', U'ω'}, {U'Ά', U'ά'}, {U'ẞ', U'ß'}, {U'µ', U'μ'}, {U'ς', U'σ'},
    };
    for (const Case& c : cases) {
        // The second check makes folding stable: applying it to its own result changes nothing.
        EXPECT_EQ(foldCase(c.capital), c.small) << std::hex << unsigned(c.capital);
        EXPECT_EQ(foldCase(c.small), c.small) << std::hex << unsigned(c.small);
    }
}

TEST(CaseFold, OtherCharactersStayAsTheyAre)
{
    // U+00D7 (×) and U+00F7 (÷) lie 0x20 apart amid the Latin-1 letters, so a fold that shifted
    // the whole range would turn one into the other.
    for (char32_t c : {U'0', U'_', U'*', U'ß', U'×', U'÷', U'ı', U'İ', U'€', U'°', char32_t(0x10FFFF), char32_t(0)})
        EXPECT_EQ(foldCase(c), c) << std::hex << unsigned(c);
}

} // namespace
} // namespace mox::text
