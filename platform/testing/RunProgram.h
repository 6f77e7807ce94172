#pragma once
// Runs a program of the build (regsvr and the like) from a test: no shell, so
// paths need no quoting; its standard output and error go to outFile (by
// default nowhere).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace mox::testing {

// Whether this build runs under the address sanitizer, whose programs run
// several times slower and take their memory as shadow memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// How long a test lets a run of a small drawing take before it calls the run
// hung: far above what it takes, even on a busy machine.
inline constexpr int kHangSeconds = kSanitized ? 30 : 10;

// Starts the program with its standard output and error going to outFile;
// the process id, or -1 when it could not start.
inline pid_t startProgram(std::vector<std::string> argv, const std::string& outFile = "/dev/null")
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The program's exit code, or -1 when it could not start or did not exit.
inline int runProgram(std::vector<std::string> argv, const std::string& outFile = "/dev/null")
{
    const pid_t pid = startProgram(std::move(argv), outFile);
    if (pid < 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process started by a test ends with it, whichever way the test ends.
struct EndsWithTheTest {
    pid_t pid = -1;
    ~EndsWithTheTest()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

} // namespace mox::testing
