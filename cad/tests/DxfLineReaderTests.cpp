// The reader's block-buffered line source: every line ending, lines across
// block boundaries and longer than a block, and seeking back to a line.

#include "DxfTestSupport.h"

#include "cad/DxfLineReader.h"

#include <cstring>

using namespace dxftest;

namespace {

std::vector<std::string> AllLines(const std::string& content, std::vector<long>* starts = nullptr)
{
    TempFile f(content);
    CDxfLineReader r;
    EXPECT_TRUE(r.Open(f.Path().c_str()));
    std::vector<std::string> lines;
    while (r.ReadLine()) {
        EXPECT_EQ(long(std::strlen(r.Text())), r.LineLength());
        lines.emplace_back(r.Text());
        if (starts)
            starts->push_back(r.LineStart());
        EXPECT_EQ(r.LineNumber(), int(lines.size()));
    }
    return lines;
}

} // namespace

TEST(DxfLineReader, EveryLineEnding)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"LF", "a\nbb\n\nc", {"a", "bb", "", "c"}},      {"CR LF", "a\r\nbb\r\n\r\nc\r\n", {"a", "bb", "", "c"}},
        {"CR", "a\rbb\r\rc\r", {"a", "bb", "", "c"}},    {"LF CR", "a\n\rbb\n\r", {"a", "bb"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}}, {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllLines(c.text), c.lines) << c.name;
    }
}

TEST(DxfLineReader, LinesOfEveryShortLengthWithEveryEnding)
{
    // Line ends are searched a word at a time: every length up to three
    // words, each ending, and the ending at every place within a word.
    for (const char* ending : {"\n", "\r\n", "\r", "\n\r"}) {
        std::string text;
        std::vector<std::string> want;
        for (int n = 0; n <= 24; ++n) {
            want.push_back(std::string(size_t(n), char('a' + n % 26)));
            text += want.back() + ending;
        }
        EXPECT_EQ(AllLines(text), want) << "ending " << int(ending[0]) << " " << int(ending[1]);
        // The same without an ending after the last line.
        text.resize(text.size() - std::strlen(ending));
        want.pop_back();
        want.push_back(std::string(24, char('a' + 24)));
        EXPECT_EQ(AllLines(text), want);
    }
}

TEST(DxfLineReader, LinesAcrossBlocksAndLongerThanABlock)
{
    // CR LF pairs fall on every position around the 256 KiB block edge.
    std::string text;
    std::vector<std::string> want;
    for (int i = 0; text.size() < (1u << 18) + 4096; ++i) {
        want.push_back(std::to_string(i * 7));
        text += want.back() + "\r\n";
    }
    const std::string huge(700000, 'x');
    want.push_back(huge);
    text += huge + "\r\n";
    want.push_back("end");
    text += "end";
    std::vector<long> starts;
    const auto got = AllLines(text, &starts);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
    // Positions are byte offsets of the lines in the file.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(text.compare(size_t(starts[i]), got[i].size(), got[i]), 0);

    TempFile f(text);
    CDxfLineReader r;
    ASSERT_TRUE(r.Open(f.Path().c_str()));
    ASSERT_TRUE(r.Seek(starts[want.size() - 2]));
    ASSERT_TRUE(r.ReadLine());
    EXPECT_EQ(r.LineLength(), long(huge.size()));
    ASSERT_TRUE(r.ReadLine());
    EXPECT_STREQ(r.Text(), "end");
    EXPECT_FALSE(r.ReadLine());
    EXPECT_FALSE(r.Seek(-1));
}

// A small file gets a buffer of its size; a file that grew after it was
// opened still reads whole.
TEST(DxfLineReader, SmallBufferGrowsWithAFileThatGrew)
{
    TempFile f("0\nLINE\n");
    CDxfLineReader r;
    ASSERT_TRUE(r.Open(f.Path().c_str()));
    const std::string tail(20000, 'y');
    std::ofstream(f.Path(), std::ios::binary | std::ios::app) << tail << "\nend";
    std::vector<std::string> got;
    while (r.ReadLine())
        got.emplace_back(r.Text());
    EXPECT_EQ(got, (std::vector<std::string>{"0", "LINE", tail, "end"}));
}

TEST(DxfLineReader, DrawingsReadTheSameWithEveryLineEnding)
{
    std::string lf;
    bool codeLine = true;
    for (const char* l : {"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "8", "L", "10", "1.5", "40", "2", "0",
                          "ENDSEC", "0", "EOF"}) {
        lf += std::string(codeLine ? "  " : "") + l + "\n"; // code lines right-aligned, as many writers do
        codeLine = !codeLine;
    }
    for (const char* ending : {"\r\n", "\r", "\n\r"}) {
        std::string text = "\xEF\xBB\xBF"; // a byte-order mark before the first code line
        for (char c : lf)
            text += c == '\n' ? std::string(ending) : std::string(1, c);
        CPlainDrawing d;
        ASSERT_EQ(LoadText(d, text).code, 0);
        auto circles = Entities(d, CDxfEntity::kCircle);
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(Real(*circles[0], 10), 1.5);
        EXPECT_EQ(Real(*circles[0], 40), 2.0);
    }
}
