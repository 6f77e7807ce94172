/*
 * Checks the UTF-16 conversions both ways, with well-formed text, with malformed input in the
 * lenient and strict forms, and with units read from raw bytes.
 */
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mox::text {
namespace {

TEST(Utf16, RoundTripsEveryPlane)
{
    // One character each of one, two, three and four bytes; the last needs a surrogate pair in
    // UTF-16.
    const std::string utf8 = "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x94\xA7";
    const std::u16string utf16 = u"A\u00E4\u20AC\U0001F527";
    EXPECT_EQ(utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(utf16ToUtf8Strict(utf16), utf8);
}

TEST(Utf16, MalformedTextBecomesReplacementCharacters)
{
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(utf8ToUtf16("a\xFF"
                          "b\xE2\x82"),
              u"a\uFFFDb\uFFFD\uFFFD");
    // The high surrogate is followed by a letter and the low one follows a letter, so neither
    // finds a partner.
    EXPECT_EQ(utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}), "a\xEF\xBF\xBD"
                                                                                           "b\xEF\xBF\xBD");
}

TEST(Utf16, StrictFormNamesTheUnpairedSurrogate)
{
    try {
        utf16ToUtf8Strict(std::u16string{u'a', u'b', char16_t(0xDC01)});
        ADD_FAILURE() << "converted";
    } catch (const EncodingError& e) {
        EXPECT_STREQ(e.what(), "UTF-16-Text mit ungepaartem Ersatzzeichen (U+DC01 an Stelle 2)");
    }
}

TEST(Utf16, LittleEndianUnits)
{
    // Nine bytes: four units, of which D83D and DD27 form a pair, and an odd 7F that is dropped.
    const std::vector<std::uint8_t> bytes{'A', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x27, 0xDD, 0x7F};
    EXPECT_EQ(utf16FromLittleEndian(bytes), u"A\u20AC\U0001F527");
}

} // namespace
} // namespace mox::text
