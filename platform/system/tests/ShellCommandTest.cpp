/*
 * Checks how a command line is cut into arguments, how a file name is fitted into them, and how a
 * failed program start is reported.
 */
#include "platform/system/ShellCommand.h"

#include <gtest/gtest.h>

namespace mox::sys {
namespace {

TEST(ShellCommand, SplitsByTheDoubleQuoteRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // In the fifth case the line reads prog "a\\" b: the two backslashes give one and the quote
    // after them still closes, so b is an argument of its own.
    const Case cases[] = {
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"\"/opt/cam program/run\" \"%1\"", {"/opt/cam program/run", "%1"}},
        {"prog \"a \"\"b\"\" c\"", {"prog", "a \"b\" c"}}, // doubled quote inside quotes
        {"prog a\\\"b", {"prog", "a\"b"}}, // escaped quote
        {"prog \"a\\\\\" b", {"prog", "a\\", "b"}}, // 2n backslashes before a quote
        {"prog a\\b\\\\c", {"prog", "a\\b\\\\c"}}, // other backslashes stay
        {"prog \"\"", {"prog", ""}}, // an empty argument
        {"  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(ShellCommand, TheFileStaysOneArgument)
{
    // Spaces, quotes, $ and ; would break this name apart if it were put in before splitting or
    // passed through a shell.
    const std::string file = "/m p r/a \"b\" 'c' $HOME;rm.mpr";
    EXPECT_EQ(verbArguments("\"/bin/cam\" -o \"%1\"", file), (std::vector<std::string>{"/bin/cam", "-o", file}));
    EXPECT_EQ(verbArguments("/bin/cam --file=%1", file), (std::vector<std::string>{"/bin/cam", "--file=" + file}));
    // Without a %1 the file is appended as the last argument.
    EXPECT_EQ(verbArguments("/bin/cam", file), (std::vector<std::string>{"/bin/cam", file}));
}

TEST(ShellCommand, AProgramThatIsMissingIsReported)
{
    std::string error;
    EXPECT_FALSE(startDetached({"/nonexistent/program"}, &error));
    EXPECT_FALSE(error.empty());
    // The error still holds the previous call's text, so only the result is checked here.
    EXPECT_FALSE(startDetached({}, &error));
    EXPECT_TRUE(startDetached({"/bin/true"}, &error)) << error;
}

} // namespace
} // namespace mox::sys
