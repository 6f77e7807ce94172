/*
 * Checks the XML trace file: the layout of a record, the escaping, the backup and the stylesheet
 * beside it. Its main rule is that the file is a complete document after a record has been
 * written, so the tests run xmllint on it between writes and finally turn it into a table with
 * xsltproc. Nesting depth and the note that the stylesheet was written are shared by the class,
 * not held by a channel, so tests depend on a fresh state or reset it themselves.
 */
#include "base/QTraceXmlFile.h"
#include "base/tests/TraceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tracetest;

namespace {

// Names the stylesheet without a directory, so a reader looks for it beside the trace file.
const std::string header = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                           "<?xml-stylesheet href=\"quorin_trace.xsl\" type=\"text/xsl\" ?>\r\n"
                           "<quorin_trace>\r\n";
// Closes the document after each record; the next record is placed before it. A file with other
// content at its end is therefore not continued.
const std::string footer = "</quorin_trace>\r\n";

class XmlTrace : public TraceTest {
protected:
    void SetUp() override
    {
        // The base comes first because path needs the directory it prepares.
        TraceTest::SetUp();
        trace.configure(0, 0, 2, CQTraceChannel::KindXmlFile, 1000000, false);
        trace.setXmlFileName(path("t.xml"));
    }
    // Needs xmllint on the machine. The tool only checks here and prints no document; its exit
    // status 0 means well formed.
    bool wellFormed(const std::string& name) { return runTool({"xmllint", "--noout", path(name)}) == 0; }

    CQTrace trace;
};

TEST_F(XmlTrace, ElementCarriesEveryDetail)
{
    CQTraceXmlFile channel;
    channel.setInfo(0xFF);
    CQString out;
    // Level 2 opens a step before the element is written, which gives indent 1, one star and four
    // blanks in front. Unlike the text layout, the ids and the line number have no leading zeros,
    // while the level keeps its four digits.
    channel.formatRecord(2, "c:\\src\\main.cpp", 42, "Loader", "a<b", out);
    EXPECT_EQ(out, "    <trace processid=\"1234\" threadid=\"5678\" tracelevel=\"0002\" source=\"Loader\" "
                   "file=\"main.cpp\" line=\"42\" indent=\"1\" indentstar=\"*\">\r\n"
                   "        <timestamp>2024-05-06 07:08:09</timestamp>\r\n"
                   "        <text>a&lt;b</text>\r\n"
                   "    </trace>\r\n");
}

TEST_F(XmlTrace, FileIsWellFormedAfterEveryRecord)
{
    trace.write(1, nullptr, 0, nullptr, "first");
    EXPECT_EQ(read("t.xml"), header
                                 + "<trace indent=\"0\" indentstar=\"\">\r\n"
                                   "    <text>first</text>\r\n"
                                   "</trace>\r\n"
                                 + footer);
    EXPECT_TRUE(wellFormed("t.xml"));
    // The same mask keeps the channel and its file; only the details are switched on, so the
    // second kind of record follows the first in one document.
    trace.configure(0, 0xFF, 2, CQTraceChannel::KindXmlFile, 1000000, false);
    // Quotes and markup, line breaks, control characters, UTF-8 text and a byte that is no valid
    // UTF-8: each could break the document if it were copied unchanged.
    const char* texts[] = {"say \"hi\" & <go>", "line\r\nbreak", "ctrl\x01\x1f\ttab", "\xC3\xA4 \xE2\x82\xAC", "\xFF"};
    for (const char* text : texts) {
        // Level -1 has the bits for opening and closing both set and so leaves the depth alone.
        trace.write(-1, "x\"y.cpp", 1, "it's", text);
        EXPECT_TRUE(wellFormed("t.xml")) << text;
    }
    const std::string file = read("t.xml");
    EXPECT_EQ(file.substr(file.size() - footer.size()), footer);
    EXPECT_NE(file.find("tracelevel=\"ffffffff\" source=\"it&apos;s\" file=\"x&quot;y.cpp\""), std::string::npos);
}

struct EscapeCase {
    const char* name;
    const char* text;
    const char* expected;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

// Needs no trace fixture, since escape is a static function that works on its argument alone.
class XmlEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscape, GivesIsoLatinCharacterData)
{
    CQString text = GetParam().text;
    // Replaces the text in place.
    CQTraceXmlFile::escape(text);
    EXPECT_EQ(text, GetParam().expected);
}

// The result is ISO 8859-1, as the file header declares: a UTF-8 character up to 255 becomes one
// byte, and a higher one a numeric reference, so the bytes E2 82 AC (U+20AC) give &#8364;. Text
// that already looks escaped is escaped again, so escape must run exactly once. Some literals are
// split because a following letter such as b would be read as another digit of the hexadecimal
// escape.
const EscapeCase escapeCases[] = {
    {"Specials", "<a href='x'>\"&\"</a>", "&lt;a href=&apos;x&apos;&gt;&quot;&amp;&quot;&lt;/a&gt;"},
    {"EntityIsEscapedAgain", "&amp;", "&amp;amp;"},
    {"LineBreaksDeleted", "one\r\ntwo\nthree\r", "onetwothree"},
    {"ControlCharactersDropped",
     "a\x01"
     "b\x1f"
     "c\td\x7f",
     "abc\td\x7f"},
    {"LatinCharacterAsOneByte", "\xC3\xA4", "\xE4"},
    {"BeyondLatinAsReference", "\xE2\x82\xAC \xF0\x9F\x98\x80", "&#8364; &#128512;"},
    {"NonCharacterDropped",
     "a\xEF\xBF\xBF"
     "b",
     "ab"},
    {"StrayByteTakenAsLatin", "\xE4x", "\xE4x"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlEscape, ::testing::ValuesIn(escapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmlTrace, ClosingAtDepthZeroGoesBelowZero)
{
    trace.configure(0, 0x80, 2, CQTraceChannel::KindXmlFile, 1000000, false);
    trace.write(4, nullptr, 0, nullptr, "close");
    EXPECT_EQ(CQTraceXmlFile::xmlDepth(), -1);
    // Level 1 neither opens nor closes, so this record shows the depth of -1 as it is.
    trace.write(1, nullptr, 0, nullptr, "below");
    // Opening leads from -1 to 0, so this record is still not indented; only the next one reaches
    // depth 1 and gets four blanks and a star.
    trace.write(2, nullptr, 0, nullptr, "open");
    trace.write(2, nullptr, 0, nullptr, "deeper");
    const std::string file = read("t.xml");
    // The line break at the start of the search text proves that no blank precedes the element.
    EXPECT_NE(file.find("\r\n<trace indent=\"-1\" indentstar=\"\">\r\n    <text>below</text>\r\n</trace>\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("\r\n<trace indent=\"0\" indentstar=\"\">\r\n    <text>open</text>"), std::string::npos);
    EXPECT_NE(file.find("\r\n    <trace indent=\"1\" indentstar=\"*\">\r\n        <text>deeper</text>\r\n    "
                        "</trace>\r\n"),
              std::string::npos);
}

TEST_F(XmlTrace, FileBeyondItsSizeBecomesACompleteBackup)
{
    // The header alone is longer than 100 bytes, so any record takes the file over its limit.
    trace.configure(0, 0, 2, CQTraceChannel::KindXmlFile, 100, false);
    trace.write(1, nullptr, 0, nullptr, "first");
    EXPECT_FALSE(exists("t.xml"));
    // The backup includes the closing tag, so it can be read as a document by itself.
    EXPECT_EQ(read("t.xml.bak"),
              header + "<trace indent=\"0\" indentstar=\"\">\r\n    <text>first</text>\r\n" + "</trace>\r\n" + footer);
    EXPECT_TRUE(wellFormed("t.xml.bak"));
    trace.write(1, nullptr, 0, nullptr, "second");
    EXPECT_NE(read("t.xml.bak").find("second"), std::string::npos); // replaced the older backup
    // With 1000 bytes the third record fits and the file stays in place.
    trace.configure(0, 0, 2, CQTraceChannel::KindXmlFile, 1000, false);
    trace.write(1, nullptr, 0, nullptr, "third");
    EXPECT_TRUE(wellFormed("t.xml"));
    EXPECT_NE(read("t.xml").find("third"), std::string::npos);
}

TEST_F(XmlTrace, KeptOpenFileStaysWellFormed)
{
    trace.setFlags(CQTraceChannel::FlagKeepOpen);
    for (int i = 0; i < 3; ++i) {
        trace.write(1, nullptr, i, nullptr, "kept");
        // The check reads the file while the channel still holds it open, so record and closing
        // tag must both have reached it by then.
        EXPECT_TRUE(wellFormed("t.xml"));
    }
}

TEST_F(XmlTrace, FileNotEndingWithTheClosingTagIsLeftAlone)
{
    // Well-formed XML, but without the closing tag of a trace file. Adding a record would damage a
    // document that belongs to something else.
    const std::string foreign = "<?xml version=\"1.0\"?>\n<notes>\n  <keep>this</keep>\n</notes>\n";
    {
        std::ofstream(path("t.xml"), std::ios::binary) << foreign;
    }
    trace.write(1, nullptr, 0, nullptr, "one");
    trace.write(1, nullptr, 0, nullptr, "two");
    EXPECT_EQ(read("t.xml"), foreign);
    // The file is refused twice but reported once.
    ASSERT_EQ(environment.errors.size(), 1u);
    EXPECT_NE(environment.errors[0].find(path("t.xml")), CQString::npos);
    EXPECT_NE(environment.errors[0].find("</quorin_trace>"), CQString::npos) << environment.errors[0];

    // A file shorter than the closing tag is no trace file either.
    {
        std::ofstream(path("t.xml"), std::ios::binary) << "x";
    }
    trace.write(1, nullptr, 0, nullptr, "three");
    EXPECT_EQ(read("t.xml"), "x");

    // An empty file has nothing to lose: it becomes a trace file.
    {
        // Opening for output cuts the file to zero bytes, and the temporary closes it at once.
        std::ofstream(path("t.xml"), std::ios::binary);
    }
    // The same channel writes again, so the earlier refusals have not shut it off.
    trace.write(1, nullptr, 0, nullptr, "four");
    EXPECT_TRUE(wellFormed("t.xml"));
}

TEST_F(XmlTrace, StylesheetIsWrittenOnceBesideTheFirstFile)
{
    trace.write(1, nullptr, 0, nullptr, "x");
    EXPECT_EQ(read("quorin_trace.xsl"), CQTraceXmlFile::stylesheetText());
    // Removed so that a second writing would be noticed.
    std::filesystem::remove(dir / "quorin_trace.xsl");
    // Once per module: neither the same directory nor another one gets it again.
    std::filesystem::create_directories(dir / "other");
    trace.setXmlFileName(path("other/t.xml"));
    trace.write(1, nullptr, 0, nullptr, "y");
    EXPECT_TRUE(exists("other/t.xml"));
    EXPECT_FALSE(exists("other/quorin_trace.xsl"));
    EXPECT_FALSE(exists("quorin_trace.xsl"));
}

TEST_F(XmlTrace, ExistingStylesheetIsKeptAndDimZeroWritesOnlyTheStylesheet)
{
    std::filesystem::create_directories(dir / "sub");
    {
        std::ofstream(path("sub/quorin_trace.xsl")) << "mine";
    }
    trace.configure(0, 0, 0, CQTraceChannel::KindXmlFile, 1000000, false);
    trace.setXmlFileName(path("sub/t.xml"));
    // The existing stylesheet is not overwritten, and dim 0 keeps the trace file itself away.
    trace.write(1, nullptr, 0, nullptr, "x");
    EXPECT_EQ(read("sub/quorin_trace.xsl"), "mine");
    EXPECT_FALSE(exists("sub/t.xml"));

    // Without the reset the class would regard the stylesheet as done, and the new directory would
    // get none.
    CQTraceXmlFile::resetModuleState();
    trace.setXmlFileName(path("t.xml"));
    trace.write(1, nullptr, 0, nullptr, "x");
    EXPECT_TRUE(exists("quorin_trace.xsl"));
    EXPECT_FALSE(exists("t.xml"));
}

TEST_F(XmlTrace, MissingDirectoriesAreCreatedWithTheFlag)
{
    trace.setXmlFileName(path("a/b/t.xml"));
    trace.write(1, nullptr, 0, nullptr, "lost");
    EXPECT_FALSE(exists("a"));
    EXPECT_EQ(environment.errors.size(), 2u); // the stylesheet and the file

    // Allows another attempt at the stylesheet, which is otherwise made once per module.
    CQTraceXmlFile::resetModuleState();
    trace.setFlags(CQTraceChannel::FlagMakeDirectories);
    trace.write(1, nullptr, 0, nullptr, "kept");
    EXPECT_TRUE(wellFormed("a/b/t.xml"));
    EXPECT_TRUE(exists("a/b/quorin_trace.xsl"));
}

TEST_F(XmlTrace, StylesheetShowsOneRowPerRecord)
{
    trace.configure(0, 0xFF, 2, CQTraceChannel::KindXmlFile, 1000000, false);
    trace.write(2, "/src/a.cpp", 10, "Reader", "\xC3\xA4rger");
    trace.write(-1, "/src/b.cpp", 20, "Writer", "5 \xE2\x82\xAC");
    trace.write(4, "/src/c.cpp", 30, "Closer", "done");
    // Needs xsltproc. It takes the stylesheet that the channel wrote itself, so this tests both
    // files together.
    ASSERT_EQ(runTool({"xsltproc", "-o", path("t.html"), path("quorin_trace.xsl"), path("t.xml")}), 0);
    const std::string html = read("t.html");
    std::size_t rows = 0;
    // Counts only row tags without attributes; starting at the next character keeps the search
    // from finding the same tag again.
    for (std::size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 4u) << html; // the heading and three records
    // The page is expected in UTF-8, although the trace file holds the same characters as a single
    // byte or as a reference.
    for (const char* expected : {"\xC3\xA4rger", "5 \xE2\x82\xAC", "done", "Reader", "b.cpp", "ffffffff", "30",
                                 "2024-05-06 07:08:09", "1234", "5678"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html;
}

} // namespace
