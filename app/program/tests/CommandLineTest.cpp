/*
 * Pins down how an argument list becomes the settings of CMox5CommandLineInfo. parse() starts from
 * a fresh object for each list, so no case sees the settings of another. A table covers drawing,
 * profile, conversion and flags, one row stating the arguments and the whole outcome, including
 * what must stay unset. The later tests cover options asked for by index, the rows of the option
 * list and the record of arguments passed over. The text loader belongs to the class and not to an
 * object, so the test that sets it also clears it.
 */
#include "app/program/Mox5CommandLineInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using mox::app::CMox5CommandLineInfo;
using Args = std::vector<std::string>;

namespace {

CMox5CommandLineInfo parse(const Args& args)
{
    CMox5CommandLineInfo info;
    info.Parse(args);
    return info;
}

// The arguments of one parse and what must come of them. profile is optional because an empty
// value differs from none: "-Profile=" gives "", no such option gives nullopt. convertMode is -1
// where the option is absent, so a row cannot describe "-Convert=-1" as a mode that was set.
struct Case {
    const char* why;
    Args args;
    std::string drawing;
    std::optional<std::string> profile;
    int convertMode;
    bool help;
    bool noNls;
};

const Case kCases[] = {
    {"no arguments", {}, "", std::nullopt, -1, false, false},
    {"drawing first, then profile", {"part.dxf", "-Profile=p.ini"}, "part.dxf", "p.ini", -1, false, false},
    {"drawing last", {"/Profile=p.ini", "part.dxf"}, "part.dxf", "p.ini", -1, false, false},
    {"lower case without dash", {"profile=low.ini"}, "", "low.ini", -1, false, false},
    {"upper case with dash", {"-PROFILE=up.ini"}, "", "up.ini", -1, false, false},
    {"second profile wins", {"-Profile=a.ini", "/profile=b.ini"}, "", "b.ini", -1, false, false},
    {"option word is a prefix", {"-Profile=", "x"}, "x", "", -1, false, false},
    {"NoNLSx is no word: names the drawing", {"NoNLSx"}, "NoNLSx", std::nullopt, -1, false, false},
    {"-NoNLSx is a flag: neither drawing nor word", {"-NoNLSx"}, "", std::nullopt, -1, false, false},
    {"NoNLS in any case", {"/nonls"}, "", std::nullopt, -1, false, true},
    {"-hello sets only help", {"-hello"}, "", std::nullopt, -1, true, false},
    {"/? and -H set help", {"/?", "-H"}, "", std::nullopt, -1, true, false},
    {"h without flag is a drawing", {"h"}, "h", std::nullopt, -1, false, false},
    {"two drawings: the first wins", {"a.dxf", "b.dxf"}, "a.dxf", std::nullopt, -1, false, false},
    {"Convert=1", {"-Convert=1"}, "", std::nullopt, 1, false, false},
    {"Convert= empty is 0", {"-Convert="}, "", std::nullopt, 0, false, false},
    {"Convert= non-number is 0", {"-Convert=ja"}, "", std::nullopt, 0, false, false},
    {"Convert= blanks, sign, trailing text", {"-Convert=  +2x"}, "", std::nullopt, 2, false, false},
    {"Convert= negative", {"-Convert=-3"}, "", std::nullopt, -3, false, false},
    // Absolute Linux paths start with the option character.
    {"absolute path is the drawing",
     {"/home/anna/Teil 1.dxf", "/Profile=/home/anna/p.ini"},
     "/home/anna/Teil 1.dxf",
     "/home/anna/p.ini",
     -1,
     false,
     false},
    {"path beside a flag that looks like it",
     {"/h", "/hallo/teil.dxf"},
     "/hallo/teil.dxf",
     std::nullopt,
     -1,
     true,
     false},
    {"a path with umlauts and quotes",
     {"/tmp/Gehäuse \"A\".dxf"},
     "/tmp/Gehäuse \"A\".dxf",
     std::nullopt,
     -1,
     false,
     false},
    {"a single slash word stays a flag", {"/hilfe"}, "", std::nullopt, -1, true, false},
    {"a dash path is a flag, not a drawing", {"-x/y.dxf"}, "", std::nullopt, -1, false, false},
    // "--" ends the options: what follows is the drawing, whatever it looks like.
    {"a drawing named like an option behind --",
     {"/Profile=p.ini", "--", "-Logfile=Werkstueck.dxf"},
     "-Logfile=Werkstueck.dxf",
     "p.ini",
     -1,
     false,
     false},
    {"no option behind --",
     {"--", "Profile=x.ini", "-Convert=1", "/h"},
     "Profile=x.ini",
     std::nullopt,
     -1,
     false,
     false},
    {"a second -- is the drawing", {"--", "--"}, "--", std::nullopt, -1, false, false},
    {"-- without a drawing", {"-Convert=1", "--"}, "", std::nullopt, 1, false, false},
};

} // namespace

TEST(CommandLine, CaseTable)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto info = parse(c.args);
        EXPECT_EQ(info.FileName(), c.drawing);
        // The value and its index must agree. A missing drawing shows as an empty name, whereas
        // the profile below counts as set even with an empty value, so it is judged by has_value()
        // and not by empty().
        EXPECT_EQ(info.IsSet(CMox5CommandLineInfo::NoDrawing), c.drawing.empty());
        EXPECT_EQ(info.ProfileValue(), c.profile);
        EXPECT_EQ(info.IsSet(CMox5CommandLineInfo::Profile), c.profile.has_value());
        EXPECT_EQ(info.GetConvertMode(), c.convertMode);
        // Absence is -1 and not 0: "-Convert=" and "-Convert=ja" both give mode 0 and still count
        // as set.
        EXPECT_EQ(info.IsSet(CMox5CommandLineInfo::Convert), c.convertMode != -1);
        EXPECT_EQ(info.IsSet(CMox5CommandLineInfo::Help), c.help);
        EXPECT_EQ(info.IsSet(CMox5CommandLineInfo::NoNLS), c.noNls);
        EXPECT_FALSE(info.IsFinished());
    }
}

TEST(CommandLine, WordsAndValueOptionsSetTheirIndices)
{
    const auto info = parse({"-context=Werk", "/LOGFILE=/tmp/l.log", "-Logitems=0001", "diravodar", "-vcv"});
    EXPECT_EQ(info.ContextValue(), "Werk");
    EXPECT_EQ(info.LogfileValue(), "/tmp/l.log");
    EXPECT_EQ(info.LogitemsValue(), "0001");
    // Five arguments set five indices: three options with values and two plain words, one written
    // without a dash and one with it.
    for (int i : {2, 3, 4, 8, 9})
        EXPECT_TRUE(info.IsSet(i)) << i;
    // -1 is no option's index; asking for it must answer false, just as for an option that was not
    // given.
    for (int i : {1, 5, 6, 7, 10, -1})
        EXPECT_FALSE(info.IsSet(i)) << i;
    // The raw line joins the arguments with single blanks and keeps their case and leading
    // characters, although the matching ignores both.
    EXPECT_EQ(info.RawCommandLine(), "-context=Werk /LOGFILE=/tmp/l.log -Logitems=0001 diravodar -vcv");
}

TEST(CommandLine, OptionListHasEightLines)
{
    // This loader knows a single id, which supplies the label of row 0. The other seven labels are
    // expected although it returns no text for them.
    CMox5CommandLineInfo::SetTextLoader([](std::uint32_t id) -> std::optional<std::string> {
        return id == 61273 ? std::optional<std::string>("Dateiname=") : std::nullopt;
    });
    const auto empty = parse({});
    const auto full = parse({"t.dxf", "-Profile=p", "-Context=c", "-Logfile=l", "-Logitems=i", "-Convert=1", "-NoNLS"});
    const char* names[] = {
        "Dateiname=", "-Profile=", "-Context=", "-Logfile=", "-Logitems=", "-Convert=", "-NoNLS : ", "-h / -?"};
    const char* fullValues[] = {"t.dxf", "p", "c", "l", "i", "1", "true", ""};
    for (int i = 0; i < 8; ++i) {
        std::string name, value;
        ASSERT_TRUE(empty.GetListLine(i, name, value));
        EXPECT_EQ(name, names[i]);
        // Row 6 is a flag and says "false" when not given. The other rows stay empty, the
        // conversion row too, although its mode is then -1.
        EXPECT_EQ(value, i == 6 ? "false" : "");
        ASSERT_TRUE(full.GetListLine(i, name, value));
        EXPECT_EQ(value, fullValues[i]);
    }
    // The rows have the indices 0 to 7. Index 8 is refused and must leave the caller's name
    // untouched, which the preset "kept" makes visible.
    std::string name = "kept", value;
    EXPECT_FALSE(full.GetListLine(8, name, value));
    EXPECT_EQ(name, "kept");
    // The loader outlasts the objects of this test; without the reset, tests that run later in the
    // same process would still get its texts.
    CMox5CommandLineInfo::SetTextLoader(nullptr);
}

// What the program does nothing with is kept as given, for the start to name
// it: flags that are none of its options (the help flag is one), and
// arguments behind the drawing's name, also behind "--".
TEST(CommandLine, ArgumentsPassedOverAreKeptAsGiven)
{
    using Passed = std::vector<std::pair<std::string, bool>>;
    const struct {
        const char* why;
        Args args;
        Passed passed; // argument, unknown option (else: behind the drawing)
    } cases[] = {
        {"nothing passed over", {"a.dxf", "/Profile=p.ini", "-Convert=1", "NoNLS", "-h", "/?"}, {}},
        {"a German option word", {"a.dxf", "/Kontext=Werkstatt"}, {{"/Kontext=Werkstatt", true}}},
        {"a bare unknown word names the drawing", {"Kontext=Werkstatt"}, {}},
        {"an argument behind the drawing", {"a.dxf", "Werkstatt", "-x"}, {{"Werkstatt", false}, {"-x", true}}},
        {"an absolute path behind the drawing", {"/p/a.dxf", "/p/b.dxf"}, {{"/p/b.dxf", false}}},
        {"behind --", {"--", "a.dxf", "-Logfile=b.dxf"}, {{"-Logfile=b.dxf", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Passed passed;
        const auto info = parse(c.args);
        for (const auto& p : info.PassedOver())
            passed.emplace_back(p.argument, p.unknownOption);
        // The vectors compare in order, so the arguments must be kept in the sequence given.
        // Behind "a.dxf" the argument "-x" is still marked as an unknown option, while behind "--"
        // even "-Logfile=b.dxf" is marked false: the options have ended there, and it merely
        // follows the drawing.
        EXPECT_EQ(passed, c.passed);
    }
}
