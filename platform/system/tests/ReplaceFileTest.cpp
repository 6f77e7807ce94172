#include "platform/system/ReplaceFile.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace mox::sys {
namespace {

namespace fs = std::filesystem;

// A user id that is not the test's (the test changes owners only as root).
constexpr uid_t kOtherUser = 65534;

std::size_t entries(const fs::path& dir)
{
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(ReplaceFile, ReplacesKeepingPermissions)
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
    EXPECT_EQ(entries(dir.path()), 1u); // no temporary file left
}

// A link planted at the target is replaced itself; the file it points to
// (here one the user owns elsewhere) is never written.
TEST(ReplaceFile, ALinkAtTheTargetIsReplacedNeverWrittenThrough)
{
    testing::ScopedTempDir dir("replace");
    testing::ScopedTempDir elsewhere("replace-victim");
    const fs::path victim = elsewhere.path() / "bashrc";
    writeText(victim, "the user's own file\n");
    ::chmod(victim.c_str(), 0755);
    const fs::path target = dir.path() / "Teil.mpr";
    fs::create_symlink(victim, target);

    ScopedUmask mask(022);
    ASSERT_TRUE(replaceFile(target.string(), "MPR"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(testing::readFile(target), "MPR");
    EXPECT_EQ(testing::readFile(victim), "the user's own file\n");
    EXPECT_EQ(modeOf(target), 0644u) << "a link gives no mode: 0666 less the umask";

    // A dangling link: nothing is created where it points.
    const fs::path nowhere = elsewhere.path() / "created-through-link";
    const fs::path second = dir.path() / "Zwei.mpr";
    fs::create_symlink(nowhere, second);
    ASSERT_TRUE(replaceFile(second.string(), "MPR"));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(second)));
}

// Set-id and sticky bits never carry over; another user's file gives no mode at all.
TEST(ReplaceFile, TheModeComesOnlyFromTheUsersOwnFileWithoutSpecialBits)
{
    testing::ScopedTempDir dir("replace");
    ScopedUmask mask(027);
    const fs::path own = dir.path() / "own.mpr";
    writeText(own, "x");
    ASSERT_EQ(::chmod(own.c_str(), 07777), 0);
    ASSERT_TRUE(replaceFile(own.string(), "y"));
    EXPECT_EQ(modeOf(own), 0666u);

    const fs::path fresh = dir.path() / "fresh.mpr";
    ASSERT_TRUE(replaceFile(fresh.string(), "y"));
    EXPECT_EQ(modeOf(fresh), 0640u);
    ASSERT_TRUE(replaceFile((dir.path() / "hive.reg").string(), "y", nullptr, 0, 0644));
    EXPECT_EQ(modeOf(dir.path() / "hive.reg"), 0640u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to make (chown)";
    const fs::path foreign = dir.path() / "foreign.mpr";
    writeText(foreign, "x");
    ASSERT_EQ(::chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(foreign.c_str(), 06777), 0);
    ASSERT_TRUE(replaceFile(foreign.string(), "y"));
    EXPECT_EQ(modeOf(foreign), 0640u);
    struct stat st {};
    ASSERT_EQ(::stat(foreign.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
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

// Temporary files of a writer that was killed are removed by the next write
// of the same target; one that a running writer holds, another target's,
// another name and another user's stay.
TEST(ReplaceFile, LeftoversOfKilledWritersAreRemovedHeldOnesStay)
{
    testing::ScopedTempDir dir("replace");
    const fs::path target = dir.path() / "Teil.mpr";
    const fs::path dead = dir.path() / ".Teil.mpr.k1LLed";
    const fs::path held = dir.path() / ".Teil.mpr.Held01";
    const fs::path otherTarget = dir.path() / ".Tisch.mpr.k1LLed";
    const fs::path otherName = dir.path() / ".Teil.mpr.notmine7";
    for (const fs::path& p : {dead, held, otherTarget, otherName})
        writeText(p, "partial");

    // The running writer: another process holding the writer's lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(held.c_str(), O_RDWR);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        char c = locked ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    fs::path foreign;
    if (::geteuid() == 0) {
        foreign = dir.path() / ".Teil.mpr.fOrEiG";
        writeText(foreign, "partial");
        ASSERT_EQ(::chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
    }

    ASSERT_TRUE(replaceFile(target.string(), "MPR"));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(testing::readFile(target), "MPR");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(held)) << "a running writer keeps its file";
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_TRUE(fs::exists(otherName));
    if (!foreign.empty())
        EXPECT_TRUE(fs::exists(foreign)) << "another user's file is not ours to remove";

    // Once its writer is gone the held file is a leftover too.
    ASSERT_TRUE(replaceFile(target.string(), "MPR2"));
    EXPECT_FALSE(fs::exists(held));
    if (foreign.empty())
        GTEST_SKIP() << "another user's leftover needs root to make (chown)";
}

// Written piece by piece, the target stays as it was until the commit; a
// replacement given up (or never committed) leaves no temporary file.
TEST(ReplaceFile, PieceByPieceReplacesOnlyOnCommit)
{
    testing::ScopedTempDir dir("replace");
    const fs::path file = dir.path() / "a.bin";
    writeText(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        FileReplacement piecewise;
        ASSERT_TRUE(piecewise.open(file.string()));
        ASSERT_TRUE(piecewise.write("one "));
        ASSERT_TRUE(piecewise.write("two"));
        EXPECT_EQ(testing::readFile(file), "old");
        EXPECT_EQ(entries(dir.path()), 2u);
        ASSERT_TRUE(piecewise.commit());
        EXPECT_FALSE(piecewise.isOpen());
    }
    EXPECT_EQ(testing::readFile(file), "one two");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(entries(dir.path()), 1u);

    for (bool explicitly : {true, false}) {
        FileReplacement givenUp;
        ASSERT_TRUE(givenUp.open(file.string()));
        ASSERT_TRUE(givenUp.write("lost"));
        if (explicitly) {
            givenUp.discard();
            EXPECT_FALSE(givenUp.commit());
        }
    }
    EXPECT_EQ(testing::readFile(file), "one two");
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A large file written in many pieces (its writeback started and its data
// synced on a thread of its own on the way) and committed over a large file
// (whose blocks are freed aside) is whole, with the old file's mode, and
// nothing else is left in the folder; a later replacement of the same path
// works as well, and one given up while its data is being synced leaves the
// file as it was.
TEST(ReplaceFile, LargeFilesAreWrittenWholeOverALargeFile)
{
    testing::ScopedTempDir dir("replace");
    const fs::path file = dir.path() / "big.bin";
    writeText(file, std::string(9u << 20, 'o'));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        const bool givenUp = round == 2;
        FileReplacement piecewise;
        ASSERT_TRUE(piecewise.open(file.string()));
        std::string written;
        for (int i = 0; i < 900; ++i) { // 36 MB: more than a sync step
            const std::string piece(std::size_t(40000 + i), char('a' + (i + round) % 26));
            ASSERT_TRUE(piecewise.write(piece));
            written += piece;
        }
        if (givenUp) {
            piecewise.discard();
            EXPECT_FALSE(piecewise.commit());
        } else {
            ASSERT_TRUE(piecewise.commit());
            expected = std::move(written);
        }
        EXPECT_EQ(testing::readFile(file), expected);
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(entries(dir.path()), 1u);
    }
}

TEST(ReplaceFile, UmaskIsReadWithoutChangingIt)
{
    ScopedUmask mask(0037);
    EXPECT_EQ(currentUmask(), 0037u);
    EXPECT_EQ(::umask(0037), 0037u);
}

} // namespace
} // namespace mox::sys
