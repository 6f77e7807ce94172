// Inrig60 as an installer uses it: loaded by file name with dlopen, its three
// exports found by name, its log written into a temporary state directory and
// the main program's lock looked for in a temporary runtime directory.

#include "install/support/Inrig60.h"
#include "platform/system/Administrator.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string kProbe = MOX_INRIG_PROBE;

// A file that cannot be opened gives no lines. An empty line is kept as an empty string, so an
// empty argument recorded by the probe can be compared.
std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Holds the write lock on a file from a child process, as a running main
// program does, until the object ends.
class LockHolder {
public:
    explicit LockHolder(const std::string& path)
    {
        // The child reports through ready whether it got the lock; the parent ends the child by
        // closing its end of release, without writing a byte.
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            // The file is opened after the fork because an F_OFD_SETLK lock belongs to the open
            // file description: a descriptor inherited from the parent would share the lock with
            // it.
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            // Zeroed start and length cover the whole file, and the F_OFD commands require l_pid
            // to be 0.
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const char ok = fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
            [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
            char c;
            n = read(release[0], &c, 1); // until the parent closes its end
            // _exit skips the exit handlers and the stdio buffers that the child copied from the
            // test process.
            _exit(0);
        }
        // With the parent's copy of the write end closed, the read below returns 0 instead of
        // blocking when the child dies early or the fork failed; locked_ then stays false.
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char ok = 'n';
        // Waits for the child's answer, so the lock is already held, or known to have failed, when
        // the constructor returns.
        locked_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~LockHolder() { stop(); }
    void stop()
    {
        // The pipe must be closed before the wait, since the child sleeps in its read until then.
        // After the wait the child has exited and its lock is gone. Both members are reset, so the
        // destructor may follow an explicit stop.
        if (releaseFd_ >= 0)
            close(releaseFd_);
        releaseFd_ = -1;
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool locked_ = false;
};

// True when this process can take the write lock itself (and gives it back).
bool lockIsFree(const std::string& path)
{
    // A missing file is created here and then counts as free.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // A lock held through another open of the file makes this fail at once instead of waiting; the
    // close below drops a lock that was taken.
    const bool free = fcntl(fd, F_OFD_SETLK, &fl) == 0;
    close(fd);
    return free;
}

class Inrig60 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library reads these variables anew on each call, so a test may still change them
        // after the library is loaded.
        setenv("XDG_STATE_HOME", state.str().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
        unsetenv("SUDO_UID");
        unsetenv("INRIG_PROBE_EXIT");
        setenv("INRIG_PROBE_OUT", (work / "args").c_str(), 1);
        handle = dlopen((std::string(MOX_BIN_DIR) + "/Inrig60.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        execute = reinterpret_cast<InrigExecuteFn>(dlsym(handle, "Execute"));
        isAdmin = reinterpret_cast<InrigIsAdminFn>(dlsym(handle, "IsAdmin"));
        isMox5Running = reinterpret_cast<InrigIsMox5RunningFn>(dlsym(handle, "IsMox5Running"));
        ASSERT_TRUE(execute && isAdmin && isMox5Running);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when the handle may be null.
        if (handle)
            dlclose(handle);
        unsetenv("XDG_STATE_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("SUDO_UID");
    }
    fs::path logFile() const { return state.path() / "Inrig60.log"; }
    // The name is spelled out here and has to match the library's kInstanceName.
    std::string lockFile() const { return (runtime.path() / "Mox5.lock").string(); }

    mox::testing::ScopedTempDir state{"inrig-state"};
    mox::testing::ScopedTempDir runtime{"inrig-run"};
    mox::testing::ScopedTempDir work{"inrig-work"};
    void* handle = nullptr;
    InrigExecuteFn execute = nullptr;
    InrigIsAdminFn isAdmin = nullptr;
    InrigIsMox5RunningFn isMox5Running = nullptr;
};

TEST_F(Inrig60, ExecuteSplitsQuotedPartsRunsWithoutShellAndPassesExitCode)
{
    const std::string p = kProbe;
    const std::string marker = (work / "shell-ran").string();
    // Each case gives the probe's exit code and the result expected from Execute. In the case `"p
    // "one` the second quote closes the first, so the only part is the probe's path with a blank
    // at its end, which names no file.
    struct Case {
        std::string command;
        const char* exitCode;
        int result;
        std::vector<std::string> argv; // empty: nothing may start
        const char* why;
    } cases[] = {
        {"\"" + p + "\" \"one\" \"two\"", "7", 7, {p, "one", "two"}, "program and two arguments, exit code passed"},
        {"\"" + p + "\" \"with blanks\" \"x y z\"",
         "0",
         0,
         {p, "with blanks", "x y z"},
         "arguments with blanks stay whole"},
        {"ignored \"" + p + "\" between \"arg\" tail", "3", 3, {p, "arg"}, "text outside quotes is ignored"},
        {"\"\" \"" + p + "\" \"a\"", "0", 0, {p, "a"}, "an empty first part: the next part is the program"},
        {"\"" + p + "\" \"\" \"b\"", "0", 0, {p, "", "b"}, "a later empty part is an empty argument"},
        {"\"" + p + "\" \"$(touch " + marker + "); touch " + marker + "\"",
         "0",
         0,
         {p, "$(touch " + marker + "); touch " + marker},
         "shell characters are plain text"},
        {p + " one two", "0", -1, {}, "no quotes: nothing starts"},
        {"\"" + p + " \"one", "0", -1, {}, "the only complete part names no program"},
        {"\"" + p, "0", -1, {}, "an opening quote without its closing one"},
        {"\"\"", "0", -1, {}, "only an empty part"},
        {"", "0", -1, {}, "empty command line"},
        {"\"/nonexistent/program\" \"a\"", "0", -1, {}, "a program that does not exist"},
    };
    for (const Case& c : cases) {
        // Without this, the record of the preceding case could pass for a start of this one.
        fs::remove(work / "args");
        setenv("INRIG_PROBE_EXIT", c.exitCode, 1);
        EXPECT_EQ(execute(c.command.c_str()), c.result) << c.why;
        if (c.argv.empty())
            EXPECT_FALSE(fs::exists(work / "args")) << c.why;
        else
            EXPECT_EQ(readLines(work / "args"), c.argv) << c.why;
    }
    // The marker would exist if a shell had expanded the touch commands in the case above.
    EXPECT_FALSE(fs::exists(marker));
    // A null command line is treated as an empty one.
    EXPECT_EQ(execute(nullptr), -1);
}

TEST_F(Inrig60, EveryCallAppendsItsLogLineAsPlainText)
{
    // The second part holds printf conversions, which must reach the log unchanged. The program
    // does not exist, yet its line is expected, as the call is logged before anything is started.
    const std::string command = "\"/nonexistent\" \"%s%n%d\"";
    execute(command.c_str());
    isAdmin();
    isMox5Running();
    execute("unquoted");
    EXPECT_EQ(readLines(logFile()), (std::vector<std::string>{"Execute szCmdLine:" + command, "IsAdmin",
                                                              "IsMox5Running", "Execute szCmdLine:unquoted"}));
}

TEST_F(Inrig60, MissingLogDirectoryOnlySuppressesTheLine)
{
    // A state directory under a plain file cannot be made.
    std::ofstream(work / "file") << "x";
    setenv("XDG_STATE_HOME", (work / "file" / "state").c_str(), 1);
    setenv("INRIG_PROBE_EXIT", "5", 1);
    // The probe's exit code still comes back, so the failed logging did not disturb the call.
    EXPECT_EQ(execute(("\"" + kProbe + "\"").c_str()), 5);
    EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(Inrig60, IsAdminAnswersForTheProcess)
{
    EXPECT_EQ(isAdmin(), mox::sys::isAdministrator() ? 1 : 0);
    // The comparison above asks the same function on both sides; running as root gives an answer
    // known independently of it.
    if (geteuid() == 0) {
        EXPECT_EQ(isAdmin(), 1);
    }
}

TEST_F(Inrig60, IsMox5RunningSeesTheLockWithoutTakingIt)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(isMox5Running(), 0) << "no lock file";
    // The text has the form caption, colon, message. It arrives here only when the library finds
    // no display, which depends on the environment the test is run in.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mox5 NOT Running: Ok\n");
    {
        LockHolder mainProgram(lockFile());
        ASSERT_TRUE(mainProgram.locked());
        // Without a display the message box text goes to standard error.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(isMox5Running(), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mox5 Running: Fehler\n");
        // Asking again shows that the first question left the holder's lock in place.
        EXPECT_EQ(isMox5Running(), 1);
    }
    EXPECT_EQ(isMox5Running(), 0) << "a lock file left behind by an ended program";
    // The test keeps nothing: a main program started now gets its lock.
    EXPECT_TRUE(lockIsFree(lockFile()));
    LockHolder laterStart(lockFile());
    EXPECT_TRUE(laterStart.locked());
}

TEST_F(Inrig60, SeesTheLockOfARealMainProgramStartedAfterAnEarlierCall)
{
    const std::string mox5 = std::string(MOX_BIN_DIR) + "/Mox5";
    if (!fs::exists(mox5))
        GTEST_SKIP() << "the main program is not built";
    // Asked before the program starts: the program must still get its lock.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(isMox5Running(), 0);

    // The program converts the sample drawing unattended in its own copy of
    // the build's registry, holding its lock while it runs.
    mox::testing::ScopedTempDir registry("inrig-registry");
    fs::copy(MOX_BUILD_REGISTRY, registry.path(), fs::copy_options::recursive);
    // The program gets just these four variables. Its runtime directory is the fixture's, so the
    // program and the library look for the lock in the same folder.
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "QUORIN_REGISTRY=" + registry.str(),
                                    "XDG_RUNTIME_DIR=" + runtime.str(), "HOME=" + work.str()};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = mox5;
    std::string convert = "/Convert=1";
    std::string drawing = std::string(MOX_SAMPLES_DIR) + "/Werkstueck.dxf";
    char* argv[] = {program.data(), convert.data(), drawing.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Standard error is being captured in this process, and the program would otherwise inherit it
    // and write into the capture.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);

    bool seenRunning = false;
    int status = 0;
    // waitpid returns 0 while the program runs and reaps it once it has ended, so the check after
    // the loop meets a process that is gone.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        // Once the lock has been seen the library is not asked again. The test needs the program
        // to hold its lock long enough for one of these polls, about 2 ms apart.
        seenRunning = seenRunning || isMox5Running() == 1;
        usleep(2000);
    }
    EXPECT_EQ(isMox5Running(), 0) << "the ended program's lock is free";
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(seenRunning);
    EXPECT_TRUE(lockIsFree(lockFile()));
}

TEST_F(Inrig60, UnderSudoTheInvokingUsersLockCounts)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root, as sudo gives";
    // The process id spreads parallel runs over the user numbers 60000 to 64999: process 12345
    // gives 60000 + 2345 = 62345.
    const uid_t user = 60000 + uid_t(getpid() % 5000);
    // The user's runtime folder, as the session manager makes it.
    const fs::path userRuntime = "/run/user/" + std::to_string(user);
    fs::create_directories(userRuntime.parent_path());
    // create_directory returns false for a folder that already exists, so the test stops before it
    // changes, and at its end deletes, the folder of a real user.
    ASSERT_TRUE(fs::create_directory(userRuntime));
    ASSERT_EQ(chown(userRuntime.c_str(), user, user), 0);
    ASSERT_EQ(chmod(userRuntime.c_str(), 0700), 0);
    const std::string userLock = (userRuntime / "Mox5.lock").string();
    // The file is made beforehand and given to the user, as the holder below runs as root and
    // would create it as root's.
    std::ofstream(userLock).close();
    ASSERT_EQ(chown(userLock.c_str(), user, user), 0);
    // If this stayed set, the library would also look in that directory, as it does for sudo -E,
    // and would meet the lock that root holds below.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("SUDO_UID", std::to_string(user).c_str(), 1);
    ::testing::internal::CaptureStderr();
    {
        LockHolder rootsOwn(lockFile()); // not the user's: does not count
        EXPECT_EQ(isMox5Running(), 0);
    }
    {
        LockHolder usersProgram(userLock);
        ASSERT_TRUE(usersProgram.locked());
        EXPECT_EQ(isMox5Running(), 1);
    }
    ::testing::internal::GetCapturedStderr();
    fs::remove_all(userRuntime);
}

// The lock is looked for only in a folder of the user's own that others can
// neither write nor enter; anything else is told with its reason and never
// counts as a running program (another user could otherwise stop every
// installation).
TEST_F(Inrig60, ALockThatCannotBeCheckedIsToldNeverRunning)
{
    // The lock is really held, so the answer 0 below comes from the refused folder and not from a
    // missing lock.
    LockHolder held(lockFile());
    ASSERT_TRUE(held.locked());
    ASSERT_EQ(chmod(runtime.str().c_str(), 0777), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(isMox5Running(), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Mox5 NOT Running: Fehler: " + runtime.str() + ": mode 0777 lets other users in"),
              std::string::npos)
        << said;
    // The folder is made private again so that the next refusal can only come from the link.
    ASSERT_EQ(chmod(runtime.str().c_str(), 0700), 0);
    held.stop();

    // A link in the lock's place.
    fs::remove(lockFile());
    // The link's target does not exist; the link itself is what must be reported.
    fs::create_symlink(work.path() / "elsewhere", lockFile());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(isMox5Running(), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("is a symbolic link"), std::string::npos);
    const auto lines = readLines(logFile());
    ASSERT_FALSE(lines.empty());
    // The call logs its name first and the reason after it, so the reason is the last line.
    EXPECT_NE(lines.back().find("IsMox5Running: the lock cannot be checked: "), std::string::npos) << lines.back();
}

} // namespace
