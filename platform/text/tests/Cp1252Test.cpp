/*
 * Checks the Windows-1252 conversions in both directions, then the UTF-8 decoder they stand on.
 * Lenient results are compared as whole strings, so the number of replacements counts as well as
 * their place, and the strict form is held to the exact wording of its exception.
 */
#include "platform/text/Cp1252.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

namespace mox::text {
namespace {

TEST(Cp1252, RoundTripOfEveryByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // Goes through every step at once: reading must give well-formed UTF-8, and both writers must
    // lead back to the same bytes.
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(isUtf8(utf8));
    EXPECT_EQ(utf8ToCp1252(utf8, '?'), all);
    EXPECT_EQ(utf8ToCp1252Strict(utf8), all);
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xe2\x82\xac");
    EXPECT_EQ(cp1252ToUtf8("\x81\x9d"), "\xc2\x81\xc2\x9d"); // free bytes: C1 controls
    // Malformed UTF-8: a lone continuation byte, a cut sequence, an overlong slash.
    EXPECT_EQ(utf8ToCp1252("a\x80z", '?'), "a?z");
    // Two replacements: E2 is refused because its sequence is cut, one byte is skipped, and 82 is
    // then refused as a lone continuation byte.
    EXPECT_EQ(utf8ToCp1252("a\xe2\x82", '?'), "a??");
    EXPECT_EQ(utf8ToCp1252("\xc0\xaf", '?'), "??");
    // Characters without a byte: one replacement each, whatever their length.
    EXPECT_EQ(utf8ToCp1252("\xe2\x86\x92|\xf0\x9f\x94\xa7", '_'), "_|_");
}

TEST(Cp1252, StrictFormNamesTheFirstCharacterWithoutAByte)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions count characters, so the third case expects 2 although the sign starts at byte 3.
    // In the malformed cases the number after U+ is the refused byte itself.
    const Case cases[] = {
        {"Bohrung \xE2\x86\x92 links", "Zeichen ist in Windows-1252 nicht darstellbar (U+2192 an Stelle 8)"},
        {"\xCE\xB1\xCE\xB2", "Zeichen ist in Windows-1252 nicht darstellbar (U+03B1 an Stelle 0)"},
        {"\xC3\xA4 \xF0\x9F\x94\xA7", "Zeichen ist in Windows-1252 nicht darstellbar (U+1F527 an Stelle 2)"},
        {"bad \xFF utf8", "Text ist kein gültiges UTF-8 (U+00FF an Stelle 4)"},
        {"cut \xE2\x82", "Text ist kein gültiges UTF-8 (U+00E2 an Stelle 4)"},
        {"\xED\xA0\x80", "Text ist kein gültiges UTF-8 (U+00ED an Stelle 0)"}, // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            utf8ToCp1252Strict(c.text);
            // Reached only when nothing was thrown; without it a conversion that wrongly succeeds
            // would pass.
            ADD_FAILURE() << "converted";
        } catch (const EncodingError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Utf8, DecodesOnlyWellFormedCharacters)
{
    EXPECT_TRUE(isUtf8(""));
    // The last four bytes are U+10FFFF, the highest code point allowed.
    EXPECT_TRUE(isUtf8("M\xC3\xA4r\xE2\x82\xAC \xF4\x8F\xBF\xBF"));
    // In order: a lone continuation byte, a cut sequence, an overlong form, 0x110000 just past the
    // end, the surrogate U+DFFF, and a lead byte that no length matches.
    for (const char* bad :
         {"\x80", "\xC3", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xED\xBF\xBF", "\xF8\x88\x80\x80\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isUtf8(bad));
    }
}

} // namespace
} // namespace mox::text
