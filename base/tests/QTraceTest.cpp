/*
 * Tests the trace object behind the channels: its configuration, the option string, the component
 * list, the text formatting and the shared default object. State is read back as one value through
 * configOf, while output is observed in files or through callbacks that collect into global lists.
 * The static functions work on a default object that is created on first use, so several tests
 * depend on starting without one. An option string configures the object it is given, or the
 * default object if that is null.
 */
#include "base/QTrace.h"
#include "base/NlsException.h"
#include "base/tests/TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace tracetest;
using namespace Quorin;

namespace {

// All that getConfig and getFlags return, so that one comparison covers the whole state. The
// braces in the tests follow this order: level, info, dim, mask, size, std2text, flags.
struct Config {
    std::int32_t level, info, dim;
    std::uint32_t mask;
    std::int32_t size;
    bool std2text;
    std::uint32_t flags;
    bool operator==(const Config&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Config& c)
{
    return os << "level " << c.level << " info " << c.info << " dim " << c.dim << " mask " << c.mask << " size "
              << c.size << " std2text " << c.std2text << " flags " << c.flags;
}

Config configOf(CQTrace& trace)
{
    // Starts from zeros, so a value that a getter did not set would compare as 0 and not at
    // random.
    Config c{};
    trace.getConfig(c.level, c.info, c.dim, c.mask, c.size, c.std2text);
    trace.getFlags(c.flags);
    return c;
}

// Filled by a plain function that cannot carry state; a test has to clear it before use.
std::vector<int> depths;
void recordDepth(std::int32_t, const CQString&, std::int32_t, const CQString&, const CQString&, std::uint32_t,
                 std::uint32_t, std::uint32_t, std::int32_t depth)
{
    depths.push_back(depth);
}

std::vector<CQString> texts;
void recordText(std::int32_t, const CQString&, std::int32_t, const CQString&, const CQString& text, std::uint32_t,
                std::uint32_t, std::uint32_t, std::int32_t)
{
    texts.push_back(text);
}

TEST_F(TraceTest, FreshObjectHasNoChannelAndWritesNothing)
{
    CQTrace trace;
    // A new object already has dim 2 and a size of 1000000, but no channel, and its level and info
    // are 0. An option string starts from other defaults, with level and info -1 and flags 7.
    EXPECT_EQ(configOf(trace), (Config{0, 0, 2, 0, 1000000, false, 0}));
    trace.write(1, nullptr, 0, nullptr, "nowhere\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(TraceTest, ConfigureKeepsCreatesAndDeletesChannelsByMask)
{
    depths.clear();
    CQTrace trace;
    // Callback and file name are set before any channel exists. The object keeps them and gives
    // them to the channels that configure creates.
    trace.setCallback(&recordDepth);
    trace.setXmlFileName(path("t.xml"));
    trace.configure(3, 0x80, 1, 0x3F, 500, false);
    // 0x3F comes back unchanged, so all six bits stand for a kind of channel.
    EXPECT_EQ(configOf(trace), (Config{3, 0x80, 1, 0x3F, 500, false, 0}));

    // An unchanged mask keeps the channels: the callback's depth survives.
    trace.write(2, nullptr, 0, nullptr, "open");
    // The mask shrinks, but a kind in both the old and the new mask keeps its channel. The next
    // opening record therefore gets depth 2, not 1.
    trace.configure(3, 0x80, 1, CQTraceChannel::KindCallback | CQTraceChannel::KindXmlFile, 500, false);
    trace.write(2, nullptr, 0, nullptr, "open");
    EXPECT_EQ(configOf(trace).mask, CQTraceChannel::KindCallback | CQTraceChannel::KindXmlFile);

    // Mask 0 deletes every channel; a new callback channel starts at depth 0
    // and still gets the object's callback.
    trace.configure(3, 0x80, 1, 0, 500, false);
    EXPECT_EQ(configOf(trace).mask, 0u);
    trace.configure(3, 0x80, 1, CQTraceChannel::KindCallback | 0x1000, 500, false);
    EXPECT_EQ(configOf(trace).mask, CQTraceChannel::KindCallback); // bits of no kind create nothing
    trace.write(2, nullptr, 0, nullptr, "open");
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 1}));
    // The XML file was written while its channel existed, and only then.
    EXPECT_NE(read("t.xml").find("indent=\"2\""), std::string::npos);
    // The XML depth belongs to the class and not to a channel, so it outlives the deleted channel.
    // It stays at 2 because the third opening record went only to the callback.
    EXPECT_EQ(CQTraceXmlFile::xmlDepth(), 2);
}

TEST_F(TraceTest, FlagsReachOnlyTheChannelsThatExist)
{
    CQTrace trace;
    trace.setFlags(CQTraceChannel::FlagEndLine);
    trace.configure(0, 0, 1, CQTraceChannel::KindTextFile, 1000000, false);
    trace.setTextFileName(path("t.txt"));
    trace.write(1, nullptr, 0, nullptr, "a");
    // Now the text channel exists and receives the flag, so "b" closes the line that "a" left
    // open.
    trace.setFlags(CQTraceChannel::FlagEndLine);
    trace.write(1, nullptr, 0, nullptr, "b");
    trace.write(1, nullptr, 0, nullptr, "c");
    // The new channel started with flags 0, so "a" left its line open.
    EXPECT_EQ(read("t.txt"), "ab\r\nc\r\n");
}

TEST_F(TraceTest, EmptyOptionStringGivesTheDefaults)
{
    CQTrace trace;
    CQTrace::parseOptions("", &trace);
    EXPECT_EQ(configOf(trace), (Config{-1, -1, 2, CQTraceChannel::KindTextFile, 1000000, false, 7}));
    trace.write(1, nullptr, 0, nullptr, "x\n");
    EXPECT_TRUE(exists("trace.txt"));
    EXPECT_EQ(trace.getComponentList(), "");
    EXPECT_EQ(CQTrace::peekDefault(), nullptr); // a target was given
}

TEST_F(TraceTest, OptionExampleConfiguresTextAndXmlChannels)
{
    // The null target means the default object, which this call creates.
    CQTrace::parseOptions("level=2 channel=3 file=run.txt flags=5", nullptr);
    ASSERT_NE(CQTrace::peekDefault(), nullptr);
    EXPECT_EQ(configOf(*CQTrace::getDefault()), (Config{2, -1, 2, 3, 1000000, false, 5}));
    EXPECT_EQ(CQTrace::defaultGetOptionString(), "level=2 channel=3 file=run.txt flags=5");
    CQTrace::trace(1, "f.cpp", 1, "src", CQTrace::format("%s", "hello\n"));
    EXPECT_TRUE(exists("run.txt"));
    // Channel 3 asks for text and XML, but only the text file was named, so the XML file gets its
    // default name.
    EXPECT_TRUE(exists("trace.xml"));
    EXPECT_FALSE(exists("trace.txt"));
}

TEST_F(TraceTest, XmlFileOptionAloneCreatesOnlyTheXmlChannel)
{
    CQTrace trace;
    CQTrace::parseOptions("xmlfile=a.xml channel=2", &trace);
    EXPECT_EQ(configOf(trace).mask, CQTraceChannel::KindXmlFile);
    trace.write(1, nullptr, 0, nullptr, "x");
    EXPECT_TRUE(exists("a.xml"));
    // The text file name stays "trace.txt": a text channel added later uses it.
    trace.configure(-1, 0, 2, CQTraceChannel::KindTextFile | CQTraceChannel::KindXmlFile, 1000000, false);
    trace.write(1, nullptr, 0, nullptr, "y\n");
    EXPECT_TRUE(exists("trace.txt"));
}

TEST_F(TraceTest, OptionNamesIgnoreCaseAndFileNamesKeepIt)
{
    CQTrace trace;
    CQTrace::parseOptions("FILE=Trace.TXT Level=4 COMPONENTS=Dxf", &trace);
    EXPECT_EQ(configOf(trace).level, 4);
    // Component names are stored in lower case, while the option string below comes back exactly
    // as given.
    EXPECT_EQ(trace.getComponentList(), "dxf");
    EXPECT_EQ(trace.getOptionString(), "FILE=Trace.TXT Level=4 COMPONENTS=Dxf");
    trace.write(1, nullptr, 0, nullptr, "x\n");
    EXPECT_TRUE(exists("Trace.TXT"));
    EXPECT_FALSE(exists("trace.txt"));
}

struct BadOptions {
    const char* name;
    const char* options;
    Config expected;
};

void PrintTo(const BadOptions& c, std::ostream* os) { *os << c.name; }

class TraceBadOptions : public TraceTest, public ::testing::WithParamInterface<BadOptions> {};

TEST_P(TraceBadOptions, FallBackToTheDefaults)
{
    CQTrace trace;
    CQTrace::parseOptions(GetParam().options, &trace);
    EXPECT_EQ(configOf(trace), GetParam().expected);
}

// What an empty option string gives. Rows whose string fails as a whole expect exactly this, so a
// level=3 read before the bad word must not survive.
constexpr Config defaults{-1, -1, 2, 1, 1000000, false, 7};
constexpr std::int32_t maxInt = 2147483647;

// A string fails as a whole only for words that are no proper option; odd values are read as far
// as they go. "level=" keeps the default -1 while info=5 still counts. Numbers are decimal and
// stop at the first other character: "0x20" gives 0 and so no channel, "1abc" gives 1. Numbers too
// large are held at the limits of 32 bits, and the lowest one is written as -maxInt - 1 because
// 2147483648 does not fit the type.
const BadOptions badOptions[] = {
    // One word that is no option makes the whole string fail: defaults for all.
    {"UnknownKey", "level=3 colour=red", defaults},
    {"MissingValue", "level=3 size", defaults},
    {"StrayEquals", "level=3 =", defaults},
    {"EmptyValue", "level= info=5", {-1, 5, 2, 1, 1000000, false, 7}},
    {"HugeNumbers", "size=99999999999999999999 level=-99999999999999999999", {-maxInt - 1, -1, 2, 1, maxInt, false, 7}},
    {"HexReadsAsZero", "channel=0x20", {-1, -1, 2, 0, 1000000, false, 7}},
    {"TrailingGarbage", "dim=1abc flags=3x", {-1, -1, 1, 1, 1000000, false, 3}},
    {"SecondOccurrenceIsNoSwitch", "level=1 level=2", defaults},
};

INSTANTIATE_TEST_SUITE_P(Cases, TraceBadOptions, ::testing::ValuesIn(badOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, ComponentListKeepsAnEmptyEntryAfterATrailingBlank)
{
    CQTrace trace;
    EXPECT_TRUE(trace.isComponentEnabled("anything")); // empty list: all enabled
    trace.setComponentList("Dxf  Rules ");
    // The two blanks in the middle shrink to one, but the blank at the end stays and stands for an
    // empty name. That is why the empty component counts as enabled below, until the list is set
    // without that blank.
    EXPECT_EQ(trace.getComponentList(), "dxf rules ");
    EXPECT_TRUE(trace.isComponentEnabled("RULES"));
    EXPECT_TRUE(trace.isComponentEnabled(""));
    EXPECT_FALSE(trace.isComponentEnabled("cad"));
    trace.setComponentList("Dxf");
    EXPECT_EQ(trace.getComponentList(), "dxf");
    EXPECT_FALSE(trace.isComponentEnabled(""));
    trace.setComponentList("");
    EXPECT_TRUE(trace.isComponentEnabled("cad"));
}

TEST_F(TraceTest, TraceComponentWritesOnlyEnabledComponents)
{
    texts.clear();
    CQTrace::defaultConfigure(0, 0, 2, CQTraceChannel::KindCallback, 1000000, false);
    CQTrace::defaultSetCallback(&recordText);
    CQTrace::getDefault()->setComponentList("dxf");
    CQTrace::traceComponent("DXF", 1, nullptr, 0, nullptr, CQTrace::format("read %d", 3));
    CQTrace::traceComponent("rules", 1, nullptr, 0, nullptr, CQTrace::format("dropped"));
    CQTrace::trace(1, nullptr, 0, nullptr, CQTrace::format("%5 d", 1)); // malformed: empty record
    // Two records arrive from three calls: the disabled component writes none, while a malformed
    // format still writes one with empty text.
    EXPECT_EQ(texts, (std::vector<CQString>{"read 3", ""}));
}

struct FormatCase {
    const char* name;
    const char* expected; // null: malformed
    // The arguments differ in number and type from row to row, so each row holds a function that
    // makes the call. Lambdas without a capture convert to this plain pointer.
    char* (*run)();
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// A blank is a flag directly after the percent sign but breaks the directive after a width, so "%
// d" works and "%5 d" gives null. Values are cut to the type the directive names: 65535 as a short
// is -1, and 0x141 as a character is 0x41, the letter A. The width is a minimum, so -1 in
// hexadecimal keeps its eight digits with "%04x".
const FormatCase formatCases[] = {
    {"WidthAndZeroPadding", "0007-03", [] { return CQTrace::format("%04d-%02d", 7, 3); }},
    {"DoublePercent", "100%", [] { return CQTrace::format("100%%"); }},
    {"BackslashPercentStays", "\\%d", [] { return CQTrace::format("\\%d"); }},
    {"BlankFlagAfterPercent", " 5", [] { return CQTrace::format("% d", 5); }},
    {"TextArgumentIsNoFormat", "a%db", [] { return CQTrace::format("%s", "a%db"); }},
    {"HexOfMinusOne", "ffffffff", [] { return CQTrace::format("%04x", -1); }},
    {"ShortModifier", "-1", [] { return CQTrace::format("%hd", 65535); }},
    {"Character", "A", [] { return CQTrace::format("%c", 0x141); }},
    {"Double", "2.50", [] { return CQTrace::format("%.2f", 2.5); }},
    {"BlankInsideDirective", nullptr, [] { return CQTrace::format("%5 d", 1); }},
    {"EndsInsideDirective", nullptr, [] { return CQTrace::format("abc%"); }},
};

class TraceFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TraceFormat, GivesAllocatedTextOrNone)
{
    // The text is allocated with malloc and belongs to the caller, so it must go to free and not
    // to delete. The pointer does this even when an assertion ends the test early.
    std::unique_ptr<char, decltype(&std::free)> result(GetParam().run(), &std::free);
    if (GetParam().expected == nullptr) {
        EXPECT_EQ(result.get(), nullptr);
    } else {
        ASSERT_NE(result.get(), nullptr) << GetParam().expected;
        EXPECT_STREQ(result.get(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceFormat, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, DefaultObjectIsCreatedOnFirstUseAndReplaced)
{
    EXPECT_EQ(CQTrace::peekDefault(), nullptr);
    CQTrace* first = CQTrace::getDefault();
    EXPECT_EQ(CQTrace::getDefault(), first);
    // Starts at 1 so that the 0 checked below can only come from the call.
    std::uint32_t mask = 1;
    std::int32_t level, info, dim, size;
    bool std2text;
    CQTrace::defaultGetConfig(level, info, dim, mask, size, std2text);
    EXPECT_EQ(mask, 0u); // no channel until configured

    // Created with new and not deleted here, because setDefault takes it over. The pointer in
    // first must not be used after that.
    auto* replacement = new CQTrace;
    CQTrace::setDefault(replacement);
    EXPECT_EQ(CQTrace::peekDefault(), replacement);
    CQTrace::setDefault(replacement); // the default already: kept, not deleted
    // Null is ignored and does not remove the default object; releaseDefault is the way to do
    // that.
    CQTrace::setDefault(nullptr);
    EXPECT_EQ(CQTrace::peekDefault(), replacement);
    CQTrace::releaseDefault();
    EXPECT_EQ(CQTrace::peekDefault(), nullptr);
}

TEST_F(TraceTest, ExceptionReportsReachTheDefaultObject)
{
    texts.clear();
    CQTrace::defaultConfigure(0, 0, 2, CQTraceChannel::KindCallback, 1000000, false);
    CQTrace::defaultSetCallback(&recordText);
    const vCNlsException::ResourceNotFound e(1, "100%d missing", "f.cpp", 7, "x::y 1");
    e.writeTrace(0);
    e.writeTrace(-1);
    // The percent sign in the message arrives unchanged, so the text is not taken as a format on
    // its way. Both arguments of writeTrace, 0 and -1, lead to a record.
    EXPECT_EQ(texts, (std::vector<CQString>{"100%d missing", "100%d missing"}));
}

} // namespace
