// The MPR writer: number formatting, the value lines, texts that must not
// break the line structure, the file's bytes (Windows-1252, CR LF) and the
// atomic replacement of the file on disk.

#include "app/conversion/MprFile.h"
#include "app/conversion/CtrPolygon.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/RunLog.h"
#include "app/conversion/tests/TestSupport.h"
#include "fuzz/InputMutator.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/testing/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <limits>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

using namespace mox::conversion::testing;

namespace {

struct NumberCase {
    double value;
    std::uint32_t decimals;
    bool noAt;
    const char* text;
    double back;
    const char* why;
};

TEST(MprFile, FormatNumber)
{
    const NumberCase cases[] = {
        {5.0, 3, true, "5", 5, "whole number"},
        {12.0, 2, true, "12", 12, "whole number, no decimals"},
        {2.5, 3, true, "2.5", 2.5, "trailing zeros removed"},
        {2.4996, 3, true, "2.5", 2.5, "rounded to the precision"},
        {10.0004, 3, true, "10", 10, "rounded to whole: the point goes too"},
        {0.0004, 3, true, "0", 0, "rounds to zero"},
        {-0.0004, 3, true, "0", 0, "rounds to zero: never -0"},
        {-0.0, 3, true, "0", 0, "negative zero"},
        {-0.5, 3, true, "-0.5", -0.5, "negative fraction"},
        {1e-9, 3, true, "0", 0, "tiny"},
        {1.23456789, 9, true, "1.23456789", 1.23456789, "nine decimals"},
        {1.25, 0, true, "1", 1, "no decimals: rounded to whole"},
        {3e9, 3, true, "3000000000", 3e9, "beyond 32 bits"},
        {1e38, 3, true, "99999999999999997748809823456034029568", 1e38,
         "far beyond 32 bits: the double's exact digits"},
        {-7.0, 3, false, "@-7", -7, "with the @ prefix"},
        {0.125, 2, false, "@0.13", 0.13, "halves away from zero, prefix not part of the value"},
    };
    for (const NumberCase& c : cases) {
        CPrecision p(c.decimals);
        const CMprFile::Number n = CMprFile::FormatNumber(c.value, c.noAt, p);
        EXPECT_TRUE(n.ok) << c.why;
        EXPECT_EQ(n.text, c.text) << c.why;
        EXPECT_DOUBLE_EQ(n.value, c.back) << c.why;
    }
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        double back = 0;
        EXPECT_FALSE(CMprFile::FormatNumber(bad, true, CPrecision(3)).ok);
        EXPECT_FALSE(CMprFile::NumberValue(bad, CPrecision(3), back));
    }
}

// The digits printf gives for the value as FormatNumber rounds it: whole
// numbers with none, others with the precision's decimals (6 beyond 1 to 9),
// trailing zeros and point dropped; "-0" is "0"; back is the text read again.
std::string PrintfDigits(double value, std::uint32_t decimals, double& back)
{
    char text[512];
    double whole = 0;
    if (std::modf(value, &whole) == 0.0) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        const int digits = decimals >= 1 && decimals <= 9 ? int(decimals) : 6;
        std::snprintf(text, sizeof text, "%.*f", digits, CPrecision(decimals).round(value));
        char* end = text + std::strlen(text);
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
        *end = 0;
    }
    std::string s = std::strcmp(text, "-0") == 0 ? "0" : text;
    back = std::strtod(s.c_str(), nullptr);
    if (back == 0.0)
        back = 0.0;
    return s;
}

// Random values of every size, on and between the multiples of the
// precision, halves and whole numbers included, at every precision.
TEST(MprFile, FormatNumberGivesPrintfDigits)
{
    mox::fuzz::Rng random{20261215};
    // Uniform in [0, 1) with every bit of a double's mantissa drawn.
    auto unit = [&] { return double((std::uint64_t(random.next()) << 21) ^ random.next()) / 9007199254740992.0; };
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const auto decimals = std::uint32_t(random.below(13));
        const double magnitude = std::pow(10.0, int(random.below(26)) - 8);
        double value = unit() * magnitude;
        switch (i % 4) {
        case 1: // a multiple of the precision, or a half between two
            value =
                (std::floor(value * std::pow(10.0, decimals)) + (i % 8 == 1 ? 0.5 : 0.0)) / std::pow(10.0, decimals);
            break;
        case 2:
            value = std::floor(value);
            break;
        default:
            break;
        }
        if (random.next() & 1)
            value = -value;
        double expectedBack = 0;
        const std::string expected = PrintfDigits(value, decimals, expectedBack);
        const CMprFile::Number n = CMprFile::FormatNumber(value, true, CPrecision(decimals));
        // The value alone, without the text, is the same to the bit.
        double back = -1;
        const bool valued = CMprFile::NumberValue(value, CPrecision(decimals), back);
        if (!n.ok || n.text != expected || n.value != expectedBack
            || std::signbit(n.value) != std::signbit(expectedBack) || !valued || back != expectedBack
            || std::signbit(back) != std::signbit(expectedBack)) {
            ++mismatches;
            ADD_FAILURE() << std::hexfloat << value << " at " << decimals << " decimals: " << n.text << " " << n.value
                          << " (alone " << back << "), printf " << expected << " " << expectedBack;
        }
    }
}

// The dump form of a double: printf's "%f" for values with few decimals and
// with many, of every size, on both sides of where the short form ends.
TEST(MprFile, PlainDoubleGivesPrintfSixDecimals)
{
    mox::fuzz::Rng random{20261216};
    auto unit = [&] { return double((std::uint64_t(random.next()) << 21) ^ random.next()) / 9007199254740992.0; };
    std::vector<double> values{0.0,
                               -0.0,
                               0.1,
                               -0.1,
                               33820.0,
                               1e-6,
                               -1e-6,
                               5e-7,
                               -5e-7,
                               4.9e-7,
                               1e-7,
                               -1e-300,
                               4503599627.370495,
                               4503599627.370496,
                               -4503599627.370497,
                               9007199254.740993,
                               1e15,
                               -2.5e-7,
                               123456.1234565,
                               0.0000015};
    for (int i = 0; i < 100000; ++i) {
        const double magnitude = std::pow(10.0, int(random.below(22)) - 8);
        double value = unit() * magnitude;
        if (i % 3 == 0) // few decimals, as drawings give them
            value = std::round(value * std::pow(10.0, int(random.below(8)))) / std::pow(10.0, int(random.below(8)));
        values.push_back(random.next() & 1 ? -value : value);
    }
    int mismatches = 0;
    for (double value : values) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%f", value);
        if (CMprFile::PlainDouble(value) != expected && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << ": " << CMprFile::PlainDouble(value) << ", printf " << expected;
    }
    EXPECT_EQ(CMprFile::PlainDouble(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(CMprFile::PlainDouble(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(CMprFile::PlainDouble(std::nan("")), "nan");
}

class MprWriting : public LogFixture {
protected:
    // The path "a.mpr" in dir, where an earlier program already is.
    static std::string OldProgramIn(const mox::testing::ScopedTempDir& dir)
    {
        const std::string path = (dir / "a.mpr").string();
        std::ofstream(path, std::ios::binary) << "old program\r\n";
        return path;
    }
    static std::ptrdiff_t EntriesOf(const mox::testing::ScopedTempDir& dir)
    {
        return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    }

    std::unique_ptr<CRunLog> runLog;
    void SetUp() override
    {
        LogFixture::SetUp();
        runLog = std::make_unique<CRunLog>(log.get());
    }
};

TEST_F(MprWriting, ValueLinesQuotedAbsoluteAndRaw)
{
    CMprFile mpr(2, runLog.get());
    mpr.OpenInMemory(3);
    mpr.WriteRaw("[H", true);
    mpr.WriteMacroHead(102);
    mpr.WriteText("TNO", "5", false, true);
    mpr.WriteLong("T_", -7, true, true);
    EXPECT_EQ(mpr.WriteDouble("XA", 10.0004, true, false, true), 10.0);
    mpr.WriteText("ZT", "x+1", true, true);
    mpr.BeginValue("XL", false);
    mpr.WriteDouble({}, 1.5, true, false, false);
    mpr.WriteLong({}, 2, false, false);
    mpr.EndValue(false, true);
    mpr.SetUnquoted(true);
    mpr.WriteDouble("X", 2.0, false, false, true);
    mpr.WriteContourHead(1);
    mpr.WriteContourNumber(3);
    mpr.SetUnquoted(false);
    EXPECT_TRUE(mpr.Close());
    EXPECT_EQ(mpr.Text(), "[H\n<102\nTNO=\"5\"\nT_=\"7\"\nXA=\"10\"\nZT=\"ABS(x+1)\"\nXL=\"1.52\"\n"
                          "X=@2\n]1\n$E0\nKP\nKO=03\n!\n");
    EXPECT_TRUE(list->messages.empty());
}

// A drawing or profile text with a quote or a line break must not add lines
// (or machining) to a machine program: the break becomes a blank, the quote
// a single quote, and a warning says so.
TEST_F(MprWriting, TextsCannotBreakTheLineStructure)
{
    CMprFile mpr(2, runLog.get());
    mpr.OpenInMemory(3);
    mpr.WriteText("KM", "Teil\"\n<102\r\nXA=\"5", false, true);
    mpr.WriteText("NA\nME", "v", false, true);
    mpr.WriteRaw("[H\r", true);
    EXPECT_EQ(mpr.Text(), "KM=\"Teil' <102 XA='5\"\nNA ME=\"v\"\n[H \n");
    EXPECT_EQ(list->At(2).size(), 3u);
    EXPECT_TRUE(list->Has("Teil' <102 XA='5"));
    // A text cleaned ahead of writing is changed and named in the log the same way.
    EXPECT_EQ(mpr.Cleaned("a\"\r\nb"), "a' b");
    mpr.SetUnquoted(true);
    EXPECT_EQ(mpr.Cleaned("a\"\nb"), "a\" b");
    EXPECT_EQ(mpr.Cleaned("-T+\"1\""), "-T+\"1\"");
    EXPECT_EQ(list->At(2).size(), 5u);
    EXPECT_TRUE(list->Has("a\" b"));
}

// A quote alone (no line break beside it) ends a quoted value early: it is
// cleaned inside quotes only, and the warning names the text as written.
TEST_F(MprWriting, AQuoteAloneIsCleanedInsideQuotesOnly)
{
    struct Case {
        bool unquoted;
        const char* text;
        const char* line;
        std::size_t warnings;
    };
    for (const Case c : {Case{false, "Teil\"A", "KM=\"Teil'A\"\n", 1}, Case{true, "-T+\"1\"", "KM=-T+\"1\"\n", 0}}) {
        SCOPED_TRACE(c.text);
        list->messages.clear();
        CMprFile mpr(2, runLog.get());
        mpr.OpenInMemory(3);
        mpr.SetUnquoted(c.unquoted);
        mpr.WriteText("KM", c.text, false, true);
        EXPECT_EQ(mpr.Text(), c.line);
        EXPECT_EQ(list->At(2).size(), c.warnings);
        if (c.warnings)
            EXPECT_TRUE(list->Has("Teil'A"));
    }
}

TEST_F(MprWriting, NumberThatIsNoNumberIsAnErrorAndNotWritten)
{
    CMprFile mpr(2, runLog.get());
    mpr.OpenInMemory(3);
    mpr.WriteDouble("XA", std::nan(""), true, false, true);
    EXPECT_EQ(mpr.Text(), "");
    ASSERT_EQ(list->At(3).size(), 1u);
    EXPECT_NE(list->At(3)[0].find("[XA]"), std::string::npos);
}

TEST_F(MprWriting, FileBytesAreWindows1252WithCrLf)
{
    CMprFile mpr(2, runLog.get());
    mpr.OpenInMemory(3);
    mpr.WriteText("KM", "Größe 5€ ✓ ✓", false, true);
    EXPECT_EQ(mpr.FileBytes(), "KM=\"Gr\xF6\xDF"
                               "e 5\x80 ? ?\"\r\n");
    // One warning for the character that has no byte, naming it.
    ASSERT_EQ(list->At(2).size(), 1u);
    EXPECT_NE(list->At(2)[0].find("✓"), std::string::npos);
}

// The bytes are made eight plain bytes at a time where that can be: lines of
// every length (empty ones too, so that one word holds several line ends),
// a character of two bytes at any place after a plain run, and texts that end
// at every place of their last words all give CR LF and Windows-1252.
TEST_F(MprWriting, FileBytesOfEveryLineLayout)
{
    for (unsigned trial = 0; trial < 300; ++trial) {
        CMprFile mpr(2, runLog.get());
        mpr.OpenInMemory(3);
        std::string expected;
        unsigned state = trial;
        const unsigned lines = 1 + trial % 13;
        for (unsigned l = 0; l < lines; ++l) {
            state = state * 1103515245u + 12345u;
            const unsigned length = (state >> 16) % 19;
            std::string line;
            for (unsigned c = 0; c < length; ++c) {
                state = state * 1103515245u + 12345u;
                if ((state >> 16) % 9 == 0) {
                    line += "ö";
                    expected += '\xF6';
                } else {
                    line += char('a' + (c + l) % 26);
                    expected += line.back();
                }
            }
            mpr.WriteRaw(line, true);
            expected += "\r\n";
        }
        EXPECT_EQ(mpr.FileBytes(), expected) << "text " << trial;
    }
    EXPECT_TRUE(list->messages.empty());
}

// The file appears only complete; a failed write (here: the file-size limit
// of a full disk) leaves the earlier file as it was and is an error.
TEST_F(MprWriting, FailedWriteKeepsTheOldFile)
{
    mox::testing::ScopedTempDir dir("mpr");
    const std::string path = OldProgramIn(dir);
    // Stand-in for a full disk: writes beyond 4 KiB fail with EFBIG.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Failing when the file is closed, and failing while blocks go to disk.
    bool written[2] = {true, true};
    for (int lines : {2000, 60000}) {
        CMprFile mpr(2, runLog.get());
        ASSERT_TRUE(mpr.OpenFile(path));
        for (int i = 0; i < lines; ++i)
            mpr.WriteText("KM", "a line long enough to pass the limit", false, true);
        written[lines > 2000] = mpr.Close();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written[0]);
    EXPECT_FALSE(written[1]);
    EXPECT_EQ(mox::testing::readFile(path), "old program\r\n");
    EXPECT_EQ(EntriesOf(dir), 1);
    ASSERT_EQ(list->At(3).size(), 2u);
    EXPECT_TRUE(list->Has("kann nicht geschrieben werden"));
}

// A large file goes to disk a block at a time: the bytes are those of the
// whole text, a character split between two writes at a block's end included,
// and a character without a byte is named once, when the file is closed.
TEST_F(MprWriting, LargeFileIsWrittenWholeInBlocks)
{
    mox::testing::ScopedTempDir dir("mpr");
    const std::string path = (dir / "a.mpr").string();
    CMprFile mpr(2, runLog.get());
    ASSERT_TRUE(mpr.OpenFile(path));
    std::string expected;
    for (int i = 0; i < 60000; ++i) {
        mpr.WriteText("KM", "Größe ✓ " + std::to_string(i), false, true);
        expected += "KM=\"Gr\xF6\xDF"
                    "e ? "
                    + std::to_string(i) + "\"\r\n";
    }
    // Up to the next block's end, then "ö" in two writes across it.
    const std::size_t block = std::size_t(1) << 20;
    const std::size_t pending = mpr.Text().size();
    ASSERT_LT(pending, block);
    const std::string fill(block - pending - 1, 'a');
    mpr.WriteRaw(fill, false);
    mpr.WriteChars("ö", 0, 1, false);
    EXPECT_LE(mpr.Text().size(), 1u); // the block went to disk, the split character waits
    mpr.WriteChars("ö", 1, 2, true);
    expected += fill + "\xF6\r\n!\r\n";
    EXPECT_TRUE(list->At(2).empty());
    ASSERT_TRUE(mpr.Close());
    const std::string bytes = mox::testing::readFile(path);
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
    ASSERT_EQ(list->At(2).size(), 1u);
    EXPECT_NE(list->At(2)[0].find("✓"), std::string::npos);
    EXPECT_EQ(EntriesOf(dir), 1);
}

// Plain text takes exactly its room: every length up to a few words, line
// ends anywhere (all of them, none, runs at a word's end), each byte's CR LF
// as the file has it. (Under the address sanitizer a store past the room
// shows.)
TEST(MprFile, EncodePlainFillsExactlyItsRoom)
{
    mox::fuzz::Rng random{4646};
    for (std::size_t length = 0; length < 80; ++length) {
        for (int variant = 0; variant < 6; ++variant) {
            std::string text(length, 'A');
            for (std::size_t i = 0; i < length; ++i)
                if (variant == 1 || (variant == 2 && i % 8 == 7)
                    || (variant >= 3 && random.below(unsigned(variant)) == 0))
                    text[i] = '\n';
            std::string expected;
            for (char ch : text)
                expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            std::string out = "stale";
            ASSERT_TRUE(CMprFile::EncodePlain(text, out)) << length << "/" << variant;
            EXPECT_EQ(out, expected) << length << "/" << variant;
        }
    }
}

// Lines made elsewhere with their bytes (a worker's block) go into the file
// as the same lines written as text would: between texts with characters of
// several bytes, after a character whose second byte is still to come (the
// lines then take the text's way), and in memory. Text that is not plain has
// no such bytes.
TEST_F(MprWriting, LinesWithTheirBytesGiveTheFileOfTheLines)
{
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "$E" + std::to_string(i) + "\nKL\nX=" + std::to_string(i * 7) + ".5\nY=@-3\n\n";
    std::string bytes;
    ASSERT_TRUE(CMprFile::EncodePlain(lines, bytes));
    std::string notPlain = "x";
    EXPECT_FALSE(CMprFile::EncodePlain("X=\u00f6\n", notPlain));
    EXPECT_TRUE(notPlain.empty());

    mox::testing::ScopedTempDir dir("mpr");
    auto write = [&](const std::string& name, bool withBytes) {
        CMprFile mpr(2, runLog.get());
        const std::string path = (dir / name).string();
        if (name.empty())
            mpr.OpenInMemory(3);
        else
            EXPECT_TRUE(mpr.OpenFile(path));
        mpr.WriteText("KM", "Gr\u00f6\u00dfe", false, true);
        for (int round = 0; round < 3; ++round) {
            if (withBytes)
                mpr.WriteCleanLines(lines, bytes);
            else
                mpr.WriteCleanLines(lines);
            mpr.WriteChars("\u00f6", 0, round == 1 ? 1 : 2, false);
        }
        mpr.WriteChars("\u00f6", 1, 2, true);
        if (name.empty())
            return mpr.FileBytes();
        EXPECT_TRUE(mpr.Close());
        return mox::testing::readFile(path);
    };
    // The split character takes the lines' first byte into a character of
    // two bytes that Windows-1252 has not, and the second byte at the end
    // stands alone: "?" each, named in the log either way.
    const std::string expected = write("a.mpr", false);
    const std::vector<std::string> warnings = list->At(2);
    EXPECT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
    EXPECT_NE(expected.find(bytes), std::string::npos);
    EXPECT_NE(expected.find("\r\n?E0\r\nKL\r\n"), std::string::npos);
    list->messages.clear();
    EXPECT_TRUE(write("b.mpr", true) == expected);
    EXPECT_EQ(list->At(2), warnings);
    EXPECT_TRUE(write("", true) == write("", false));
}

// A file abandoned after blocks went to disk leaves no trace: the old file
// as it was, no temporary file beside it.
TEST_F(MprWriting, AbandonedFileLeavesTheOldOne)
{
    mox::testing::ScopedTempDir dir("mpr");
    const std::string path = OldProgramIn(dir);
    {
        CMprFile mpr(2, runLog.get());
        ASSERT_TRUE(mpr.OpenFile(path));
        for (int i = 0; i < 100000; ++i)
            mpr.WriteText("KM", "a line long enough to fill blocks", false, true);
        EXPECT_EQ(EntriesOf(dir), 2);
    }
    EXPECT_EQ(mox::testing::readFile(path), "old program\r\n");
    EXPECT_EQ(EntriesOf(dir), 1);
    EXPECT_FALSE(list->Has("wird erzeugt")) << "no file was made";
}

TEST_F(MprWriting, CompleteFileReplacesTheOldOne)
{
    mox::testing::ScopedTempDir dir("mpr");
    const std::string path = OldProgramIn(dir);
    CMprFile mpr(2, runLog.get());
    ASSERT_TRUE(mpr.OpenFile(path));
    mpr.WriteRaw("[H", true);
    EXPECT_EQ(mox::testing::readFile(path), "old program\r\n");
    // Said when the file goes in place, not when it is opened.
    EXPECT_FALSE(list->Has("wird erzeugt"));
    EXPECT_TRUE(mpr.Close());
    EXPECT_EQ(mox::testing::readFile(path), "[H\r\n!\r\n");
    EXPECT_TRUE(list->Has("MPR-Datei [" + path + "] wird erzeugt"));
}

TEST_F(MprWriting, DirectoryThatCannotTakeTheFileFailsAtOpenWithTheReason)
{
    mox::testing::ScopedTempDir dir("mpr");
    std::ofstream((dir / "datei").string()) << "no folder\n";
    fs::create_directory(dir / "ordner.mpr");
    // The reason in the program's words, not the system's (a job from cron
    // runs in the C locale, whose reasons are English).
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent-dir/a.mpr", "Datei oder Ordner nicht vorhanden"},
        {(dir / "datei" / "a.mpr").string(), "ein Teil des Pfades ist kein Ordner"},
        {(dir / "ordner.mpr").string(), "an dieser Stelle steht ein Ordner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        list->messages.clear();
        CMprFile mpr(2, runLog.get());
        EXPECT_FALSE(mpr.OpenFile(c.path));
        EXPECT_FALSE(mpr.IsOpen());
        ASSERT_EQ(list->At(3).size(), 1u);
        EXPECT_EQ(list->At(3)[0], "MPR-Datei [" + c.path + "] kann nicht geöffnet werden: " + c.reason);
    }
    // A folder the user may not write in; root may write anywhere, so the
    // open is tried as an unprivileged user.
    fs::create_directory(dir / "zu");
    fs::permissions(dir / "zu", fs::perms(0555));
    const std::string closed = (dir / "zu" / "a.mpr").string();
    list->messages.clear();
    EXPECT_EQ(mox::testing::runUnprivileged([&] {
                  CMprFile mpr(2, runLog.get());
                  if (mpr.OpenFile(closed))
                      return 1;
                  const std::vector<std::string> errors = list->At(3);
                  return errors
                                 == std::vector<std::string>{"MPR-Datei [" + closed
                                                             + "] kann nicht geöffnet werden: keine Berechtigung"}
                             ? 0
                             : 2;
              }),
              0);
}

// The reasons of failed file operations that users meet most come from the
// program's texts whatever the locale; any other is the system's own.
TEST_F(MprWriting, CommonReasonsOfFailedFileOperationsAreTheProgramsOwn)
{
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {EACCES, "keine Berechtigung"},
        {EPERM, "keine Berechtigung"},
        {ENOENT, "Datei oder Ordner nicht vorhanden"},
        {ENOTDIR, "ein Teil des Pfades ist kein Ordner"},
        {ENOSPC, "kein Platz mehr auf dem Datenträger"},
        {EDQUOT, "der dem Benutzer zugeteilte Speicherplatz ist erschöpft"},
        {EROFS, "das Dateisystem ist schreibgeschützt"},
        {EISDIR, "an dieser Stelle steht ein Ordner"},
        {EIO, std::strerror(EIO)},
        {ENAMETOOLONG, std::strerror(ENAMETOOLONG)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runLog->SystemReason(c.code), c.reason) << c.code;
    // A module whose texts lack them says the system's words.
    const CRunLog bare(log.get(), [](std::uint32_t) { return std::optional<std::string>(); });
    EXPECT_EQ(bare.SystemReason(EROFS), std::strerror(EROFS));
    EXPECT_TRUE(list->messages.empty()) << "a missing reason is no missing text";
}

// In a folder that others may write in, one of them can rename a file of
// their own over the temporary file while the program is written: the run
// never ends with that file as its MPR file and a good word. Renamed before
// the file is put in place, the former file stays; renamed in the moment
// between the check and the rename, the file in place is not the one
// written, and that is the error.
std::string g_neighbours;
void RenameNeighboursOver(const std::string& temporary)
{
    ASSERT_EQ(std::rename(g_neighbours.c_str(), temporary.c_str()), 0) << std::strerror(errno);
}

TEST_F(MprWriting, AFileSwappedInWhileWrittenIsAnError)
{
    mox::testing::ScopedTempDir dir("mpr");
    const std::string path = OldProgramIn(dir);
    g_neighbours = (dir / "nachbar.mpr").string();
    const std::string neighboursProgram = "[H\r\n<100 \\WerkStck\\\r\n!\r\n";

    // While blocks go to the temporary file.
    {
        CMprFile mpr(2, runLog.get());
        ASSERT_TRUE(mpr.OpenFile(path));
        for (int i = 0; i < 100000; ++i)
            mpr.WriteText("KM", "a line long enough to fill blocks", false, true);
        std::string temporary;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with(".a.mpr."))
                temporary = entry.path().string();
        ASSERT_FALSE(temporary.empty());
        std::ofstream(g_neighbours, std::ios::binary) << neighboursProgram;
        RenameNeighboursOver(temporary);
        EXPECT_FALSE(mpr.Close());
    }
    EXPECT_EQ(mox::testing::readFile(path), "old program\r\n");
    EXPECT_EQ(EntriesOf(dir), 1);
    ASSERT_EQ(list->At(3).size(), 1u);
    EXPECT_NE(list->At(3)[0].find("[" + path + "]: an ihrer Stelle steht eine andere Datei als die geschriebene"),
              std::string::npos)
        << list->At(3)[0];

    // Between the check and the rename.
    std::ofstream(g_neighbours, std::ios::binary) << neighboursProgram;
    mox::sys::FileReplacement::setBeforeRenameForTesting(RenameNeighboursOver);
    CMprFile mpr(2, runLog.get());
    ASSERT_TRUE(mpr.OpenFile(path));
    mpr.WriteRaw("[H", true);
    const bool closed = mpr.Close();
    mox::sys::FileReplacement::setBeforeRenameForTesting(nullptr);
    EXPECT_FALSE(closed);
    EXPECT_EQ(list->At(3).size(), 2u);
    EXPECT_EQ(mox::testing::readFile(path), neighboursProgram) << "the rename put the neighbour's file in place";
}

// A folder that the members of a group may write in (without the sticky bit)
// is told as one that everybody may write in; the user's own group of the
// usual scheme (named as the user, no further members) is the user alone.
TEST_F(MprWriting, AFolderThatAGroupMayWriteInIsAWarning)
{
    mox::testing::ScopedTempDir dir("mpr");
    const std::string path = (dir / "a.mpr").string();
    const auto warningsFor = [&](gid_t group, mode_t mode) {
        list->messages.clear();
        EXPECT_EQ(::chown(dir.str().c_str(), ::geteuid(), group), 0) << std::strerror(errno);
        EXPECT_EQ(::chmod(dir.str().c_str(), mode), 0);
        CMprFile mpr(2, runLog.get());
        EXPECT_TRUE(mpr.OpenFile(path));
        mpr.WriteRaw("[H", true);
        EXPECT_TRUE(mpr.Close());
        return list->At(2);
    };
    // A group of the user's that is not the user's own: root may take any.
    std::vector<gid_t> groups(std::size_t(::getgroups(0, nullptr)) + 1);
    groups.resize(std::size_t(::getgroups(int(groups.size()), groups.data())));
    if (::geteuid() == 0)
        groups.push_back(100);
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const gid_t own = user->pw_gid;
    const std::string ownName = user->pw_name;
    std::optional<gid_t> shared;
    for (gid_t g : groups) {
        const group* entry = ::getgrgid(g);
        if (g != own || !entry || entry->gr_name != ownName)
            shared = g;
    }
    const group* ownEntry = ::getgrgid(own);
    if (ownEntry && ownEntry->gr_name == ownName && (!ownEntry->gr_mem || !ownEntry->gr_mem[0]))
        EXPECT_TRUE(warningsFor(own, 02775).empty()) << "the user's own group";
    if (!shared)
        GTEST_SKIP() << "the user is in no group besides their own";
    const std::vector<std::string> warnings = warningsFor(*shared, 02775);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "In den Ordner [" + dir.str() + "] der MPR-Datei dürfen die Mitglieder der Gruppe "
                               + std::to_string(*shared)
                               + " schreiben (ohne Sticky-Bit); ein anderer könnte die Datei austauschen");
    EXPECT_TRUE(warningsFor(*shared, 03775).empty()) << "with the sticky bit";
    EXPECT_TRUE(warningsFor(*shared, 02755).empty()) << "the group may only read";
}

// A folder whose access-control list lets another user write in it is told
// as one that a group may write in (setfacl, where the tools and the file
// system have lists).
TEST_F(MprWriting, AFolderThatAListOpensToAnotherUserIsAWarning)
{
    mox::testing::ScopedTempDir dir("mpr");
    ASSERT_EQ(::chmod(dir.str().c_str(), 0700), 0);
    const std::string path = (dir / "a.mpr").string();
    const auto warnings = [&] {
        list->messages.clear();
        CMprFile mpr(2, runLog.get());
        EXPECT_TRUE(mpr.OpenFile(path));
        mpr.WriteRaw("[H", true);
        EXPECT_TRUE(mpr.Close());
        return list->At(2);
    };
    EXPECT_TRUE(warnings().empty());
    if (!fs::exists("/usr/bin/setfacl"))
        GTEST_SKIP() << "no setfacl (scripts/setup.sh installs the acl tools)";
    const std::string neighbour = std::to_string(::geteuid() + 4711);
    if (mox::testing::runProgram({"/usr/bin/setfacl", "-m", "u:" + neighbour + ":rwx", dir.str()}) != 0)
        GTEST_SKIP() << "the file system keeps no lists";
    const std::vector<std::string> told = warnings();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "In den Ordner [" + dir.str() + "] der MPR-Datei darf der Benutzer " + neighbour
                           + " schreiben (Zugriffsliste, ohne Sticky-Bit); ein anderer könnte die Datei austauschen");
    EXPECT_EQ(mox::testing::readFile(path), "[H\r\n!\r\n") << "the file is written all the same";
    ASSERT_EQ(::chmod(dir.str().c_str(), 01770), 0);
    EXPECT_TRUE(warnings().empty()) << "with the sticky bit";
}

// A folder above the MPR folder that another user may write in lets them
// swap the MPR folder with the file in it: told like the MPR folder itself,
// with the folder and why, up to the first folder only its owner may change
// (here the test's own, so that no folder above it counts). The file is
// written all the same.
TEST_F(MprWriting, AFolderAboveTheMprFolderThatAnotherUserMayWriteInIsAWarning)
{
    mox::testing::ScopedTempDir dir("above");
    ASSERT_EQ(::chmod(dir.str().c_str(), 0700), 0);
    const fs::path shared = fs::canonical(dir.path()) / "shared", folder = shared / "mpr";
    fs::create_directories(folder);
    const std::string path = (folder / "a.mpr").string();
    const auto warnings = [&](mode_t mode) {
        EXPECT_EQ(::chmod(shared.c_str(), mode), 0);
        list->messages.clear();
        CMprFile mpr(2, runLog.get());
        EXPECT_TRUE(mpr.OpenFile(path));
        mpr.WriteRaw("[H", true);
        EXPECT_TRUE(mpr.Close());
        return list->At(2);
    };
    EXPECT_TRUE(warnings(0755).empty());
    const std::vector<std::string> told = warnings(0777);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "In den Ordner [" + shared.string() + "] über dem Ordner [" + folder.string()
                           + "] der MPR-Datei darf ein anderer Benutzer schreiben (alle Benutzer dürfen schreiben); er "
                             "könnte den Ordner samt der Datei austauschen");
    EXPECT_EQ(mox::testing::readFile(path), "[H\r\n!\r\n");
    EXPECT_TRUE(warnings(01777).empty()) << "with the sticky bit";
}

} // namespace

// A polygon group whose entities gave no box still names its place: the
// centre of the empty box, the origin, measured from the workpiece's zero point.
TEST_F(MprWriting, PolygonMacroWithoutABoxIsPlacedAtTheOrigin)
{
    CDocConnection connection(log.get());
    connection.Box().ExtendPoint(CPoint3D(-20, -10, 0));
    connection.Box().ExtendPoint(CPoint3D(180, 90, 19));
    CCtrPolygon group(1, nullptr, "P");
    CMacroPolygon macro(130, 0, &group);
    CMprFile mpr(2, runLog.get());
    mpr.OpenInMemory(3);
    macro.Write(mpr, connection);
    EXPECT_TRUE(mpr.Close());
    EXPECT_NE(mpr.Text().find("BR=\"0\"\nHE=\"0\"\nXA=\"20\"\nYA=\"10\"\n"), std::string::npos) << mpr.Text();
}
