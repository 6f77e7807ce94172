/*
 * Pins down how the command-line parser turns one text into switches, arguments and error reports.
 * A table runs single texts through a parser subclass that records what reaches onError, and
 * compares the result, the switch values, the arguments and the reports. The separate tests cover
 * what depends on more than one text or on a minimum count: values that build up over several
 * parses, the first word taken as a name, and what a failed parse leaves behind.
 */
#include "base/QCommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One report as the parser made it. The defaulted comparison lets whole lists be compared, so a
// test also fixes the number and the order of the reports.
struct Error {
    std::int32_t code;
    CQString first, second, third;
    bool operator==(const Error&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Error& e)
{
    return os << e.code << "(" << e.first << "," << e.second << "," << e.third << ")";
}

// Records the errors, as the trace option reader answers them: with the code.
class RecordingCommandLine : public CQCommandLine {
public:
    // With the code as the answer, parse still succeeds after reports 4 and 5, but fails after 0,
    // 1, 2 and 3.
    std::int32_t onError(std::int32_t code, const CQString& a, const CQString& b, const CQString& c) override
    {
        errors.push_back({code, a, b, c});
        return code;
    }
    std::vector<Error> errors;
};

struct ParseCase {
    const char* name;
    const char* text;
    // 0 allows no argument at all; with -1 the cases take as many as the text holds.
    std::int32_t maxArgs;
    bool ok;
    // An empty expected value does not prove that the switch was given: the rows that fail list
    // "a" with "" because a failed parse drops the switches it had already read.
    std::vector<std::pair<const char*, const char*>> values; // switch (any case), value
    std::vector<CQString> arguments;
    std::vector<Error> errors;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CommandLineParse : public testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(CommandLineParse, FilesSwitchesArgumentsAndErrors)
{
    const ParseCase& c = GetParam();
    RecordingCommandLine parser;
    // The 0 is the smallest number of arguments and the false keeps the first word from being
    // taken as a name, so neither can influence a row.
    EXPECT_EQ(parser.parse(c.text, 0, c.maxArgs, false), c.ok);
    for (const auto& [name, value] : c.values)
        EXPECT_EQ(parser.getValue(name), value) << name;
    EXPECT_EQ(parser.getArguments(), c.arguments);
    EXPECT_EQ(parser.errors, c.errors);
}

// Quotes behave differently in switches and arguments. An unclosed quote in a switch value gives
// report 5 and an empty value, while as an argument it gives no report: a quote followed by more
// text keeps the rest as it stands, and one at the very end becomes an empty argument. A slash
// without a name gives report 4 and then counts as an argument, so with room for none it also
// gives report 2, whose texts are the number found, 1, and the number allowed, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    testing::Values(ParseCase{"QuotedValueKeepsBlank",
                              "/level=5 /file=\"a b.txt\"",
                              0,
                              true,
                              {{"level", "5"}, {"FILE", "a b.txt"}},
                              {},
                              {}},
                    ParseCase{"HyphenAndAnyCase", "-Level=5", 0, true, {{"level", "5"}, {"LEVEL", "5"}}, {}, {}},
                    ParseCase{"UpperCaseName", "/LEVEL=5", 0, true, {{"level", "5"}}, {}, {}},
                    ParseCase{
                        "LaterEqualsBelongToValue", "/x=a=b /y=a\"b", 0, true, {{"x", "a=b"}, {"y", "a\"b"}}, {}, {}},
                    ParseCase{"UnclosedQuote", "/x=\"abc", 0, true, {{"x", ""}}, {}, {{5, "/x=\"abc", "", ""}}},
                    ParseCase{"EmptyQuotedValue", "/x=\"\"", 0, true, {{"x", ""}}, {}, {}},
                    ParseCase{"LoneQuoteValue", "/x=\"", 0, true, {{"x", ""}}, {}, {{5, "/x=\"", "", ""}}},
                    ParseCase{"TooManyArguments", "/a=1 word", 0, false, {{"a", ""}}, {}, {{2, "1", "0", ""}}},
                    ParseCase{"QuotedArguments", "\"a b\" c", -1, true, {}, {"a b", "c"}, {}},
                    ParseCase{"LoneQuoteArgument", "\" x", -1, true, {}, {"\" x"}, {}},
                    ParseCase{"QuoteAloneIsEmptyArgument", "a \"", -1, true, {}, {"a", ""}, {}},
                    ParseCase{"QuestionMark", "/?", 0, false, {}, {}, {{0, "", "", ""}}},
                    ParseCase{"HyphenQuestionMark", "-? /a=1", 0, false, {{"a", ""}}, {}, {{0, "", "", ""}}},
                    ParseCase{"SlashAloneWithoutRoom", "/", 0, false, {}, {}, {{4, "/", "", ""}, {2, "1", "0", ""}}},
                    ParseCase{"SlashAloneAsArgument", "/", -1, true, {}, {"/"}, {{4, "/", "", ""}}},
                    ParseCase{"NamelessValue", "-=x", -1, true, {}, {"-=x"}, {{4, "-=x", "", ""}}},
                    ParseCase{"SwitchAfterArgument", "word /a=1", -1, false, {{"a", ""}}, {}, {{3, "/a=1", "", ""}}},
                    ParseCase{"EmptyText", "", 0, true, {}, {}, {}},
                    ParseCase{"WhiteSpaceOnly", " \t\r\n\v\f", 0, true, {}, {}, {}},
                    ParseCase{"HighBytesAreNoWhiteSpace", "/a=\xA0x\xFFy", 0, true, {{"a", "\xA0x\xFFy"}}, {}, {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CommandLine, SwitchWithoutValueIsSet)
{
    RecordingCommandLine parser;
    EXPECT_TRUE(parser.parse("/x /y=2 /y=3", 0, 0, false));
    // Only isSet tells a switch without a value from one that was not given, since the value is
    // empty here.
    EXPECT_TRUE(parser.isSet("x"));
    EXPECT_EQ(parser.getValue("x"), "");
    EXPECT_EQ(parser.getValue("Y"), "3"); // given twice: the later value
    EXPECT_FALSE(parser.isSet("z"));
}

TEST(CommandLine, TooFewArgumentsFailsAfterAllWords)
{
    RecordingCommandLine parser;
    // Two arguments are required and one is found, which the report carries as "1" and "2". The
    // switch and the argument were read correctly, yet both are dropped with the failed parse.
    EXPECT_FALSE(parser.parse("/a=1 one", 2, -1, false));
    EXPECT_EQ(parser.errors, (std::vector<Error>{{1, "1", "2", ""}}));
    EXPECT_FALSE(parser.isSet("a"));
    EXPECT_TRUE(parser.getArguments().empty());
}

TEST(CommandLine, FirstWordAsNameAndParsesAccumulate)
{
    RecordingCommandLine parser;
    EXPECT_FALSE(parser.parse("   ", 0, -1, true)); // no word: fails without a report
    EXPECT_TRUE(parser.errors.empty());
    EXPECT_TRUE(parser.parse("prog /a=1 x", 0, -1, true));
    EXPECT_EQ(parser.getName(), "prog");
    // A second parse on the same object adds to the first; only reset below empties the name and
    // the switches.
    EXPECT_TRUE(parser.parse("/b=2 y", 0, -1, false));
    EXPECT_EQ(parser.getValue("a"), "1");
    EXPECT_EQ(parser.getValue("b"), "2");
    EXPECT_EQ(parser.getArguments(), (std::vector<CQString>{"x", "y"}));
    parser.reset();
    EXPECT_EQ(parser.getName(), "");
    EXPECT_FALSE(parser.isSet("a"));
}

TEST(CommandLine, AFailedQuestionMarkDoesNotFailLaterParses)
{
    RecordingCommandLine parser;
    EXPECT_FALSE(parser.parse("/?", 0, 0, false));
    // The failure belongs to one call. If it stayed in the object, this correct text would fail
    // too.
    EXPECT_TRUE(parser.parse("/a=1", 0, 0, false));
    EXPECT_EQ(parser.getValue("a"), "1");
}
