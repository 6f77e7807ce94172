#include "platform/system/ReplaceFile.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>

namespace mox::sys {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& dir)
{
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

TEST(ReplaceFile, ReplacesKeepingPermissionsAndLinks)
{
    testing::ScopedTempDir dir("replace");
    const fs::path file = dir.path() / "a.bin";
    ASSERT_TRUE(replaceFile(file.string(), std::string_view("one\0two", 7)));
    EXPECT_EQ(testing::readFile(file), std::string("one\0two", 7));

    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(replaceFile(file.string(), "new"));
    EXPECT_EQ(testing::readFile(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(replaceFile(file.string(), "rw", nullptr, S_IRUSR | S_IWUSR));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const fs::path link = dir.path() / "link";
    fs::create_symlink(file, link);
    ASSERT_TRUE(replaceFile(link.string(), "through the link"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::readFile(file), "through the link");
    EXPECT_EQ(entries(dir.path()), 2u); // no temporary file left
}

TEST(ReplaceFile, FailuresNameTheirStepAndLeaveNothing)
{
    testing::ScopedTempDir dir("replace");
    ReplaceFileError error;
    EXPECT_FALSE(replaceFile((dir.path() / "no" / "such").string(), "x", &error));
    EXPECT_EQ(error.stage, ReplaceFileError::createTemporary);
    EXPECT_EQ(error.code, ENOENT);

    // A directory in the place of the file: written, but not renamed over it.
    fs::create_directory(dir.path() / "d");
    fs::create_directory(dir.path() / "d" / "inside");
    EXPECT_FALSE(replaceFile((dir.path() / "d").string(), "x", &error));
    EXPECT_EQ(error.stage, ReplaceFileError::rename);
    EXPECT_EQ(entries(dir.path()), 1u);
}

} // namespace
} // namespace mox::sys
