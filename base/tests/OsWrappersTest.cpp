/*
 * Checks the operating-system wrappers against a real Linux-style system: semaphore, process and
 * thread ids, files, redirected output, console and number formatting. The semaphore tests go from
 * the scoped lock down to the raw handle calls. File tests share a fixture that gives each one a
 * fresh temporary directory, and they read results back through a separate stream so the wrappers
 * do not vouch for themselves. Within a test the steps build on each other: a file must be
 * written, flushed and closed before its rename or content is checked.
 */
#include "base/OsWrappers.h"
#include "base/QSemaphoreLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The directory is made before each test and removed with its whole content afterwards, so a test
// may leave files behind without affecting the next one.
class TempDir : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp needs the six trailing X characters and overwrites them in place with the unique
        // part, so the pattern is a modifiable string and dir is set from it only after the call
        // succeeds.
        std::string pattern = (fs::temp_directory_path() / "mox-os-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string read(const std::string& p)
    {
        // Binary mode keeps "\r\n" as it stands in the file, which the exact comparisons rely on.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

} // namespace

// Each thread adds 2000 to a plain int, so a lost update would leave the total below 4000.
TEST(QSemaphore, SerialisesGuardedBodiesOfTwoThreads)
{
    CQSemaphore semaphore;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    int total = 0;
    auto body = [&] {
        for (int i = 0; i < 2000; ++i) {
            CQSemaphoreLock lock(semaphore);
            // fetch_add returns the value before the addition; anything but 0 means the other
            // thread is inside as well.
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            ++total; // unsynchronised on purpose: only the lock protects it
            inside.fetch_sub(1);
        }
    };
    std::thread a(body), b(body);
    a.join();
    b.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(total, 4000);
}

// The lock is taken again on a second thread, which proves a real release even if a semaphore let
// its holder in twice. Were it still held, join would hang instead of the expectation failing.
TEST(QSemaphore, ExceptionLeavingTheBodyReleasesTheLock)
{
    CQSemaphore semaphore;
    try {
        CQSemaphoreLock lock(&semaphore);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {}
    std::atomic<bool> taken{false};
    std::thread other([&] {
        CQSemaphoreLock lock(semaphore);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
}

// A new semaphore starts at one: the first release is refused, the wait takes the count to zero,
// and the next release brings it back to one.
TEST(QSemaphore, CountNeverRisesAboveOne)
{
    OsSemaphoreHandle h = osCreateSemaphore();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(osReleaseSemaphore(h)); // already at its maximum
    EXPECT_TRUE(osWaitSemaphore(h));
    EXPECT_TRUE(osReleaseSemaphore(h));
    EXPECT_TRUE(osCloseHandle(h));
    // A failed creation leaves no handle; waits return at once.
    EXPECT_FALSE(osWaitSemaphore(nullptr));
    EXPECT_FALSE(osReleaseSemaphore(nullptr));
    EXPECT_FALSE(osCloseHandle(nullptr));
}

TEST(OsWrappers, ProcessAndThreadIds)
{
    EXPECT_EQ(osProcessId(), static_cast<std::uint32_t>(::getpid()));
    // The main thread is still running while the other reads its id, so the system cannot have
    // reused the number.
    std::uint32_t mainThread = osThreadId();
    std::uint32_t other = 0;
    std::thread t([&] { other = osThreadId(); });
    t.join();
    EXPECT_NE(mainThread, other);
}

TEST_F(TempDir, FilesSizeDeleteRenameExist)
{
    const std::string a = path("a.txt"), b = path("b.txt"), missing = path("missing");
    // A missing file and an empty one both give size 0, so the size alone does not tell whether a
    // file exists.
    EXPECT_EQ(osFileSize(missing.c_str()), 0);
    std::FILE* f = osOpenFile(a.c_str(), "a+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(osFileSize(a.c_str()), 0);
    EXPECT_EQ(osWriteFile("hello", 1, 5, f), 5u);
    // The size is looked up by path, so the five bytes must leave the stream's buffer before it
    // can be 5.
    EXPECT_EQ(osFlushFile(f), 0);
    EXPECT_EQ(osFileSize(a.c_str()), 5);
    EXPECT_EQ(osCloseFile(f), 0);
    // Closing takes the caller's pointer by reference and sets it to null, which is what makes the
    // second close harmless.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(osCloseFile(f), 0); // second close does nothing
    EXPECT_EQ(osWriteFile("x", 1, 1, nullptr), 0u);
    EXPECT_EQ(osFlushFile(nullptr), 0);

    EXPECT_TRUE(osFileExists(a.c_str()));
    EXPECT_TRUE(osFileExists(dir.string().c_str()));
    EXPECT_FALSE(osFileExists(missing.c_str()));

    EXPECT_EQ(osRenameFile(a.c_str(), b.c_str()), 0);
    EXPECT_FALSE(osFileExists(a.c_str()));
    // The first rename moved a.txt away; it is created again so that the refusal can come only
    // from the existing target, not from a missing source.
    std::ofstream(a) << "other";
    EXPECT_NE(osRenameFile(a.c_str(), b.c_str()), 0); // an existing target is kept
    EXPECT_EQ(read(b), "hello");
    EXPECT_EQ(osDeleteFile(b.c_str()), 0);
    EXPECT_NE(osDeleteFile(b.c_str()), 0);
    EXPECT_EQ(osOpenFile(missing.c_str(), "rb"), nullptr);

    EXPECT_EQ(osMakeDirectory(path("sub").c_str()), 0);
    EXPECT_EQ(osMakeDirectory(path("sub").c_str()), -1);
    EXPECT_EQ(osMakeDirectory(path("x/y").c_str()), -1); // parent missing
}

// The closing text is 9 bytes and the file 6 + 9 = 15, so the seek lands at offset 6. The new
// element and a second closing text then cover the old one, giving 19 bytes with no remainder
// behind them.
TEST_F(TempDir, SeekFromEndOverwritesTheClosingText)
{
    const std::string p = path("t.xml");
    std::FILE* f = osOpenFile(p.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    const char* closing = "</root>\r\n";
    std::fputs("<root>", f);
    std::fputs(closing, f);
    EXPECT_EQ(osSeekFromEnd(f, closing), 0);
    std::fputs("<r/>", f);
    std::fputs(closing, f);
    osCloseFile(f);
    EXPECT_EQ(read(p), "<root><r/></root>\r\n");
}

TEST_F(TempDir, RedirectAndRestoreStandardOutput)
{
    const std::string p = path("std.txt");
    std::FILE* s = osRedirectStdout(p.c_str(), "a+b");
    // Success returns stdout itself, so later code that prints to standard output needs no change.
    ASSERT_EQ(s, stdout);
    std::printf("into the file\n");
    EXPECT_EQ(osRestoreStdout(s), 0);
    EXPECT_EQ(s, nullptr);
    std::printf("not into the file\n");
    // Flushing pushes the second line out before the file is read; without it, a line wrongly
    // bound for the file could still sit in the buffer and go unnoticed.
    std::fflush(stdout);
    EXPECT_EQ(read(p), "into the file\n");
    // A file that cannot be opened leaves standard output alone.
    EXPECT_EQ(osRedirectStdout(path("no/such/file").c_str(), "w"), nullptr);
}

TEST(OsWrappers, ConsoleAlwaysCountsAsExisting)
{
    int existed = 0;
    EXPECT_EQ(osOpenConsole(existed), 0);
    EXPECT_EQ(existed, 1);
    osCloseConsole(existed);
    // F_GETFD fails with -1 on a closed descriptor, so this shows that closing the console spared
    // the descriptor.
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1); // standard output still open
}

TEST(OsWrappers, FormatOneNumberIntoAHundredBytes)
{
    CQString out;
    EXPECT_EQ(osFormat(out, 42, "%lu"), "42");
    // The number is treated as 32 bits wide even for a long conversion: -1 becomes 2^32 - 1.
    EXPECT_EQ(osFormat(out, -1, "%lu"), "4294967295");
    EXPECT_EQ(osFormat(out, 7, "%05d"), "00007");
    EXPECT_EQ(osFormat(out, 7, "%d %s"), "7 <missing>");
    // Padding to 95 plus the 9 characters of " and more" makes 104; 99 remain, as one of the
    // hundred bytes holds the terminating zero.
    EXPECT_EQ(osFormat(out, 7, "%95d and more").size(), 99u); // cut, never overflowing
    // A lone percent sign at the end makes the whole result empty, not just the part after it.
    EXPECT_EQ(osFormat(out, 7, "50%"), "");
    EXPECT_EQ(osFormat(out, 7, nullptr), "");
    EXPECT_EQ(osToString(out, "abc"), "abc");
    EXPECT_EQ(osToString(out, nullptr), "");
}
