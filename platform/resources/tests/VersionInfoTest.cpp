/*
 * Checks that version information can be parsed, queried by path, built and parsed again without
 * loss, and that damaged input is refused. The data is a tree of nested blocks, each with a 16-bit
 * length, value length and type, then a UTF-16 key, a value and child blocks. Most tests start
 * from the version resource of the compiled library; the others build a tree through the setters
 * or spell out its bytes.
 */
#include "platform/resources/VersionInfo.h"
#include "platform/resources/ResourceFile.h"

#include <gtest/gtest.h>

using namespace mox::res;

namespace {

// Returns a copy, so the bytes outlive the local ResourceFile. A missing resource gives an empty
// vector, which the callers' parse or size assertions then report. EXPECT is used because gtest's
// ASSERT macros need a function returning void.
std::vector<std::uint8_t> libraryVersionBytes()
{
    ResourceFile file;
    EXPECT_TRUE(file.load(MOX_RES_LIBRARY));
    const ResourceEntry* e = file.find(ResType::Version, 1);
    return e ? e->data : std::vector<std::uint8_t>{};
}

// Keeps the low byte of each UTF-16LE unit, which is correct for ASCII text only; an odd last byte
// is dropped.
std::string utf16leToAscii(const std::vector<std::uint8_t>& b)
{
    std::string s;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        s.push_back(static_cast<char>(b[i]));
    return s;
}

} // namespace

TEST(VersionInfo, QueriesCompiledVersionBySubBlockPath)
{
    VersionInfo v;
    ResourceError err;
    ASSERT_TRUE(v.parse(libraryVersionBytes(), &err)) << err.text();

    std::vector<std::uint8_t> bytes;
    bool isText = true;
    // The path of a single backslash names the root block, whose value is the binary fixed file
    // information.
    ASSERT_TRUE(v.query("\\", bytes, &isText));
    EXPECT_FALSE(isText);
    FixedFileInfo fixed;
    ASSERT_TRUE(FixedFileInfo::fromBytes(bytes, fixed, &err)) << err.text();
    EXPECT_EQ(fixed.fileVersion(), (std::array<std::uint16_t, 4>{5, 1, 0, 3}));
    EXPECT_EQ(fixed.productVersion(), (std::array<std::uint16_t, 4>{5, 1, 0, 0}));
    EXPECT_EQ(fixed.fileOS, 0x40004u);
    EXPECT_EQ(fixed.fileType, 2u);

    ASSERT_TRUE(v.query("\\VarFileInfo\\Translation", bytes, &isText));
    // A translation is two little-endian words, language then code page: 07 04 is 0x0407 and B0 04
    // is 0x04B0, or 1200. The string table key 040704b0 is the same pair in hex.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x07, 0x04, 0xB0, 0x04}));
    EXPECT_EQ(v.translations(), (std::vector<Translation>{{0x0407, 1200}}));

    ASSERT_TRUE(v.query("\\StringFileInfo\\040704b0\\FileVersion", bytes, &isText));
    EXPECT_TRUE(isText);
    EXPECT_EQ(utf16leToAscii(bytes), "5.1.0.3"); // without terminator

    EXPECT_EQ(v.queryText("\\StringFileInfo\\040704B0\\fileversion"), "5.1.0.3"); // keys ignore case
    EXPECT_EQ(v.queryText("\\StringFileInfo\\040704b0\\FileDescription"), "Testbibliothek für Größen");
    EXPECT_EQ(v.stringValue("040704b0", "InternalName"), "Library");
    EXPECT_EQ(v.queryText("\\StringFileInfo\\040704b0\\LegalCopyright"), std::nullopt);
    EXPECT_EQ(v.queryText("\\StringFileInfo\\04090000\\FileVersion"), std::nullopt);
    EXPECT_FALSE(v.query("\\NoSuchBlock", bytes));
}

TEST(VersionInfo, RebuildsCompiledDataByteForByte)
{
    const auto original = libraryVersionBytes();
    VersionInfo v;
    ASSERT_TRUE(v.parse(original));
    std::vector<std::uint8_t> rebuilt;
    ASSERT_TRUE(v.build(rebuilt));
    // Equality of all bytes also covers block order, padding and the stored length fields, which a
    // comparison of queried values would miss.
    EXPECT_EQ(rebuilt, original);
}

TEST(VersionInfo, BuildsNewVersionInformation)
{
    VersionInfo v;
    FixedFileInfo fixed;
    fixed.setFileVersion({6, 0, 12, 1});
    fixed.setProductVersion({6, 0, 0, 0});
    // The translations are set before any string, yet the built tree must still put the string
    // block first. Code page 1252 is 0x04E4, hence the key 040904e4 below.
    v.setTranslations({{0x0409, 1252}, {0x0407, 1252}});
    v.setFixedInfo(fixed);
    v.setStringValue("040904e4", "FileVersion", "6.0.12.1");
    v.setStringValue("040904e4", "CompanyName", "Quorin");
    v.setStringValue("040904e4", "FileVersion", "6.0.12.2"); // replaces

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(v.build(bytes));
    VersionInfo back;
    ResourceError err;
    ASSERT_TRUE(back.parse(bytes, &err)) << err.text();
    ASSERT_TRUE(back.fixedInfo());
    EXPECT_EQ(back.fixedInfo()->fileVersion(), (std::array<std::uint16_t, 4>{6, 0, 12, 1}));
    EXPECT_EQ(back.queryText("\\StringFileInfo\\040904e4\\FileVersion"), "6.0.12.2");
    EXPECT_EQ(back.queryText("\\StringFileInfo\\040904e4\\CompanyName"), "Quorin");
    EXPECT_EQ(back.translations().size(), 2u);
    // The string block stands before the variable block, as compilers write it.
    ASSERT_EQ(back.root().children.size(), 2u);
    EXPECT_EQ(back.root().children[0].key, u"StringFileInfo");

    // 40000 characters take 80000 bytes in UTF-16, more than a block's 16-bit length can express,
    // so the build must fail and name the limit.
    v.setStringValue("040904e4", "Comments", std::string(40000, 'x'));
    ResourceError tooLong;
    EXPECT_FALSE(v.build(bytes, &tooLong));
    EXPECT_NE(tooLong.message.find("65535"), std::string::npos);
}

TEST(VersionInfo, RejectsDamagedData)
{
    const auto good = libraryVersionBytes();
    ASSERT_GT(good.size(), 100u);
    // Returns a copy of the good data with one little-endian word replaced at a byte offset. In
    // the root block, offset 0 is the length and offset 2 the value length. The first child starts
    // at 0x5C: 6 header bytes and 32 for the key VS_VERSION_INFO with its terminator, padded to
    // 40, plus 52 bytes of fixed information make 92.
    auto patched = [&](std::size_t at, std::uint16_t v) {
        auto b = good;
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return b;
    };
    struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", {0x10, 0, 0}},
        {"root longer than data", patched(0, static_cast<std::uint16_t>(good.size() + 2))},
        {"root length below header", patched(0, 4)},
        {"binary value past block", patched(2, 0x4000)},
        {"child longer than parent", patched(0x5C, 0x2000)},
        {"key without terminator", std::vector<std::uint8_t>{12, 0, 0, 0, 0, 0, 'A', 0, 'B', 0, 'C', 0}},
    };
    for (const auto& c : cases) {
        VersionInfo v;
        ResourceError err;
        EXPECT_FALSE(v.parse(c.bytes, &err)) << c.what;
        EXPECT_FALSE(err.message.empty()) << c.what;
    }
    // Every cut of the data fails cleanly or yields a smaller tree.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The result is ignored because a cut may either fail or parse; what counts is that each
        // call returns.
        VersionInfo v;
        (void)v.parse(std::span<const std::uint8_t>(good.data(), n));
    }
    FixedFileInfo f;
    // The fixed information takes 52 bytes, so 51 are too few. The 52 zero bytes have the right
    // size but lack the signature that must come first.
    EXPECT_FALSE(FixedFileInfo::fromBytes(std::vector<std::uint8_t>(51, 0), f));
    EXPECT_FALSE(FixedFileInfo::fromBytes(std::vector<std::uint8_t>(52, 0), f));
}

// A text value cut to its block keeps whole UTF-16 units, so what is written
// back parses again to the same tree.
TEST(VersionInfo, TextCutToItsBlockSurvivesARoundTrip)
{
    // The root block is 29 bytes long with key V, and its child K starts at offset 12 with length
    // 17. K's text value claims three units, or 6 bytes, but only 5 remain from offset 24 to the
    // end, so the value is cut to 4 bytes, "ab".
    const std::vector<std::uint8_t> data = {0x1d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x56, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x11, 0x00, 0x03, 0x00, 0x01, 0x00, 0x4b, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63};
    VersionInfo first;
    ResourceError err;
    ASSERT_TRUE(first.parse(data, &err)) << err.message;
    ASSERT_EQ(first.root().children.size(), 1u);
    EXPECT_EQ(first.root().children[0].value.size(), 4u);
    EXPECT_EQ(first.queryText("\\K"), "ab");

    std::vector<std::uint8_t> written;
    ASSERT_TRUE(first.build(written, &err)) << err.message;
    VersionInfo again;
    ASSERT_TRUE(again.parse(written, &err)) << err.message;
    EXPECT_EQ(again.queryText("\\K"), "ab");
    std::vector<std::uint8_t> rewritten;
    ASSERT_TRUE(again.build(rewritten, &err));
    // The first build may differ from the input because the cut value is written with corrected
    // sizes; from then on the bytes must stay the same.
    EXPECT_EQ(rewritten, written);
}
