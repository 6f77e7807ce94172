/*
 * Checks how strings are read from, written to and parsed out of string table blocks, each holding
 * sixteen consecutive ids for one language. Every test works on its own ResourceFile, loaded from
 * the compiled library or filled by hand, so none relies on another's changes. Reads tell an
 * undefined string in a present block from a missing block.
 */
#include "platform/resources/StringTable.h"

#include <gtest/gtest.h>

using namespace mox::res;

namespace {
const std::string kLibrary = MOX_RES_LIBRARY;
}

TEST(StringTable, ReadsUmlautsByIdAndLanguage)
{
    ResourceFile file;
    ASSERT_TRUE(file.load(kLibrary));
    struct {
        std::uint32_t id;
        // Id 100 lies in block 100 / 16 + 1 = 7, which covers 96 to 111, so 102 gives an empty
        // string. Id 200 falls in block 13, which is absent, hence nullopt.
        std::optional<std::string> text;
    } cases[] = {
        {100, "Größe ändern"},   {101, "Übung"}, {111, "Maß"},
        {4000, "Anderer Block"}, {102, ""}, // in a present block, not defined
        {200, std::nullopt}, // block missing
        {0x10000, std::nullopt}, // no such id
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readString(file, c.id, 0x0407), c.text) << c.id;
        EXPECT_EQ(readStringAnyLanguage(file, c.id), c.text) << c.id; // the library is German only
    }
    EXPECT_EQ(readString(file, 100, 0x0409), std::nullopt);
    // A block in another language is found by the reader that takes any.
    ASSERT_TRUE(setString(file, 61514, 0x0409, "In use"));
    EXPECT_EQ(readStringAnyLanguage(file, 61514), "In use");
}

TEST(StringTable, SetStringRebuildsOnlyItsBlock)
{
    ResourceFile file;
    ASSERT_TRUE(file.load(kLibrary));
    // Id 4000 belongs to block 251, so changing 111 in block 7 must leave these bytes alone.
    const auto otherBlock = file.entryBytes(*file.indexOf(ResType::String, stringBlockId(4000), 0x0407));

    ASSERT_TRUE(setString(file, 111, 0x0407, "Längenmaß"));
    EXPECT_EQ(readString(file, 111, 0x0407), "Längenmaß");
    EXPECT_EQ(readString(file, 100, 0x0407), "Größe ändern");
    EXPECT_EQ(file.entryBytes(*file.indexOf(ResType::String, stringBlockId(4000), 0x0407)), otherBlock);

    // A string in a new block and a new language creates that block only.
    const std::size_t count = file.count();
    ASSERT_TRUE(setString(file, 61514, 0x0409, "In use"));
    EXPECT_EQ(file.count(), count + 1);
    EXPECT_EQ(readString(file, 61514, 0x0409), "In use");
    // 61515 shares the new block with 61514, so it reads as empty instead of missing.
    EXPECT_EQ(readString(file, 61515, 0x0409), "");

    ResourceError err;
    // A string's length is stored in 16 bits, so 70000 units cannot be represented.
    EXPECT_FALSE(setString(file, 1, 0x0409, std::string(70000, 'x'), &err));
    EXPECT_FALSE(setString(file, 0x10000, 0x0409, "x", &err));
}

TEST(StringTable, DamagedBlockIsAnErrorNotARead)
{
    struct {
        const char* what;
        // Each string is a 16-bit length followed by that many UTF-16 units. Data may end early
        // between strings, but not inside a length or a text.
        std::vector<std::uint8_t> data;
        bool ok;
    } cases[] = {
        {"empty block", {}, true},
        {"short block", {2, 0, 'A', 0, 'B', 0}, true},
        {"odd trailing byte", {1, 0, 'A', 0, 3}, false},
        {"length past the end", {1, 0, 'A', 0, 5, 0, 'B', 0}, false},
    };
    for (const auto& c : cases) {
        StringBlock block;
        ResourceError err;
        EXPECT_EQ(parseStringBlock(c.data, block, &err), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_TRUE(err.hasOffset) << c.what;
        }
    }

    ResourceFile file;
    // Block 1 holds ids 0 to 15. Its first string claims nine units and has one, so id 3 behind it
    // cannot be reached.
    file.setData(ResType::String, 1, 0, {9, 0, 'x', 0});
    ResourceError err;
    EXPECT_EQ(readString(file, 3, 0, &err), std::nullopt);
    EXPECT_NE(err.message.find("runs past"), std::string::npos);
    EXPECT_FALSE(setString(file, 3, 0, "y"));
}
