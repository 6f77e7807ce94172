/*
 * Pins down the string holder, the line reader and writer, and number parsing that ignores the
 * locale. The text file tests put raw bytes into a fresh directory, open them through CTextFile
 * and compare lines, line numbers and byte positions, or write lines and read the raw bytes back.
 * An encoding is set before the file is opened. The locale tests switch the process-wide numeric
 * locale and restore it, since later tests in the same run share it.
 */
#include "cad/HeapString.h"
#include "cad/NumberText.h"
#include "cad/TextFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(HeapString, AssignTakesHeadOrTail)
{
    struct Case {
        const char* text;
        // Zero takes the whole text, a positive count the head, a negative count the tail: -2
        // turns "abcdef" into "ef". A count beyond the length, as -5 on "ab", is cut to the text.
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 0, "abcdef"}, {"abcdef", 2, "ab"}, {"abcdef", -2, "ef"},
        {"ab", -5, "ab"},        {"ab", 5, "ab"},     {"", 0, ""},
    };
    for (const Case& c : cases) {
        CHeapString s;
        EXPECT_TRUE(s.Assign(c.text, c.n));
        EXPECT_STREQ(s.CStr(), c.expected) << c.text << " " << c.n;
        EXPECT_TRUE(s.IsSet());
    }
    CHeapString s("x");
    EXPECT_TRUE(s.Assign(nullptr));
    // Assigning null succeeds and leaves the string unset, yet CStr still gives an empty text. The
    // empty text in the table above counts as set.
    EXPECT_FALSE(s.IsSet());
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.Length(), 0);
}

TEST(HeapString, AssignFromItsOwnText)
{
    CHeapString s("hello world");
    // The source lies inside the string's own buffer, so the new text has to be copied before the
    // old buffer is released or overwritten.
    EXPECT_TRUE(s.Assign(s.CStr() + 6));
    EXPECT_STREQ(s.CStr(), "world");
}

TEST(HeapString, AppendAndAllocate)
{
    CHeapString s;
    EXPECT_GT(s.Append("ab"), 0);
    EXPECT_GT(s.Append("cdef", 2), 0);
    EXPECT_STREQ(s.CStr(), "abcd");
    EXPECT_EQ(s.Append(nullptr), 0);
    EXPECT_STREQ(s.CStr(), "abcd");
    EXPECT_EQ(Allocate(5, s), 8);
    EXPECT_EQ(Allocate(0, s), 0);
    EXPECT_FALSE(s.IsSet());
    EXPECT_EQ(Allocate(-3, s), 0);
}

TEST(HeapString, FindCharAtAndCompare)
{
    CHeapString s("hello");
    EXPECT_EQ(s.Find("lo", 0, false), 3);
    EXPECT_EQ(s.Find("lo", 4, false), -1);
    EXPECT_EQ(s.Find("LL", 0, true), 2);
    EXPECT_EQ(s.Find("LL", 0, false), -1);
    EXPECT_EQ(s.Find("x", 99, false), -1);
    EXPECT_EQ(s.Find(nullptr, 0, false), -1);
    EXPECT_EQ(s.CharAt(1), 'e');
    EXPECT_EQ(s.CharAt(5), 0);
    EXPECT_EQ(s.CharAt(-1), 0);
    EXPECT_EQ(CHeapString().CharAt(0), 0);
    EXPECT_TRUE(s.Equals("hello"));
    EXPECT_LT(s.Compare("world"), 0);
    EXPECT_EQ(s.CompareN("help", 3), 0);
    EXPECT_EQ(s.CompareNTrimmed(" \thelp", 3), 0);
    EXPECT_NE(s.CompareN("help", 4), 0);
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/mox_cad_textfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
        // statement, so the file is complete before a test opens it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir_;
};

TEST_F(TextFileTest, EveryLineEndingAndALastLineWithoutOne)
{
    Write("a.txt", "A\r\nB\nC\rD");
    CTextFile f;
    ASSERT_TRUE(f.OpenRead(dir_.c_str(), "a", ".txt", 80));
    const char* expected[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.ReadLine()) << i;
        EXPECT_STREQ(f.Text(), expected[i]);
        EXPECT_EQ(f.LineNumber(), i + 1);
        if (i == 0) {
            // A, CR and LF take bytes 0 to 2, so B starts at 3.
            EXPECT_EQ(f.NextLinePosition(), 3);
        }
    }
    EXPECT_FALSE(f.ReadLine());
    EXPECT_FALSE(f.ReadLine());
}

TEST_F(TextFileTest, LfCrIsOneEndingAndEmptyLinesCount)
{
    // LF CR after x is one ending, but LF LF and CR CR are two each, which yields the empty lines
    // after y and z. Nothing follows the last CR, so no sixth line appears.
    Write("b.txt", "x\n\ry\n\nz\r\r");
    CTextFile f;
    ASSERT_TRUE(f.OpenRead(dir_.c_str(), "b", ".txt", 4));
    std::string got;
    while (f.ReadLine())
        got += std::string("[") + f.Text() + "]";
    EXPECT_EQ(got, "[x][y][][z][]");
}

TEST_F(TextFileTest, LongLineGrowsTheBuffer)
{
    const std::string line(500, 'q');
    Write("c.txt", line + "\r\nshort\r\n");
    CTextFile f;
    ASSERT_TRUE(f.OpenRead(dir_.c_str(), "c", ".txt", 80));
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(std::string(f.Text()), line);
    EXPECT_EQ(f.LineLength(), 500);
    EXPECT_GE(f.BufferCapacity(), 502);
    ASSERT_TRUE(f.ReadLine());
    EXPECT_STREQ(f.Text(), "short");
    EXPECT_EQ(f.LineStart(), 502);
}

TEST_F(TextFileTest, SeekToLineStartReadsTheLineAgain)
{
    Write("d.txt", "one\r\ntwo\r\nthree\r\n");
    CTextFile f;
    ASSERT_TRUE(f.OpenRead(dir_.c_str(), "d", ".txt", 80));
    ASSERT_TRUE(f.ReadLine());
    ASSERT_TRUE(f.ReadLine());
    const long start = f.LineStart();
    ASSERT_TRUE(f.ReadLine());
    ASSERT_TRUE(f.Seek(start));
    // After a jump to a byte offset the count of lines before it is unknown, hence -1; Rewind
    // knows its place and counts from 1 again.
    EXPECT_EQ(f.LineNumber(), -1);
    ASSERT_TRUE(f.ReadLine());
    EXPECT_STREQ(f.Text(), "two");
    EXPECT_TRUE(f.Rewind());
    ASSERT_TRUE(f.ReadLine());
    EXPECT_STREQ(f.Text(), "one");
    EXPECT_EQ(f.LineNumber(), 1);
}

TEST_F(TextFileTest, ClosedAndMissingFiles)
{
    CTextFile f;
    EXPECT_FALSE(f.ReadLine());
    EXPECT_FALSE(f.WriteLine("x"));
    EXPECT_FALSE(f.Rewind());
    EXPECT_FALSE(f.Seek(0));
    EXPECT_FALSE(f.OpenRead(dir_.c_str(), "missing", ".dxf"));
    EXPECT_FALSE(f.OpenRead(nullptr, "a", ".txt"));
    EXPECT_EQ(f.BuildPath(nullptr, "a", ".b"), nullptr);
    EXPECT_STREQ(f.BuildPath("/x", "name", ".dxf"), "/x/name.dxf");
    // Without a name the slash goes too, and the extension is joined straight to the directory;
    // the next case passes a full path as the directory.
    EXPECT_STREQ(f.BuildPath("/x", nullptr, ".dxf"), "/x.dxf");
    EXPECT_STREQ(f.BuildPath("/x/y.dxf", nullptr, nullptr), "/x/y.dxf");
}

TEST_F(TextFileTest, WritesLines)
{
    CTextFile f;
    ASSERT_TRUE(f.OpenWrite(dir_.c_str(), "w", ".txt"));
    EXPECT_TRUE(f.WriteLine("first"));
    EXPECT_TRUE(f.WriteLine("Maß"));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(Read("w.txt"), "first\nMa\xc3\x9f\n");
}

TEST_F(TextFileTest, Windows1252AtTheBorder)
{
    // "Maß 20€" in Windows-1252 bytes.
    Write("e.txt", "Ma\xdf 20\x80\r\nplain\r\n");
    CTextFile f;
    f.SetEncoding(CTextFile::Encoding::Windows1252);
    ASSERT_TRUE(f.OpenRead(dir_.c_str(), "e", ".txt", 80));
    ASSERT_TRUE(f.ReadLine());
    // The text is UTF-8 and ten bytes long here, while lengths and positions go on counting the
    // seven bytes in the file.
    EXPECT_STREQ(f.Text(), "Ma\xc3\x9f 20\xe2\x82\xac");
    EXPECT_EQ(f.LineLength(), 7); // bytes in the file
    EXPECT_EQ(f.NextLinePosition(), 9);
    ASSERT_TRUE(f.ReadLine());
    EXPECT_STREQ(f.Text(), "plain");

    CTextFile out;
    out.SetEncoding(CTextFile::Encoding::Windows1252);
    ASSERT_TRUE(out.OpenWrite(dir_.c_str(), "o", ".txt"));
    // The last character has no byte in Windows-1252 and comes out as one question mark, not one
    // for each of its three UTF-8 bytes.
    EXPECT_TRUE(out.WriteLine("Ma\xc3\x9f 20\xe2\x82\xac \xe4\xb8\xad"));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(Read("o.txt"), "Ma\xdf 20\x80 ?\n");
}

TEST_F(TextFileTest, RandomEndingsSplitLikeAReferenceSplitter)
{
    // Lines, their positions and the endings together cover the file exactly.
    unsigned state = 99;
    // A fixed seed repeats the same texts in each run. The upper bits are used because the low
    // bits of such a generator cycle quickly.
    auto next = [&state]() { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 50; ++round) {
        std::string bytes;
        const int n = int(next() % 400);
        for (int i = 0; i < n; ++i) {
            const unsigned r = next() % 10;
            bytes += r == 0 ? '\r' : r == 1 ? '\n' : char('a' + r);
        }
        if (round % 7 == 0)
            bytes += std::string(300, 'z'); // longer than the buffer
        Write("r.txt", bytes);
        std::vector<std::string> expected;
        size_t i = 0;
        while (i < bytes.size()) {
            const size_t e = bytes.find_first_of("\r\n", i);
            if (e == std::string::npos) {
                expected.push_back(bytes.substr(i));
                break;
            }
            expected.push_back(bytes.substr(i, e - i));
            i = e + 1;
            // Two different ending bytes in a row are one ending, two equal ones are two: after
            // "\r\n" i has moved by 2, after "\n\n" by 1 for each.
            if (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n') && bytes[i] != bytes[e])
                ++i;
        }
        CTextFile f;
        ASSERT_TRUE(f.OpenRead(dir_.c_str(), "r", ".txt", 8));
        std::vector<std::string> got;
        long position = 0;
        while (f.ReadLine()) {
            EXPECT_EQ(f.LineStart(), position);
            position = f.NextLinePosition();
            got.emplace_back(f.Text());
            // Stops a reader that no longer advances; there cannot be more lines than bytes.
            ASSERT_LE(got.size(), bytes.size() + 1);
        }
        EXPECT_EQ(got, expected) << round;
        EXPECT_EQ(position, long(bytes.size())) << round;
    }
}

TEST_F(TextFileTest, FailedWriteIsReported)
{
    CTextFile f;
    // /dev/full opens normally but refuses writes for lack of space. WriteLine itself has to
    // report that, so it cannot leave the text in a buffer until Close.
    if (!f.OpenWrite("/dev", "full", nullptr))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(f.WriteLine("nothing fits"));
}

class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null locale only asks for the current name. It is copied, because a later setlocale
        // call may overwrite the returned text.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        // Without the German locale the test would check nothing: it fails
        // instead (scripts/setup.sh generates de_DE.UTF-8).
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is not installed";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    std::string saved_;
};

TEST_F(GermanLocale, NumbersIgnoreTheLocale)
{
    // Under a German locale strtod would stop at the point of "1.5".
    struct Case {
        const char* text;
        double value;
        // Counts from the start of the text, leading blanks included: two blanks and "-2.25e2"
        // give 9. It is 0 when no number was found, and an overflowing "1e400" is still consumed
        // whole.
        int consumed;
    };
    const Case cases[] = {
        {"1.5", 1.5, 3}, {"  -2.25e2x", -225.0, 9}, {"+.5", 0.5, 3},    {"1,5", 1.0, 1}, {"abc", 0.0, 0}, {"", 0.0, 0},
        {"-", 0.0, 0},   {"1e400", HUGE_VAL, 5},    {"1e-400", 0.0, 6},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(TextToDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    EXPECT_EQ(TextToLong(" -42abc"), -42);
    EXPECT_EQ(TextToLong("+7"), 7);
    EXPECT_EQ(TextToLong("x7"), 0);
    EXPECT_EQ(TextToLong("99999999999999999999999"), LONG_MAX);
    EXPECT_EQ(TextToLong("-99999999999999999999999"), LONG_MIN);
    EXPECT_EQ(TextToDouble(nullptr), 0.0);
}

} // namespace
