/*
 * Runs CSafeFormat over format strings with typed arguments and compares the text with what printf
 * would give, or with a marker where an argument is missing, of the wrong kind or refused. format
 * hands back an optional that is empty for a malformed format, while formatTo writes into a
 * caller's buffer and reports the same failure as false. Further tests pin the cap on widths and
 * precisions and the cut at the end of a fixed buffer.
 */
#include "base/SafeFormat.h"

#include <gtest/gtest.h>

#include <vector>

using Arg = CSafeFormat::Arg;

struct FormatCase {
    const char* fmt;
    std::vector<Arg> args;
    const char* expected; // null: malformed
};

TEST(SafeFormat, FormatsLikePrintfAndNeverReadsMissingArguments)
{
    int x = 0;
    // %hd keeps the low 16 bits: 70000 - 65536 = 4464. A star takes its width from the arguments
    // before the value, so {4, 7} prints 7 in four columns.
    const FormatCase cases[] = {
        {"%04d-%02d", {7, 3}, "0007-03"},
        {"100%% sure", {}, "100% sure"},
        {"a\\%d", {5}, "a\\%d"}, // a percent after a backslash stays
        {"%ld/0x%04x", {-1, -1}, "-1/0xffffffff"}, // long is 32 bits wide
        {"%lu", {42}, "42"},
        {"%hd", {70000}, "4464"},
        {"%Ld", {5000000000LL}, "5000000000"},
        {"%5.2f|%-4s|%3s", {3.14159, "ab", "abcd"}, " 3.14|ab  |abcd"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%e", {1}, "1.000000e+00"}, // an integer for a floating conversion
        {"% d", {5}, " 5"}, // a blank flag right after the percent
        {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
        {"%d and %s", {1}, "1 and <missing>"},
        {"%s", {}, "<missing>"},
        {"%*d", {}, "<missing>"},
        {"%d", {"text"}, "<wrong argument>"},
        {"%s", {12}, "<wrong argument>"},
        {"%n%d", {&x, 9}, "<refused %n>9"},
        {"%1$d", {1}, "%1$d"}, // positional arguments are not followed
        {"%5 d", {1}, nullptr},
        {"abc%", {}, nullptr},
        {"%l", {1}, nullptr},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.fmt);
        std::optional<CQString> r = CSafeFormat::format(c.fmt, c.args);
        if (c.expected == nullptr) {
            EXPECT_FALSE(r.has_value());
        } else {
            // Stops the test here on an empty optional, since the next line dereferences it.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, c.expected);
        }
    }
    EXPECT_EQ(x, 0); // %n wrote nothing
}

TEST(SafeFormat, CapsHugeWidthsAndPrecisions)
{
    auto r = CSafeFormat::format("%999999999d|%.999999f", {1, 1.0});
    ASSERT_TRUE(r.has_value());
    // Both fields are capped: maxWidth columns for the first, 1 for the bar, 2 for "1." and
    // maxWidth decimals.
    EXPECT_EQ(r->size(), std::size_t(CSafeFormat::maxWidth) + 1 + 2 + CSafeFormat::maxWidth);
    // A negative star width aligns left, so the x comes first and the padding after it.
    auto s = CSafeFormat::format("%*s", {-300, "x"});
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->size(), std::size_t(CSafeFormat::maxWidth));
    EXPECT_EQ(s->front(), 'x');
}

TEST(SafeFormat, FixedBufferIsCutAndTerminated)
{
    char buffer[8];
    // With no zero byte in the buffer beforehand, the terminator found below must come from
    // formatTo.
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    EXPECT_TRUE(CSafeFormat::formatTo(buffer, sizeof buffer, "%s-%d", {"abcdef", 12345}));
    // The full text has 12 characters; 7 fit beside the terminator, and the cut still counts as
    // success.
    EXPECT_STREQ(buffer, "abcdef-");
    // A malformed format must also empty the buffer, or the text of the call before would remain.
    EXPECT_FALSE(CSafeFormat::formatTo(buffer, sizeof buffer, "ok %", {}));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(CSafeFormat::formatTo(buffer, 0, "%d", {1})); // nothing written at all
}
