/*
 * Tests the resource container from loading and lookup through editing to writing back, and its
 * behaviour on damaged data. The compiled library named by the build is the common input; edits
 * and damage are made on copies in memory, and saved files go to a TempDir. The last two tests
 * sweep over each length and each byte of the library and parse it anew every time, so their cost
 * grows with the square of its size.
 */
#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace mox::res;

namespace {

const std::string kLibrary = MOX_RES_LIBRARY;

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns a fresh directory; the destructor removes it even when a failed ASSERT leaves the test
// early.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/mox_res_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(ResourceFile, ReadsCompiledLibrary)
{
    ResourceFile file;
    ResourceError err;
    ASSERT_TRUE(file.load(kLibrary, &err)) << err.text();
    // menu, dialog, two string blocks, dialog-init data, version
    ASSERT_EQ(file.count(), 6u);

    const ResourceEntry* dialog = file.find(ResType::Dialog, 200, 0x0407);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->memoryFlags, kDefaultMemoryFlags);
    // A DIALOGEX template starts with version 1 and signature 0xFFFF.
    ASSERT_GE(dialog->data.size(), 4u);
    EXPECT_EQ(dialog->data[0], 1);
    EXPECT_EQ(dialog->data[2], 0xFF);

    EXPECT_NE(file.find(ResType::DlgInit, 200, 0x0407), nullptr);
    EXPECT_NE(file.find(ResType::Version, 1), nullptr);
    EXPECT_EQ(file.find(ResType::Dialog, 200, 0x0409), nullptr);
    EXPECT_EQ(file.find(ResType::Dialog, 201), nullptr);
}

TEST(ResourceFile, UnchangedFileWritesBackIdentically)
{
    ResourceFile file;
    ASSERT_TRUE(file.load(kLibrary));
    EXPECT_EQ(file.toBytes(), readAll(kLibrary));
}

TEST(ResourceFile, RewriteKeepsUntouchedEntriesByteForByte)
{
    ResourceFile before;
    ASSERT_TRUE(before.load(kLibrary));
    ResourceFile file = before;
    ASSERT_TRUE(setString(file, 101, 0x0407, "Übungsstück"));

    TempDir dir;
    const std::string path = (dir.path / "LibraryDEU.res").string();
    ResourceError err;
    ASSERT_TRUE(file.save(path, &err)) << err.text();

    ResourceFile after;
    ASSERT_TRUE(after.load(path, &err)) << err.text();
    ASSERT_EQ(after.count(), before.count());
    // String 101 lies in block (101 >> 4) + 1 = 7, the one entry allowed to differ.
    const auto changed = before.indexOf(ResType::String, stringBlockId(101), 0x0407);
    ASSERT_TRUE(changed);
    for (std::size_t i = 0; i < before.count(); ++i) {
        // Compared index by index, so the order of the entries must survive as well.
        EXPECT_TRUE(after.entry(i).type == before.entry(i).type) << i;
        EXPECT_TRUE(after.entry(i).name == before.entry(i).name) << i;
        if (i != *changed) {
            EXPECT_EQ(after.entryBytes(i), before.entryBytes(i)) << "entry " << i;
        }
    }
    EXPECT_EQ(readString(after, 101, 0x0407), "Übungsstück");
    // 100 shares block 7 with 101, so this shows that rebuilding the block keeps its other
    // strings.
    EXPECT_EQ(readString(after, 100, 0x0407), "Größe ändern");
    // No temporary file is left beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(ResourceFile, AddReplaceRemoveWithTextIds)
{
    ResourceFile file;
    ResourceEntry e;
    e.type = ResId::fromText("Bitmaps");
    e.name = ResId::fromText("Logo");
    e.language = 0x0409;
    e.data = {1, 2, 3};
    file.set(e);
    file.setData(ResType::RcData, 7, 0, {9});
    ASSERT_EQ(file.count(), 2u);

    // Text ids match without case, yet the entry keeps its first spelling, as the checks after the
    // replacement show.
    const ResourceEntry* found = file.find(ResId::fromText("BITMAPS"), ResId::fromText("logo"), 0x0409);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->data, (std::vector<std::uint8_t>{1, 2, 3}));

    // Replaces the entry instead of adding a third. Five bytes are no multiple of four, so reading
    // back also depends on the padding before the next entry.
    file.setData(ResId::fromText("bitmaps"), ResId::fromText("LOGO"), 0x0409, {4, 5, 6, 7, 8});
    ASSERT_EQ(file.count(), 2u);
    EXPECT_EQ(file.entry(0).data.size(), 5u);
    EXPECT_EQ(file.entry(0).type.text(), "Bitmaps"); // header fields kept

    ResourceFile reread;
    ResourceError err;
    ASSERT_TRUE(reread.loadBytes(file.toBytes(), &err)) << err.text();
    ASSERT_EQ(reread.count(), 2u);
    EXPECT_EQ(reread.entry(0).name.text(), "Logo");
    EXPECT_EQ(reread.entry(0).data, (std::vector<std::uint8_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(reread.entry(1).data, (std::vector<std::uint8_t>{9}));

    EXPECT_TRUE(reread.remove(ResType::RcData, 7, 0));
    EXPECT_FALSE(reread.remove(ResType::RcData, 7, 0));
    EXPECT_EQ(reread.count(), 1u);
}

TEST(ResourceFile, SaveFailureLeavesOldFileAndReportsIt)
{
    ResourceFile file;
    ResourceError err;
    EXPECT_FALSE(file.save("/nonexistent-dir/x.res", &err));
    EXPECT_NE(err.message.find("/nonexistent-dir/x.res"), std::string::npos);
    // The same err is used again, so load must replace the message left by save.
    EXPECT_FALSE(file.load("/nonexistent-dir/x.res", &err));
    EXPECT_NE(err.message.find("cannot open"), std::string::npos);
}

// Damaged and foreign data: every case gives a clear error with its offset,
// never a crash or a read past the bytes (the sanitizer build checks that).
TEST(ResourceFile, RejectsDamagedData)
{
    const std::vector<std::uint8_t> good = readAll(kLibrary);
    ASSERT_GT(good.size(), 0x60u);

    // Copies without a bounds check: at plus the length must stay inside the data. The furthest
    // patch ends at 0x28, below the 0x60 asserted above.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The file opens with a 32-byte empty entry, so the first real one starts at 0x20 with its
    // data size, followed by its header size at 0x24. The expected offset is the start of the
    // entry at fault, not the point of the cut: ending at 0x24 leaves four of the eight size bytes
    // and is still reported at 0x20. Without the marker the fault lies at 0.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint64_t offset;
        const char* message;
    } cases[] = {
        {"empty", {}, 0, "empty"},
        {"16-bit format", {0xFF, 0x06, 0x00, 0xFF, 0x01, 0x00, 0x30, 0x10, 0, 0, 0, 0}, 0, "16-bit"},
        {"cut inside the marker", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), 0, "runs past"},
        {"no marker", std::vector<std::uint8_t>(good.begin() + 32, good.end()), 0, "leading empty entry"},
        {"cut inside a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x30), 0x20, "runs past"},
        {"cut after the size words", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x24), 0x20, "truncated"},
        {"data past the end", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x50), 0x20, "data of"},
        {"huge data size", patched(0x20, {0xFF, 0xFF, 0xFF, 0xFF}), 0x20, "data of"},
        {"huge header size", patched(0x24, {0xFF, 0xFF, 0xFF, 0x7F}), 0x20, "runs past"},
        {"header below minimum", patched(0x24, {0x08, 0, 0, 0}), 0x20, "minimum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceFile file;
        ResourceError err;
        EXPECT_FALSE(file.loadBytes(c.bytes, &err));
        EXPECT_EQ(file.count(), 0u);
        EXPECT_TRUE(err.hasOffset);
        EXPECT_EQ(err.offset, c.offset);
        EXPECT_NE(err.message.find(c.message), std::string::npos) << err.message;
    }

    // A text type that fills the header without its terminator.
    std::vector<std::uint8_t> text(good.begin(), good.begin() + 32);
    // Data size 0 and header size 32: the 24 bytes behind the two sizes hold the letters A to L,
    // so the text runs to the header's end without a zero. It starts at 32 + 8 = 40.
    const std::uint8_t entry[] = {0,   0, 0,   0, 32,  0, 0,   0, 'A', 0, 'B', 0, 'C', 0, 'D', 0,
                                  'E', 0, 'F', 0, 'G', 0, 'H', 0, 'I', 0, 'J', 0, 'K', 0, 'L', 0};
    text.insert(text.end(), std::begin(entry), std::end(entry));
    ResourceFile file;
    ResourceError err;
    EXPECT_FALSE(file.loadBytes(text, &err));
    EXPECT_EQ(err.offset, 40u); // where the type text starts
    EXPECT_NE(err.message.find("not terminated"), std::string::npos) << err.message;
}

// Every truncation of a valid file is refused cleanly, never read past.
TEST(ResourceFile, EveryTruncationFailsCleanly)
{
    const std::vector<std::uint8_t> good = readAll(kLibrary);
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        ResourceFile file;
        ResourceError err;
        if (file.loadBytes(cut, &err)) {
            // Only a cut at an entry boundary (or inside the last padding) is a
            // valid file, and it then holds exactly the entries before the cut.
            const auto bytes = file.toBytes();
            // toBytes may write up to three padding bytes more than the cut holds. This assertion
            // comes first because std::equal reads as many bytes as cut has, and the difference
            // below would wrap.
            ASSERT_GE(bytes.size(), cut.size()) << n;
            EXPECT_TRUE(std::equal(cut.begin(), cut.end(), bytes.begin())) << n;
            EXPECT_LT(bytes.size() - cut.size(), 4u) << n;
        } else {
            EXPECT_TRUE(err.hasOffset) << n;
            EXPECT_FALSE(err.message.empty()) << n;
        }
    }
}

// Overwriting any single byte of a valid file with 0x00, 0x7F or 0xFF never
// crashes a reader: the container, the string blocks or the version data
// either parse or report an error (the sanitizer build checks the reads).
TEST(ResourceFile, EveryByteCorruptionIsHandled)
{
    const std::vector<std::uint8_t> good = readAll(kLibrary);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Where the byte already has this value the copy is the valid file, so a successful load
        // is no failure here.
        for (std::uint8_t v : {0x00, 0x7F, 0xFF}) {
            auto bytes = good;
            bytes[i] = v;
            ResourceFile file;
            ResourceError err;
            if (!file.loadBytes(bytes, &err)) {
                ++refused;
                EXPECT_TRUE(err.hasOffset);
                continue;
            }
            // The container accepted the change, so the damage may sit in an entry's data; the
            // string and version readers get it next. Their results are dropped, as only the reads
            // matter.
            for (std::size_t k = 0; k < file.count(); ++k) {
                const ResourceEntry& e = file.entry(k);
                if (e.type == ResType::String) {
                    StringBlock block;
                    (void)parseStringBlock(e.data, block);
                } else if (e.type == ResType::Version) {
                    VersionInfo info;
                    if (info.parse(e.data)) {
                        (void)info.fixedInfo();
                        (void)info.translations();
                        (void)info.queryText("\\StringFileInfo\\040704b0\\FileVersion");
                    }
                }
            }
        }
    }
    // Guards against a loader that accepts everything, with which the loop would pass as well.
    EXPECT_GT(refused, 0u);
}
