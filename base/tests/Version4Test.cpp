/*
 * Tests CVersion4, a version of four integer parts, from parsing and formatting to ordering and
 * range checks. A CVersionScan travels with the calls: parsing fills in the number of parts and
 * where they start, while formatting reads the count and the separator from it. A version with a
 * negative part counts as unset, which shows as "-" and lies in no range. Formats looked up by id
 * come through a loader that is shared by the whole class, so the test that installs one takes it
 * out again.
 */
#include "base/Version4.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct ParseCase {
    const char* text;
    // A position inside the number, from which its right end is looked for; -1 starts at the end
    // of the text.
    std::int32_t index;
    bool ok;
    CVersion4 expected;
    // Parts met while reading, including one that is dropped: 5 for "1.2.3.4.5", though four are
    // kept.
    std::int32_t count;
    std::int32_t start;
};

// An empty part counts and reads as 0, so "5." and ".5" both have two parts. Parts that the text
// does not give are 0 as well.
const ParseCase kParseCases[] = {
    {"5.1.0.3", -1, true, {5, 1, 0, 3}, 4, 0},
    {"1.2.3.4.5", -1, true, {2, 3, 4, 5}, 5, 1}, // parts left of the fourth separator dropped
    {"5.", -1, true, {5, 0, 0, 0}, 2, 0},
    {"5.6", -1, true, {5, 6, 0, 0}, 2, 0},
    {"7", -1, true, {7, 0, 0, 0}, 1, 0},
    {".5", -1, true, {0, 5, 0, 0}, 2, 0},
    {"dir-5.1.0.3", -1, true, {5, 1, 0, 3}, 4, 4}, // stops at the dash; no minus sign
    {"   ", -1, true, {0, 0, 0, 0}, 1, 0}, // blank only: one empty part
    {"5.1a", -1, false, {0, 0, 0, 0}, 0, 0}, // ends in a letter
    {"1 2", -1, true, {1, 0, 0, 0}, 1, 0}, // blank inside a number
    {"123.45", -1, true, {123, 45, 0, 0}, 2, 0},
    {"007.010", -1, true, {7, 10, 0, 0}, 2, 0},
    {" 5 . 1\t", -1, true, {5, 1, 0, 0}, 2, 0},
    {"99999999999.1", -1, true, {2147483647, 1, 0, 0}, 2, 0}, // saturates like strtol
    {"Version 5.1.0.3 (beta)", 8, true, {5, 1, 0, 3}, 4, 7}, // end found from the index
    {"Version 5.1.0.3 (beta)", 10, true, {5, 1, 0, 3}, 4, 7},
    {"ab5.1", 0, false, {0, 0, 0, 0}, 0, 0}, // the index stands on a letter
};

// The table fakeLoader reads from; it stands at file scope because the loader is handed over as a
// bare function that gets only the id and the output.
std::map<std::uint32_t, CQString> g_formats;

// An unknown id returns false and leaves out as it was.
bool fakeLoader(std::uint32_t id, CQString& out)
{
    auto it = g_formats.find(id);
    if (it == g_formats.end())
        return false;
    out = it->second;
    return true;
}

} // namespace

TEST(Version4, ParsesRightToLeft)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.index));
        CVersion4 v;
        CVersionScan scan;
        EXPECT_EQ(v.FromString(c.text, scan, c.index), c.ok);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(scan.count, c.count);
        // The start in the table means nothing for a text that does not parse.
        if (c.ok) {
            EXPECT_EQ(scan.start, c.start);
        }
    }
}

TEST(Version4, FromStringWithoutTextOrPastItsEndDoesNotParse)
{
    CVersion4 v(1, 2, 3, 4);
    CVersionScan scan;
    EXPECT_FALSE(v.FromString("", scan, -1));
    // Index 3 is one past the last character of "5.1". Unlike a stop on a letter, this is refused
    // before the version is changed.
    EXPECT_FALSE(v.FromString("5.1", scan, 3));
    EXPECT_EQ(v, CVersion4(1, 2, 3, 4)); // untouched

    // Parse with an index past the end takes the last character.
    scan.current = 100;
    EXPECT_TRUE(v.Parse("6.2", scan));
    EXPECT_EQ(v, CVersion4(6, 2, 0, 0));
    // A long run of digits stays one saturated number.
    EXPECT_TRUE(v.FromString(std::string(100000, '9'), scan, -1));
    // The largest signed 32-bit value; the 100000 nines must neither wrap around nor be split into
    // parts.
    EXPECT_EQ(v.Major(), 2147483647);
}

TEST(Version4, ClassifiesSeparatorFirst)
{
    CVersionScan dash;
    dash.separator = '-';
    // A blank is normally skipped, but as the separator it has to divide parts, which is why the
    // separator is tested before the other classes.
    CVersionScan blank;
    blank.separator = ' ';
    struct {
        char c;
        // Only a reference, so dash and blank have to outlive the table.
        const CVersionScan& scan;
        int cls;
    } cases[] = {
        {'-', dash, CVersion4::kSeparator}, {'.', dash, CVersion4::kOther},      {' ', dash, CVersion4::kBlank},
        {'\t', dash, CVersion4::kBlank},    {'0', dash, CVersion4::kDigit},      {'9', dash, CVersion4::kDigit},
        {'a', dash, CVersion4::kOther},     {' ', blank, CVersion4::kSeparator},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVersion4::ClassifyChar(c.c, c.scan), c.cls) << c.c;

    // Parsing with another separator.
    CVersion4 v;
    // Reading from the right stops at the underscore after three parts, and the fourth becomes 0.
    // dash is used here only after the loop, since parsing writes to the scan.
    EXPECT_TRUE(v.FromString("build_6-0-12", dash, -1));
    EXPECT_EQ(v, CVersion4(6, 0, 12, 0));
}

TEST(Version4, FormatsByCountAndSeparator)
{
    struct {
        CVersion4 v;
        // 1 to 4 limits the parts printed; 0, a negative count or one above 4 prints all four.
        std::int32_t count;
        char separator;
        const char* text;
    } cases[] = {
        {{5, 1, 0, 3}, 0, '.', "5.1.0.3"},  {{5, 1, 0, 3}, 1, '.', "5"},       {{5, 1, 0, 3}, 2, '.', "5.1"},
        {{5, 1, 0, 3}, 3, '.', "5.1.0"},    {{5, 1, 0, 3}, 4, '.', "5.1.0.3"}, {{5, 1, 0, 3}, 9, '.', "5.1.0.3"},
        {{5, 1, 0, 3}, -2, '.', "5.1.0.3"}, {{5, 1, 0, 3}, 2, ',', "5,1"},     {{5, -1, 0, 0}, 2, '.', "-"},
        {CVersion4(), 0, '.', "-"},
    };
    for (const auto& c : cases) {
        CVersionScan scan;
        scan.count = c.count;
        scan.separator = c.separator;
        CQString text;
        // "-" is a success as well. 5.-1.0.0 gives it although its first part is set, because one
        // negative part unsets the whole version.
        EXPECT_TRUE(c.v.Format(text, scan));
        EXPECT_EQ(text, c.text);
    }
    CQString text;
    EXPECT_TRUE(CVersion4(6, 0, 12, 1).ToString(text));
    EXPECT_EQ(text, "6.0.12.1");

    // Format, parse and format again gives the same text.
    CVersion4 back;
    CVersionScan scan;
    ASSERT_TRUE(back.FromString(text, scan, -1));
    EXPECT_EQ(back, CVersion4(6, 0, 12, 1));
}

TEST(Version4, FormatsWithResourceFormatAsIntegersOnly)
{
    const CVersion4 v(5, 1, 0, 3);
    // The old text shows whether a failed call empties its output.
    CQString text = "old";
    // The loader is static, so the test clears it first and does not depend on what ran before.
    CVersion4::SetFormatLoader(nullptr);
    EXPECT_FALSE(v.ToString(text, 61280)); // no loader installed
    EXPECT_EQ(text, "");

    g_formats = {
        {61280, "%d.%02d Build %d"},
        {2, "%d/%d/%d/%d"},
        {3, "100%% %d"},
        {4, "%s"}, // would read a text argument that is not there
        {5, "%d %d %d %d %d"}, // more conversions than parts
        {6, "%99999d"}, // width beyond reason
        {7, "%d.%"}, // cut conversion
        {8, "%ld-%hu-%x"},
    };
    CVersion4::SetFormatLoader(&fakeLoader);
    // Each integer conversion uses up one part, and parts left over are ignored: id 61280 prints
    // 5, 1 and 0 and leaves out the 3. Too few parts make the call fail, as with id 2 when the
    // count is 2, instead of printing a marker.
    struct {
        std::uint32_t id;
        std::int32_t count;
        bool ok;
        const char* text;
    } cases[] = {
        {61280, 0, true, "5.01 Build 0"},
        {2, 0, true, "5/1/0/3"},
        {3, 0, true, "100% 5"},
        {2, 2, false, ""}, // the count limits the parts handed to the format
        {4, 0, false, ""},
        {5, 0, false, ""},
        {6, 0, false, ""},
        {7, 0, false, ""},
        {8, 0, true, "5-1-0"},
        {99, 0, false, ""},
    };
    // text keeps the result of the case before, so a failing case passes only if Format clears it.
    for (const auto& c : cases) {
        CVersionScan scan;
        scan.count = c.count;
        EXPECT_EQ(v.Format(text, scan, c.id), c.ok) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    // An unset version is "-" whatever the format id.
    EXPECT_TRUE(CVersion4().ToString(text, 61280));
    EXPECT_EQ(text, "-");
    // Later tests in the same process would otherwise still get their formats from g_formats.
    CVersion4::SetFormatLoader(nullptr);
}

TEST(Version4, ComparesPartByPart)
{
    struct {
        CVersion4 a;
        CVersion4 b;
        int order; // -1 a < b, 0 equal, 1 a > b
    } cases[] = {
        {{5, 1, 0, 3}, {5, 1, 0, 3}, 0},  {{5, 1, 0, 3}, {5, 1, 0, 4}, -1}, {{5, 2, 0, 0}, {5, 1, 9, 9}, 1},
        {{4, 9, 9, 9}, {5, 0, 0, 0}, -1}, {CVersion4(), {0, 0, 0, 0}, -1},  {{1, -1, 0, 0}, {1, 0, 0, 0}, -1},
        {CVersion4(), CVersion4(), 0},
    };
    for (const auto& c : cases) {
        // One expected order drives all five operators, so they cannot disagree with each other
        // unnoticed.
        EXPECT_EQ(c.a == c.b, c.order == 0);
        EXPECT_EQ(c.a < c.b, c.order < 0);
        EXPECT_EQ(c.a <= c.b, c.order <= 0);
        EXPECT_EQ(c.a > c.b, c.order > 0);
        EXPECT_EQ(c.a >= c.b, c.order >= 0);
    }
}

TEST(Version4, RangeTestBySetBounds)
{
    // As a bound it means no limit on that side; as the tested version it is in no range.
    const CVersion4 unset;
    // Equal bounds need a rule of their own, since an exclusive maximum would leave that range
    // empty. With only a maximum, an unset version would compare below it, so being set has to be
    // checked separately.
    struct {
        CVersion4 min;
        CVersion4 max;
        CVersion4 v;
        bool in;
    } cases[] = {
        // equal bounds: only that version
        {{5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}, true},
        {{5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 1}, false},
        {{5, 0, 0, 0}, {5, 0, 0, 0}, {4, 9, 9, 9}, false},
        // minimum inclusive, maximum exclusive
        {{5, 0, 0, 0}, {6, 0, 0, 0}, {5, 9, 9, 9}, true},
        {{5, 0, 0, 0}, {6, 0, 0, 0}, {5, 0, 0, 0}, true},
        {{5, 0, 0, 0}, {6, 0, 0, 0}, {6, 0, 0, 0}, false},
        {{5, 0, 0, 0}, {6, 0, 0, 0}, {4, 9, 9, 9}, false},
        {{5, 0, 0, 0}, {6, 0, 0, 0}, unset, false},
        // minimum only
        {{5, 0, 0, 0}, unset, {5, 0, 0, 0}, true},
        {{5, 0, 0, 0}, unset, {70, 0, 0, 0}, true},
        {{5, 0, 0, 0}, unset, {4, 9, 9, 9}, false},
        {{5, 0, 0, 0}, unset, unset, false},
        // maximum only (an unset version is not below it)
        {unset, {6, 0, 0, 0}, {5, 9, 0, 0}, true},
        {unset, {6, 0, 0, 0}, {6, 0, 0, 0}, false},
        {unset, {6, 0, 0, 0}, unset, false},
        // no bounds: every set version
        {unset, unset, {0, 0, 0, 0}, true},
        {unset, unset, {1, 2, 3, 4}, true},
        {unset, unset, unset, false},
        {unset, unset, {1, 2, -1, 4}, false},
    };
    for (const auto& c : cases) {
        // These texts serve only the failure message, where a bound that is not set appears as
        // "-".
        CQString a, b, v;
        c.min.ToString(a);
        c.max.ToString(b);
        c.v.ToString(v);
        EXPECT_EQ(c.v.IsInRange(c.min, c.max), c.in) << v << " in [" << a << ", " << b << ")";
    }
}
