/*
 * Tests what the trace channels write, byte for byte where the layout matters. Some tests call
 * formatRecord on a single channel; the others go through CQTrace, where configure selects the
 * channels by a bit mask and write hands a record to them. The expected texts depend on a fixed
 * clock, process id and thread id, so they hold only under the TraceTest fixture. Files are read
 * back through the fixture's directory, and failures are looked up in its error list.
 */
#include "base/QTraceCallback.h"
#include "base/QTraceTextFile.h"
#include "base/tests/TraceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace tracetest;

namespace {

// As wide as the timestamp with its separator: 19 characters for "2024-05-06 07:08:09" and 3 for "
// : ". The details so start below the text.
const std::string detailIndent(22, ' ');

struct RecordCase {
    const char* name;
    // Each low bit asks for one part: 0x1 time, 0x2 process id, 0x4 thread id, 0x8 level, 0x10
    // source, 0x20 file, 0x40 line. 0x7F therefore asks for all of them; 0x80, used further down,
    // turns on the nesting.
    std::int32_t info;
    // 1 closes a text that does not end with a line feed; with 0 such a text leaves its line open.
    std::uint32_t flags;
    std::int32_t level;
    const char* file;
    const char* source;
    const char* text;
    std::string expected;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the existing fixture through WithParamInterface, because TestWithParam
// brings its own testing::Test base and could not be combined with TraceTest.
class TraceRecord : public TraceTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(TraceRecord, IsFormattedByteForByte)
{
    const RecordCase& c = GetParam();
    CQTraceTextFile channel;
    channel.setInfo(c.info);
    channel.setFlags(c.flags);
    CQString out;
    // The line number is 42 for all rows but appears only where the info has bit 0x40, padded to
    // 00042.
    channel.formatRecord(c.level, c.file, 42, c.source, c.text, out);
    EXPECT_EQ(out, c.expected);
}

// Must stay below detailIndent: the rows copy that string during static initialization, which runs
// in the order of definition within a file. Any info bit besides the time opens a detail line,
// even 0x100, which names no part and so leaves the line empty. The detail line is indented only
// when the time is shown as well: 0x40 gives "Line: 00042" at the margin, 0x41 puts 22 blanks
// before it. A level of -1 prints as ffffffff, beyond its four digits.
const RecordCase recordCases[] = {
    {"PlainTextEndsWithCrLf", 0, 0, 1, nullptr, nullptr, "abc\n", "abc\r\n"},
    {"FullDetails", 0x7F, 1, 2, "c:\\src\\main.cpp", "Loader", "Start\n",
     "2024-05-06 07:08:09 : Start\r\n" + detailIndent
         + "ProcessId: 01234 ThreadId: 05678 TraceLevel: 0002  Source: Loader File: main.cpp Line: 00042 \r\n"},
    {"ProcessIdOnly", 0x2, 0, 1, nullptr, nullptr, "t\n", "t\r\nProcessId: 01234 \r\n"},
    {"ThreadIdOnly", 0x4, 0, 1, nullptr, nullptr, "t\n", "t\r\nThreadId: 05678 \r\n"},
    {"LevelMinusOneInHex", 0x8, 0, -1, nullptr, nullptr, "t\n", "t\r\nTraceLevel: ffffffff  \r\n"},
    {"SourceWithout", 0x10, 0, 1, nullptr, nullptr, "t\n", "t\r\nSource: \r\n"},
    {"FileAfterSlashes", 0x20, 0, 1, "/src/base/a.cpp", nullptr, "t\n", "t\r\nFile: a.cpp \r\n"},
    {"FileWithout", 0x20, 0, 1, nullptr, nullptr, "t\n", "t\r\nFile:  \r\n"},
    {"LineOnly", 0x40, 0, 1, nullptr, nullptr, "t\n", "t\r\nLine: 00042 \r\n"},
    {"TimeOnlyHasNoDetailLine", 0x1, 0, 1, nullptr, nullptr, "t\n", "2024-05-06 07:08:09 : t\r\n"},
    {"HighBitGivesEmptyDetailLine", 0x100, 0, 1, nullptr, nullptr, "t\n", "t\r\n\r\n"},
    {"TimeShiftsTheDetailLine", 0x41, 0, 1, nullptr, nullptr, "t\n",
     "2024-05-06 07:08:09 : t\r\n" + detailIndent + "Line: 00042 \r\n"},
    // The line ending never costs the text a character.
    {"InnerLineFeedKeepsLastCharacter", 0, 0, 1, nullptr, nullptr, "a\nb", "a\nb\r\n"},
    {"OneLineFeedAlone", 0, 0, 1, nullptr, nullptr, "\n", "\r\n"},
    {"CrLfKept", 0, 0, 1, nullptr, nullptr, "x\r\n", "x\r\n"},
    {"EndLineFlagClosesText", 0, 1, 1, nullptr, nullptr, "abc", "abc\r\n"},
    {"NoTextCountsAsEmpty", 0, 1, 1, nullptr, nullptr, nullptr, "\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TraceRecord, ::testing::ValuesIn(recordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, RecordWithoutLineFeedLeavesTheLineOpen)
{
    CQTrace trace;
    // 0x41 asks for the time and the line number, one part before the text and one after it.
    trace.configure(0, 0x41, 1, CQTraceChannel::KindTextFile, 1000000, false);
    trace.setTextFileName(path("t.txt"));
    trace.write(1, nullptr, 7, nullptr, "abc");
    trace.write(1, nullptr, 8, nullptr, "def\n");
    trace.write(1, nullptr, 9, nullptr, "ghi\n");
    // The timestamp only before abc, the detail line only after def.
    EXPECT_EQ(read("t.txt"), "2024-05-06 07:08:09 : abcdef\r\n" + detailIndent + "Line: 00008 \r\n"
                                 + "2024-05-06 07:08:09 : ghi\r\n" + detailIndent + "Line: 00009 \r\n");
}

TEST_F(TraceTest, NestingFollowsTheLevels)
{
    CQTraceTextFile channel;
    // Bit 2 of the level opens a nesting step and bit 4 closes one, but only while this info bit
    // is set.
    channel.setInfo(0x80);
    // The steps are one run on one channel, so each row starts from the depth the row before left
    // and cannot be moved alone. A depth is worth four blanks: the second opening goes from 1 to 2
    // before its text is written and gets eight, and the closing record after it still gets eight
    // before the depth falls back to 1.
    const struct {
        std::int32_t level;
        const char* expected;
        std::int32_t depthAfter;
    } steps[] = {
        {2, "    a\r\n", 1}, // opens, then indents its own line
        {2, "        a\r\n", 2}, {4, "        a\r\n", 1}, // indents at the current level, then closes
        {6, "    a\r\n", 0}, // bits 2 and 4: closes only
        {-1, "a\r\n", 0}, // every bit: neither
        {4, "a\r\n", -1},        {-1, "a\r\n", -1}, // no indentation below zero
    };
    for (const auto& step : steps) {
        CQString out;
        channel.formatRecord(step.level, nullptr, 0, nullptr, "a\n", out);
        EXPECT_EQ(out, step.expected) << "level " << step.level;
        EXPECT_EQ(channel.getDepth(), step.depthAfter) << "level " << step.level;
    }
}

TEST_F(TraceTest, TextFileBecomesBackupBeyondItsSize)
{
    {
        // Put there first to show that the new backup replaces an older one.
        std::ofstream(path("t.txt.bak")) << "older backup";
    }
    CQTrace trace;
    trace.configure(0, 0, 2, CQTraceChannel::KindTextFile, 100, false);
    trace.setTextFileName(path("t.txt"));
    // 58 characters and the line ending make 60 bytes in the file. One record stays below the
    // limit of 100, the second brings the file to 120.
    const std::string line(58, 'x');
    trace.write(1, nullptr, 0, nullptr, (line + "\n").c_str());
    EXPECT_EQ(read("t.txt").size(), 60u);
    trace.write(1, nullptr, 0, nullptr, (line + "\n").c_str());
    // The size is checked after writing, so the record that passes the limit goes into the backup
    // whole, and no new file exists until the next record.
    EXPECT_FALSE(exists("t.txt"));
    EXPECT_EQ(read("t.txt.bak"), line + "\r\n" + line + "\r\n");
    trace.write(1, nullptr, 0, nullptr, "next\n");
    EXPECT_EQ(read("t.txt"), "next\r\n");
}

TEST_F(TraceTest, DimOneGrowsWithoutLimitAndDimZeroWritesNoFile)
{
    CQTrace trace;
    // With dim 1 the size of 10 has no effect: each record takes 12 bytes, and both stay in one
    // file of 24.
    trace.configure(0, 0, 1, CQTraceChannel::KindTextFile, 10, false);
    trace.setTextFileName(path("t.txt"));
    trace.write(1, nullptr, 0, nullptr, "0123456789\n");
    trace.write(1, nullptr, 0, nullptr, "0123456789\n");
    EXPECT_EQ(read("t.txt").size(), 24u);
    EXPECT_FALSE(exists("t.txt.bak"));

    // The text channel still exists with dim 0, but it writes nothing.
    trace.configure(0, 0, 0, CQTraceChannel::KindTextFile, 10, false);
    trace.setTextFileName(path("u.txt"));
    trace.write(1, nullptr, 0, nullptr, "x\n");
    EXPECT_FALSE(exists("u.txt"));
}

TEST_F(TraceTest, KeptOpenFileAndMissingDirectories)
{
    CQTrace trace;
    trace.configure(0, 0, 2, CQTraceChannel::KindTextFile, 1000000, false);
    // Flags go to the channels that exist at that moment, so this call has to follow configure.
    trace.setFlags(CQTraceChannel::FlagKeepOpen | CQTraceChannel::FlagMakeDirectories);
    trace.setTextFileName(path("a/b/t.txt"));
    trace.write(1, nullptr, 0, nullptr, "one\n");
    // Flushed after each record although the file stays open.
    EXPECT_EQ(read("a/b/t.txt"), "one\r\n");
    trace.write(1, nullptr, 0, nullptr, "two\n");
    EXPECT_EQ(read("a/b/t.txt"), "one\r\ntwo\r\n");
    EXPECT_TRUE(environment.errors.empty());
}

TEST_F(TraceTest, UnwritableFileFailsOnlyItsChannelAndIsReportedOnce)
{
    CQTrace trace;
    trace.configure(0, 0, 2, CQTraceChannel::KindTextFile | CQTraceChannel::KindXmlFile, 1000000, false);
    // The directory does not exist and no flag asks for it to be created, so opening the file
    // fails.
    trace.setTextFileName(path("missing/t.txt"));
    trace.setXmlFileName(path("t.xml"));
    trace.write(1, nullptr, 0, nullptr, "one\n");
    trace.write(1, nullptr, 0, nullptr, "two\n");
    EXPECT_FALSE(exists("missing"));
    // Two records were written but one report is expected: a repeated failure of the same channel
    // stays silent.
    ASSERT_EQ(environment.errors.size(), 1u);
    EXPECT_NE(environment.errors[0].find(path("missing/t.txt")), CQString::npos) << environment.errors[0];
    // The second record shows that the XML channel goes on working after its neighbour has failed.
    EXPECT_NE(read("t.xml").find("<text>two</text>"), std::string::npos);
}

TEST_F(TraceTest, StandardOutputFileTakesStandardOutputAndTheRecords)
{
    CQTrace trace;
    // The name is in place before configure creates the channel, so the printf below already lands
    // in this file.
    trace.setStdFileName(path("std.txt"), true);
    trace.configure(0, 0, 0, CQTraceChannel::KindTextFile | CQTraceChannel::KindStdFile, 1000000, false);
    trace.setTextFileName(path("t.txt"));
    std::printf("printed\n");
    trace.write(1, nullptr, 0, nullptr, "record\n");
    trace.configure(0, 0, 0, 0, 1000000, false); // gives standard output back
    std::printf("not in the file\n");
    // Forces the buffered text out before the file is read; if standard output still led there,
    // the line would show up in it.
    std::fflush(stdout);
    // Dim 0 keeps the text file away but not the standard-output file.
    EXPECT_FALSE(exists("t.txt"));
    // The printed line keeps its plain line feed, while the record gets the channel's carriage
    // return and line feed.
    EXPECT_EQ(read("std.txt"), "printed\nrecord\r\n");
}

TEST_F(TraceTest, Std2TextWritesTextRecordsIntoTheStandardOutputFile)
{
    CQTrace trace;
    trace.configure(0, 0, 2, CQTraceChannel::KindTextFile | CQTraceChannel::KindStdFile, 1000000, true);
    // The text file's name becomes the standard-output file's, too.
    trace.setTextFileName(path("both.txt"));
    trace.write(1, nullptr, 0, nullptr, "r\n");
    // Without a standard-output channel the text records have nowhere to go.
    trace.configure(0, 0, 2, CQTraceChannel::KindTextFile, 1000000, true);
    trace.write(1, nullptr, 0, nullptr, "lost\n");
    // Gives standard output back before the file is read.
    trace.configure(0, 0, 2, 0, 1000000, false);
    // The record appears twice because two channels wrote it to the same file: the text channel
    // and the standard-output channel.
    EXPECT_EQ(read("both.txt"), "r\r\nr\r\n");
}

TEST_F(TraceTest, ConsoleWritesStandardOutputAndDebugOutputStandardError)
{
    {
        // 1 and 2 are the descriptors of standard output and standard error. The trace object is
        // declared last and so destroyed first, while both streams are still captured; the block
        // ends before the files are read.
        CapturedStream out(1, path("out.txt"));
        CapturedStream err(2, path("err.txt"));
        CQTrace trace;
        trace.configure(0, 0, 2, CQTraceChannel::KindConsole | CQTraceChannel::KindDebugOutput, 1000000, false);
        trace.write(1, nullptr, 0, nullptr, "100%d\n"); // never taken as a format
    }
    EXPECT_EQ(read("out.txt"), "100%d\r\n");
    EXPECT_EQ(read("err.txt"), "100%d\r\n");
}

// The fields follow the parameters of the callback, so the braces in recordCall fill them in
// order.
struct CallbackCall {
    std::int32_t level;
    CQString file;
    std::int32_t line;
    CQString source, text;
    std::uint32_t threadId, processId, time;
    std::int32_t depth;
};
// Global because the callback is a plain function and has no object to keep results in. A test
// that uses it must clear it first, or it sees the calls of an earlier test.
std::vector<CallbackCall> callbackCalls;

void recordCall(std::int32_t level, const CQString& file, std::int32_t line, const CQString& source,
                const CQString& text, std::uint32_t threadId, std::uint32_t processId, std::uint32_t time,
                std::int32_t depth)
{
    callbackCalls.push_back({level, file, line, source, text, threadId, processId, time, depth});
}

void throwingCallback(std::int32_t, const CQString&, std::int32_t, const CQString&, const CQString&, std::uint32_t,
                      std::uint32_t, std::uint32_t, std::int32_t)
{
    throw std::runtime_error("callback failed");
}

TEST_F(TraceTest, CallbackReceivesTheRecordAndCountsDepthWithoutAFunction)
{
    callbackCalls.clear();
    CQTrace trace;
    trace.configure(0, 0x80, 2, CQTraceChannel::KindCallback, 1000000, false);
    // Both records open a nesting step. They reach no function, but the channel counts them, so
    // the first recorded call below reports depth 2.
    trace.write(2, nullptr, 1, nullptr, "dropped");
    trace.write(2, nullptr, 1, nullptr, "dropped");
    EXPECT_TRUE(callbackCalls.empty());

    trace.setCallback(&recordCall);
    trace.write(4, "c:\\src\\main.cpp", 42, "Loader", "closing");
    trace.write(1, "main.cpp", 43, nullptr, nullptr);
    ASSERT_EQ(callbackCalls.size(), 2u);
    // Refers into the vector, so it holds only as long as no further call is recorded.
    const CallbackCall& c = callbackCalls[0];
    EXPECT_EQ(c.level, 4);
    EXPECT_EQ(c.file, "main.cpp "); // the file formatted "%s ", after its directories
    EXPECT_EQ(c.line, 42);
    EXPECT_EQ(c.source, "Loader");
    EXPECT_EQ(c.text, "closing");
    EXPECT_EQ(c.threadId, 5678u);
    EXPECT_EQ(c.processId, 1234u);
    // The fixture's time in seconds since 1970: 1714953600 up to midnight UTC and 25689 for
    // 07:08:09.
    EXPECT_EQ(c.time, 1714979289u);
    EXPECT_EQ(c.depth, 2); // two openings counted while no function was set
    // The first call closed a step at level 4 and was still given the depth before closing; this
    // one sees the result.
    EXPECT_EQ(callbackCalls[1].depth, 1);
    EXPECT_EQ(callbackCalls[1].file, "main.cpp ");
    EXPECT_EQ(callbackCalls[1].source, "");

    // A function that throws loses its record, nothing else.
    trace.setCallback(&throwingCallback);
    // The test also passes judgement here: an exception leaving write would make it fail.
    trace.write(1, nullptr, 0, nullptr, "x");
}

void tracingCallback(std::int32_t, const CQString&, std::int32_t, const CQString&, const CQString& text, std::uint32_t,
                     std::uint32_t, std::uint32_t, std::int32_t)
{
    // The empty entry only counts the call. Since just the text "outer" writes again, a nested
    // record that did get through would end the recursion and show up as a second entry.
    callbackCalls.push_back({});
    if (text == "outer")
        CQTrace::getDefault()->write(1, nullptr, 0, nullptr, "inner");
}

TEST_F(TraceTest, RecordWrittenFromTheCallbackIsDroppedNotDeadlocked)
{
    callbackCalls.clear();
    // The callback gets no pointer to the trace object, so the test uses the default object, which
    // the callback can reach on its own.
    CQTrace* trace = CQTrace::getDefault();
    trace->configure(0, 0, 2, CQTraceChannel::KindCallback, 1000000, false);
    trace->setCallback(&tracingCallback);
    trace->write(1, nullptr, 0, nullptr, "outer");
    EXPECT_EQ(callbackCalls.size(), 1u);
    // The dropped record is not lost in silence: it leaves one report.
    EXPECT_EQ(environment.errors.size(), 1u);
}

TEST_F(TraceTest, TwoThreadsLoseNoRecordAndMixNoLines)
{
    CQTrace trace;
    // The detail line shows the line number, and the writers pass their counter as that number.
    // Text and details of one record can so be matched later.
    trace.configure(0, 0x40, 1, CQTraceChannel::KindTextFile, 1000000, false);
    trace.setTextFileName(path("t.txt"));
    constexpr int count = 400;
    // Holds the trace object by reference, so both threads have to be joined before the object
    // goes out of scope.
    auto writer = [&trace](char name) {
        for (int i = 0; i < count; ++i) {
            const std::string text = std::string(1, name) + "-" + std::to_string(i) + "\n";
            trace.write(1, nullptr, i, nullptr, text.c_str());
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();

    // Each record is its text line followed by its own detail line.
    std::istringstream lines(read("t.txt"));
    std::string text, detail;
    // The number expected next from each writer. The threads may interleave in any way, but the
    // records of one thread must keep their order.
    std::vector<int> next(2, 0);
    int records = 0;
    while (std::getline(lines, text) && std::getline(lines, detail)) {
        ASSERT_GE(text.size(), 3u);
        const int writer = text[0] - 'A';
        // Guards the index below: a mixed line could start with some other character.
        ASSERT_TRUE(writer == 0 || writer == 1) << text;
        const int i = next[static_cast<std::size_t>(writer)]++;
        EXPECT_EQ(text, std::string(1, text[0]) + "-" + std::to_string(i) + "\r");
        char expectedDetail[32];
        // getline removes the line feed and leaves the carriage return, so the expected text ends
        // with it: record 7 gives "Line: 00007 ", then the carriage return.
        std::snprintf(expectedDetail, sizeof expectedDetail, "Line: %05d \r", i);
        EXPECT_EQ(detail, expectedDetail);
        ++records;
    }
    // The loop compares only the records it finds; the totals reveal any that are missing at the
    // end.
    EXPECT_EQ(records, 2 * count);
    EXPECT_EQ(next[0], count);
    EXPECT_EQ(next[1], count);
}

} // namespace
