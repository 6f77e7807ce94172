/*
 * Checks how vCNlsText puts parameters into a text. A table of cases sets text, style and
 * parameters on a handle, calls substitute and compares the result, the raw text and the style the
 * handle ends up with. Style 1 replaces "#1#", style 2 replaces "%1", and style 3 replaces a run
 * from "%" up to the next blank or the end; style 0 lets the handle detect one. Further tests
 * cover what a handle keeps between calls, and the last one runs through all short texts to bound
 * the length of the result.
 */
#include "base/NlsText.h"

#include <gtest/gtest.h>

#include <array>

using Quorin::vCNlsText;

namespace {

struct SubstitutionCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* text;
    std::int32_t style; // 0 = detect
    // Entries left out of the braces are null pointers, which p() turns into empty strings.
    std::array<const char*, 10> parameters;
    const char* expected;
    std::int32_t styleAfter; // style the handle detected (or was given)
};

// Detection prefers "#1#" to "%1" and "%1" to a bare "%". In style 3 the run takes punctuation
// with it: "%d." is replaced whole, so the full stop is gone. Each parameter searches the text
// again from the start: "%s %s" with "5%" first becomes "5% %s", then "x" lands on the inserted
// percent sign and gives "5x %s".
const SubstitutionCase kCases[] = {
    {"HashFirstParameter", "Datei #1# fehlt", 0, {"a.dxf"}, "Datei a.dxf fehlt", 1},
    {"HashOnlyFirstOccurrence", "#1# und #1#", 0, {"x"}, "x und #1#", 1},
    {"PercentOneAndTen", "%1 von %10", 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "zehn"}, "1 von zehn", 2},
    {"PercentOneFollowedByDigitSkips", "%10 und %1", 0, {"x"}, "%10 und x", 2},
    {"HashWinsOverPercent", "#1# %1", 0, {"p"}, "p %1", 1},
    {"PercentRunAtEnd", "100%", 0, {"x"}, "100x", 3},
    {"PercentRunUpToBlankOrEnd", "Wert %d.", 0, {"7"}, "Wert 7", 3},
    {"PercentRunsReachToTheNextBlank", "[%s] und [%s]", 0, {"a", "b"}, "[a und [b", 3},
    {"ParameterWithPercentIsNextRun", "%s %s", 0, {"5%", "x"}, "5x %s", 3},
    {"EmptyMiddleParameterKept", "#1#-#2#-#3#", 0, {"a", "", "c"}, "a--c", 1},
    {"EmptyTrailingParameterDropped", "#1#-#2#-#3#", 0, {"a", "b", ""}, "a-b-#3#", 1},
    {"EmptyTextJoinsParameters", "", 0, {"x", "y"}, "x y", 0},
    {"NoParametersLeavesPlaceholders", "Datei #1# %1 %d", 0, {}, "Datei #1# %1 %d", 0},
    {"NoMarkerNoSubstitution", "Hallo", 0, {"x"}, "Hallo", 0},
    {"FixedStyleTwoIgnoresHash", "#1# %1", 2, {"p"}, "#1# p", 2},
    {"TenHashParameters",
     "#1# #2# #3# #4# #5# #6# #7# #8# #9# #10#",
     0,
     {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
     "a b c d e f g h i j",
     1},
    {"MorePlaceholdersThanParameters", "%1 %2 %3", 0, {"a"}, "a %2 %3", 2},
    {"MoreParametersThanPlaceholders", "#1#", 0, {"a", "b", "c"}, "a", 1},
    {"LonePercentAtEndWithManyParameters", "%", 0, {"a", "b", "c"}, "a", 3},
};

// The framework finds this by argument type and prints the case name in a failure instead of the
// raw bytes.
void PrintTo(const SubstitutionCase& c, std::ostream* os) { *os << c.name; }

class Substitution : public ::testing::TestWithParam<SubstitutionCase> {};

CQString p(const SubstitutionCase& c, int i) { return c.parameters[i] ? c.parameters[i] : ""; }

} // namespace

TEST_P(Substitution, FormatsTextAsTheStyleSays)
{
    const SubstitutionCase& c = GetParam();
    vCNlsText text;
    text.setText(c.text);
    text.setStyle(c.style);
    text.setParameters(p(c, 0), p(c, 1), p(c, 2), p(c, 3), p(c, 4), p(c, 5), p(c, 6), p(c, 7), p(c, 8), p(c, 9));
    text.substitute();
    EXPECT_EQ(text.getText(), c.expected);
    // Substitution works on a copy; the raw text keeps its placeholders.
    EXPECT_EQ(text.getRawText(), c.text);
    EXPECT_EQ(text.getStyle(), c.styleAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, Substitution, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NlsText, KeepsOnlyUpToLastNonEmptyParameter)
{
    vCNlsText text;
    text.setParameters("a", "", "c", "", "", "", "", "", "", "");
    // The list ends at the last parameter that is not empty, "c", so the empty one before it
    // counts and the seven behind it do not.
    ASSERT_EQ(text.getParameterCount(), 3u);
    EXPECT_EQ(text.getParameter(1), "");
    EXPECT_EQ(text.getParameter(2), "c");
    EXPECT_EQ(text.getParameter(7), ""); // beyond the list: empty, not a read past it
    // A new call replaces the list and does not add to it.
    text.setParameters("", "", "", "", "", "", "", "", "", "");
    EXPECT_EQ(text.getParameterCount(), 0u);
}

TEST(NlsText, FormatTextRestoresTheFixedStyle)
{
    vCNlsText text;
    CQString out;
    // The style given here holds for this one call: 2 leaves "#1#" alone, and afterwards both
    // styles are back at 0.
    text.formatText(out, "#1# %1", 2, "p", "", "", "", "", "", "", "", "", "");
    EXPECT_EQ(out, "#1# p");
    EXPECT_EQ(text.getStyle(), 0);
    EXPECT_EQ(text.getFixedStyle(), 0);

    text.setStyle(3);
    // Passing 0 does not clear a style set earlier; 3 is in force again after the call.
    text.formatText(out, "%1", 0, "q", "", "", "", "", "", "", "", "", "");
    EXPECT_EQ(out, "q");
    EXPECT_EQ(text.getStyle(), 3);
    EXPECT_EQ(text.getFixedStyle(), 3);
}

TEST(NlsText, DetectedStyleStaysUntilANewLibrary)
{
    vCNlsText text;
    CQString out;
    text.setText("#1#");
    text.setParameters("a", "", "", "", "", "", "", "", "", "");
    text.substitute();
    ASSERT_EQ(text.getStyle(), 1);
    // The handle keeps style 1: "%1" is not a placeholder of that style.
    text.setText("%1");
    // The parameter "a" is still set, so a fresh handle would detect style 2 and give "a" here.
    text.substitute();
    EXPECT_EQ(text.getText(), "%1");
    text.setResource(nullptr);
    EXPECT_EQ(text.getStyle(), 0);
}

// Every short text over the placeholder characters, with up to three
// parameters: substitution stays inside the text and only ever puts the
// parameters in (run under the address sanitizer, this is the bounds check).
TEST(NlsText, SubstitutionOfEveryShortTextStaysInBounds)
{
    // Enough to form both kinds of numbered placeholder, the "10" that must not be taken for "1",
    // the blank that ends a run, and plain text.
    const char alphabet[] = {'%', '#', '1', '0', ' ', 'a'};
    // Two of the parameters look like placeholders themselves, so inserted text is searched as
    // well.
    const CQString params[] = {"%", "#1#", "xy"};
    std::string text;
    for (int length = 0; length <= 5; ++length) {
        // Ends as 6 to the power of length. Over all lengths that makes 9331 texts, each formatted
        // with 0 to 3 parameters.
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= 6;
        for (int n = 0; n < combinations; ++n) {
            text.clear();
            // Reads n as a number in base 6, lowest digit first: length 2 and n = 8 give the
            // digits 2 and 1, so the text "1#".
            for (int i = 0, v = n; i < length; ++i, v /= 6)
                text += alphabet[v % 6];
            for (std::size_t count = 0; count <= 3; ++count) {
                // A new handle each time, because a detected style would stay and decide the next
                // text.
                vCNlsText handle;
                CQString out;
                handle.formatText(out, text, 0, count > 0 ? params[0] : "", count > 1 ? params[1] : "",
                                  count > 2 ? params[2] : "", "", "", "", "", "", "", "");
                // An empty text joins the parameters with blanks, which needs room of its own:
                // three parameters give "% #1# xy", 8 characters against a limit of 0 + 3 + 6 = 9.
                std::size_t limit = text.size() + (text.empty() ? count : 0);
                for (std::size_t i = 0; i < count; ++i)
                    limit += params[i].size();
                ASSERT_LE(out.size(), limit) << text;
                if (count == 0) {
                    ASSERT_EQ(out, text);
                }
            }
        }
    }
}
