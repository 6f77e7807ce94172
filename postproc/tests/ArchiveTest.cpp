/*
 * Checks the binary form of the profile archive byte by byte, in both directions. Single texts and
 * objects go through ProfileArchive, whole profiles through ProfileFile and ProfileTree, and the
 * expected bytes are written out by hand so that a matching mistake in reader and writer cannot
 * cancel out. Numbers are little-endian, and classes and objects share one running index that
 * later tags refer to. Damaged input has to end in an ArchiveError with a definite cause.
 */
#include "postproc/AutoMacro.h"
#include "postproc/Option.h"
#include "postproc/ProfileArchive.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/tests/TestSupport.h"

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

using testing::append;
using testing::Bytes;

// Compares a whole stored profile with fixed bytes, so a change to field order, class names or the
// default contents shows up here.
TEST(ProfileArchiveTest, NewProfileIsStoredAsTheKnownBytes)
{
    ProfileTree tree;
    tree.NewProfile(nullptr);
    EXPECT_EQ(ProfileFile::StoreTree(tree), testing::NewProfileBytes());
}

// A length takes one byte up to 254, then 0xFF and a WORD, then 0xFF, 0xFFFF and a DWORD. 300 is
// 0x012C and is stored as FF 2C 01. The WORD form ends at 0xFFFD, because 0xFFFE in that place
// marks a UTF-16 text.
TEST(ProfileArchiveTest, TextLengthPrefixForms)
{
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        ProfileArchive out;
        out.WriteString(text);
        const Bytes& bytes = out.Bytes();
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
        ProfileArchive in(bytes);
        EXPECT_EQ(in.ReadString(), text);
        // The position must be at the end: a reader that took the prefix for one byte too few
        // would leave the next field shifted.
        EXPECT_EQ(in.Position(), bytes.size());
    }
}

// The program holds UTF-8, the file one byte per character. The length counts the stored bytes, 17
// here, although ä, ° and € take more bytes in the source text.
TEST(ProfileArchiveTest, TextsAreWindows1252InTheFile)
{
    ProfileArchive out;
    out.WriteString("Sägeschnitte 0° €");
    Bytes expected{17};
    append(expected, {'S', 0xE4, 'g', 'e', 's', 'c', 'h', 'n', 'i', 't', 't', 'e', ' ', '0', 0xB0, ' ', 0x80});
    EXPECT_EQ(out.Bytes(), expected);
    ProfileArchive in(expected);
    EXPECT_EQ(in.ReadString(), "Sägeschnitte 0° €");
}

// The prefix FF 00 01 announces 0x0100 = 256 bytes. The run includes zero and the five values to
// which Windows-1252 assigns no character, so these must survive the way through UTF-8 and back as
// well.
TEST(ProfileArchiveTest, EveryByteReadsBackToTheSameByte)
{
    Bytes stored{0xFF, 0x00, 0x01};
    for (int b = 0; b < 256; ++b)
        stored.push_back(static_cast<std::uint8_t>(b));
    ProfileArchive in(stored);
    const std::string text = in.ReadString();
    ProfileArchive out;
    out.WriteString(text);
    EXPECT_EQ(out.Bytes(), stored);
}

// The first two texts are valid UTF-8 with characters outside the code page, an arrow and a Greek
// letter; the third is not UTF-8 at all. Writing must throw and not substitute a character, which
// would change the profile unnoticed.
TEST(ProfileArchiveTest, TextWithoutWindows1252FormIsRefused)
{
    for (const std::string text : {"Bohrung \xE2\x86\x92 links", "\xCE\xB1", "bad \xFF utf8"}) {
        ProfileArchive out;
        try {
            out.WriteString(text);
            ADD_FAILURE() << "written: " << text;
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), ArchiveError::generic);
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

TEST(ProfileArchiveTest, ReadsUtf16Texts)
{
    // BYTE 0xFF, WORD 0xFFFE, then the length and 2n bytes.
    Bytes b{0xFF, 0xFE, 0xFF, 0x03, 'A', 0, 0xE4, 0, 0xAC, 0x20};
    ProfileArchive in(b);
    EXPECT_EQ(in.ReadString(), "Aä€");

    // One unit, 0xD800, is a high surrogate without its partner and has no UTF-8 form.
    Bytes lone{0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xD8};
    ProfileArchive bad(lone);
    EXPECT_THROW(bad.ReadString(), ArchiveError);
}

// 0xFFFF introduces a new class with schema 1 and a name of 5 bytes. The class gets index 1, which
// the second object names in the long form. The fields that follow are type, flags, select text,
// its error position, result text and its error position; FF FF there is -1.
TEST(ProfileArchiveTest, ReadsTheLongClassIndexForm)
{
    Bytes b;
    append(b, {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00});
    append(b, "CRule");
    append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF});
    // The same class again through WORD 0x7FFF and DWORD 0x80000000 | 1.
    append(b, {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80});
    append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0x01, 'x', 0x04, 0x00, 0, 0xFF, 0xFF});
    ProfileArchive in(b);
    // The first object is read just to define class index 1; without it the second tag would refer
    // to nothing.
    in.ReadObject(ProfileArchive::Require::TreeObject);
    auto second = in.ReadObject(ProfileArchive::Require::TreeObject);
    auto* rule = dynamic_cast<CRule*>(second.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->SelectText(), "x");
    EXPECT_EQ(rule->SelectErrorPos(), 4);
    EXPECT_FALSE(rule->IsEnabled());
}

// A class already written is named by its index with the top bit set, so index 1 becomes 0x8001,
// stored as 01 80. Objects advance the same counter, which is why the rule class has index 3 and
// not 2.
TEST(ProfileArchiveTest, WritesKnownClassesByIndexAcrossTheSharedCounter)
{
    // Indices: COption 1, its object 2, CRule 3, rule 4, rule 5 -> the third
    // option names class 1, a second rule class 3.
    ProfileArchive out;
    COption a(1, nullptr);
    CRule r;
    COption b(2, nullptr);
    CRule r2;
    out.WriteObject(a);
    out.WriteObject(r);
    const std::size_t before = out.Bytes().size();
    out.WriteObject(b);
    EXPECT_EQ(out.Bytes()[before], 0x01);
    EXPECT_EQ(out.Bytes()[before + 1], 0x80);
    const std::size_t before2 = out.Bytes().size();
    out.WriteObject(r2);
    EXPECT_EQ(out.Bytes()[before2], 0x03);
    EXPECT_EQ(out.Bytes()[before2 + 1], 0x80);
}

struct BadArchiveCase {
    const char* name;
    Bytes bytes;
    ArchiveError::Cause cause;
};

// Joins bytes, a class name and more bytes, since a name cannot stand inside a list of numbers.
Bytes withTail(std::initializer_list<int> head, const std::string& name, std::initializer_list<int> tail)
{
    Bytes b;
    append(b, head);
    append(b, name);
    append(b, tail);
    return b;
}

// A profile starts with two child counts, each followed by its objects, and then the section
// count. Many cases set the first count to 1 or 2 and damage the object behind it.
std::vector<BadArchiveCase> badArchives()
{
    const Bytes full = testing::NewProfileBytes();
    Bytes truncated(full.begin(), full.begin() + 30);
    // The text length is given in the DWORD form as 0x7FFFFFFF with a single byte behind it. The
    // reader has to compare the length with what is left before it uses it.
    Bytes lengthBeyondEnd = {0x01, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00};
    append(lengthBeyondEnd, "COption");
    append(lengthBeyondEnd, {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    Bytes trailing = full;
    trailing.push_back(0);
    return {
        {"empty", {}, ArchiveError::endOfFile},
        // Counts of zero read from NUL bytes end the profile early: the rest is no profile.
        {"4096 NUL bytes", Bytes(4096, 0), ArchiveError::generic},
        {"a byte behind the last section", trailing, ArchiveError::generic},
        {"truncated", truncated, ArchiveError::endOfFile},
        {"text length beyond the end", lengthBeyondEnd, ArchiveError::endOfFile},
        {"wrong schema", withTail({0x01, 0, 0, 0, 0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00}, "COption", {1, 0, 0, 0, 0}),
         ArchiveError::badSchema},
        {"unknown class", withTail({0x01, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, "CString", {}),
         ArchiveError::badClass},
        {"class name too long", withTail({0x01, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}, std::string(64, 'C'), {}),
         ArchiveError::badClass},
        {"child count beyond the end", {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00}, ArchiveError::endOfFile},
        {"section count beyond the end",
         {0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00},
         ArchiveError::endOfFile},
        {"null object tag", {0x01, 0, 0, 0, 0x00, 0x00, 0, 0, 0, 0}, ArchiveError::badIndex},
        {"class index never defined", {0x01, 0, 0, 0, 0x05, 0x80, 0, 0, 0, 0}, ArchiveError::badIndex},
        {"back reference to a placed object",
         withTail({0x02, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, "COption", {0x01, 0, 0, 0, 0x00, 0x02, 0x00}),
         ArchiveError::badIndex},
        {"back reference in long form",
         withTail({0x02, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, "COption",
                  {0x01, 0, 0, 0, 0x00, 0xFF, 0x7F, 0x02, 0, 0, 0}),
         ArchiveError::badIndex},
        {"reference to nothing read",
         {0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0},
         ArchiveError::badIndex},
        {"rule as top-level section",
         withTail({0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}, "CRule",
                  {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0, 0}),
         ArchiveError::badClass},
        {"double UTF-16 mark",
         withTail({0x01, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, "COption",
                  {0x03, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}),
         ArchiveError::generic},
    };
}

// An exception of another type, such as a failed allocation caused by a huge count, would leave
// the catch clause unused and fail the test.
TEST(ProfileArchiveTest, BadArchivesAreArchiveErrorsWithTheirCause)
{
    for (const BadArchiveCase& c : badArchives()) {
        SCOPED_TRACE(c.name);
        ProfileTree tree;
        try {
            ProfileFile::LoadTree(c.bytes, tree);
            ADD_FAILURE() << "loaded";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), c.cause) << e.what();
        }
        // Whatever was read has one place each and no empty child.
        for (const ProfileNode& node : tree.TopLevel())
            for (const auto& child : node.children)
                EXPECT_NE(child, nullptr);
    }
}

// The count FD FF FF FF is -3 and stands for three options, of types 1, 3 and 10. The second and
// third name their class by 0x8001. The eight zero bytes are the second child count and the
// section count.
TEST(ProfileArchiveTest, NegativeChildCountReadsItsAbsoluteValue)
{
    Bytes b = {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00};
    append(b, "COption");
    append(b, {0x01, 0, 0, 0, 0x01, '1', 0x01, 0x80, 0x03, 0, 0, 0, 0x00, 0x01, 0x80, 0x0A, 0, 0, 0, 0x00});
    append(b, {0, 0, 0, 0, 0, 0, 0, 0});
    ProfileTree tree;
    ProfileFile::LoadTree(b, tree);
    ASSERT_EQ(tree.OptionsRoot().children.size(), 3u);
    EXPECT_NE(tree.FindOption(10), nullptr);
}

} // namespace
} // namespace mox::postproc
