// The process finder over real processes that the test starts from copies of
// a system program under chosen names, and over a directory laid out like
// /proc for processes that cannot be read.

#include "platform/system/ProcessFinder.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; posix_spawn gets it so that the copies run in the
// test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A copy of sleep under the given name, running until the object ends.
class SleepingProcess {
public:
    // A failed copy throws, while a failed spawn only leaves the process id at 0, so tests check
    // pid() before they rely on it.
    SleepingProcess(const fs::path& dir, const std::string& name)
    {
        path_ = dir / name;
        fs::copy_file("/bin/sleep", path_, fs::copy_options::overwrite_existing);
        fs::permissions(path_, fs::perms::owner_all);
        // The argument array needs writable characters, so both strings are locals that outlive
        // the spawn call.
        std::string program = path_.string();
        std::string seconds = "60";
        char* argv[] = {program.data(), seconds.data(), nullptr};
        // posix_spawn returns an error number, not -1, and may leave the id unspecified on
        // failure, hence the reset to 0.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
    }
    ~SleepingProcess()
    {
        // An id of 0 must not reach kill, which would then signal the test's whole process group.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // Reaping the child leaves no zombie behind. In the tests the temporary folder is
            // declared before these objects, so it is destroyed after the processes have ended.
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
    pid_t pid_ = 0;
};

struct MatchCase {
    const char* pattern;
    const char* path;
    bool matches;
    const char* why;
};

TEST(ProcessFinder, MatchPathPartsArePrefixesWithoutCase)
{
    // Directory, name and extension are compared separately, each as a prefix. For "*.so*" and
    // "x.SO.1" the extension is ".1", which does not begin with ".so", so the row expects no
    // match.
    const MatchCase cases[] = {
        {"Mox5*.exe", "/opt/mox/Mox5.exe", true, "name and extension as given"},
        {"Mox5*.exe", "/opt/mox/mOX5Test.EXE", true, "other case, longer name, upper-case extension"},
        {"Mox5*.exe", "/opt/mox/Mox6.exe", false, "fourth character differs"},
        {"Mox5*.exe", "/opt/mox/Mox5", false, "the extension pattern needs an extension"},
        {"Mox5*", "/opt/mox/Mox5", true, "no extension pattern: any extension, or none"},
        {"Mox5*", "/opt/mox/Mox5.bin", true, "empty extension pattern matches everything"},
        {"Mox5*", "/opt/mox/Mox", false, "a name shorter than the prefix"},
        {"Mox5", "/opt/mox/Mox5Helper", true, "without '*' still a prefix test"},
        {"/opt/mox/Mox5*", "/opt/mox/Mox5", true, "directory prefix"},
        {"/OPT/*", "/opt/mox/Mox5", true, "directory prefix up to '*' without case"},
        {"/opt/other/Mox5*", "/opt/mox/Mox5", false, "other directory"},
        {"/opt/mox/", "/usr/bin/sleep", false, "directory only, other directory"},
        {"/opt/mox/", "/opt/mox/anything.so", true, "directory only: empty name and extension"},
        {"", "/usr/bin/sleep", true, "an empty pattern matches everything"},
        {"*.so*", "/opt/mox/x.SO.1", false, "the extension is the last dot's"},
        {"*.1", "/opt/mox/x.so.1", true, "the extension is the last dot's"},
        {"Ärger*", "/opt/ärgerlich", true, "multi-byte letters compare without case"},
        {"Ärger*", "/opt/Argerlich", false, "a different letter is no case variant"},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(CProcessFinder::MatchPath(c.pattern, c.path), c.matches)
            << c.pattern << " / " << c.path << ": " << c.why;
}

TEST(ProcessFinder, FindsRunningProgramByPatternAndPassesOverOthers)
{
    mox::testing::ScopedTempDir dir("finder");
    SleepingProcess other(dir.path(), "Mox6Test.exe");
    SleepingProcess wanted(dir.path(), "mOX5Test.EXE");
    ASSERT_GT(wanted.pid(), 0);
    ASSERT_GT(other.pid(), 0);

    CProcessFinder finder;
    // The directory part keeps the search to this test's own copies, so a matching program
    // elsewhere on the machine cannot change the result.
    const std::string inDir = dir.str() + "/";
    // The kernel reports an executable's resolved path, so this equality needs a temporary folder
    // whose path holds no symbolic link.
    EXPECT_EQ(finder.ExecutablePath(wanted.pid()), wanted.path());
    EXPECT_EQ(finder.FindProcess(inDir + "Mox5*.exe"), wanted.pid());
    EXPECT_EQ(finder.FindProcess(inDir + "Mox6*"), other.pid());
    EXPECT_EQ(finder.FindProcess(inDir + "Mox7*"), 0);
    // Without a directory any process of that name counts; ours is one.
    const pid_t anyDir = finder.FindProcess("Mox5*.exe");
    // Another matching process may be found before the test's own, so the check is on the path
    // found and not on the id.
    ASSERT_NE(anyDir, 0);
    EXPECT_TRUE(CProcessFinder::MatchPath("Mox5*.exe", finder.ExecutablePath(anyDir)));
}

TEST(ProcessFinder, ExcludedProcessIsPassedOver)
{
    mox::testing::ScopedTempDir dir("finder");
    SleepingProcess first(dir.path(), "Mox5a");
    SleepingProcess second(dir.path(), "Mox5b");
    const std::string pattern = dir.str() + "/Mox5*";
    CProcessFinder finder;
    const pid_t found = finder.FindProcess(pattern);
    // Both copies fit the pattern and either may come first; the test takes whichever was found
    // and expects the other once that one is excluded.
    ASSERT_TRUE(found == first.pid() || found == second.pid());
    const pid_t other = found == first.pid() ? second.pid() : first.pid();
    EXPECT_EQ(finder.FindProcess(pattern, found), other);
    // Only the first copy fits this longer name, so excluding it leaves nothing and the result is
    // 0.
    EXPECT_EQ(finder.FindProcess(dir.str() + "/Mox5a", first.pid()), 0);
}

TEST(ProcessFinder, ProcessesThatCannotBeReadAreSkipped)
{
    mox::testing::ScopedTempDir proc("fakeproc");
    // 100: no executable link (a kernel thread, or access denied);
    // 150: a link that points nowhere readable is still a path;
    // 200: the program; "self" and "sys" are no process ids.
    fs::create_directories(proc / "100");
    fs::create_directories(proc / "150");
    fs::create_directories(proc / "200");
    fs::create_directories(proc / "sys");
    // The targets need not exist, since the finder works from the text of the link.
    fs::create_symlink("/opt/mox/Other", proc / "150" / "exe");
    fs::create_symlink("/opt/mox/Mox5", proc / "200" / "exe");
    // As under the real /proc, this name leads to a process folder, here that of 200. Counting it
    // as a process would offer the same program a second time.
    fs::create_symlink("200", proc / "self");
    // The constructor's argument takes the place of /proc as the folder to search.
    CProcessFinder finder(proc.str());
    EXPECT_EQ(finder.ExecutablePath(100), "");
    EXPECT_EQ(finder.FindProcess("Mox5*"), 200);
    // Process 150 has a readable path but another name, so with 200 excluded no match is left.
    EXPECT_EQ(finder.FindProcess("Mox5*", 200), 0);

    // A program whose file was replaced while it runs is still found.
    fs::create_directories(proc / "120");
    // Linux adds " (deleted)" to the link's text once the running file is removed; the path is
    // expected without it. This entry is made only now because it also fits "Mox5*" and would turn
    // the 0 expected above into 120.
    fs::create_symlink("/opt/mox/Mox5 (deleted)", proc / "120" / "exe");
    EXPECT_EQ(finder.ExecutablePath(120), "/opt/mox/Mox5");
    // Both 120 and 200 fit this pattern, and the lower id is the one expected.
    EXPECT_EQ(finder.FindProcess("/opt/mox/Mox5*"), 120);

    // A folder that does not exist gives the same 0 as a search without a match.
    CProcessFinder nowhere(proc.str() + "/missing");
    EXPECT_EQ(nowhere.FindProcess("Mox5*"), 0);
}

} // namespace
