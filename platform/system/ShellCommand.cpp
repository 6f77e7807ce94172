/*
 * Turns a command line into an argument vector and launches it through a short-lived intermediate
 * process. Splitting happens before the file's path is put in, so the path's own blanks and quotes
 * are never parsed. The launch forks a child that spawns the program in a new session and sends
 * the spawn's result back through a pipe. The caller waits for that child only, not for the
 * program.
 */
#include "platform/system/ShellCommand.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mox::sys {

std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg)
                args.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied explicitly before the
            // next argument.
            current.clear();
            inArg = false;
            ++i;
            continue;
        }
        // Set even for a quote that adds no character, so that a pair of quotes standing alone
        // gives an empty argument.
        inArg = true;
        if (c == '\\') {
            // Counts the whole run of backslashes, as its meaning depends on what follows. Three
            // before a quote give one backslash and a literal quote, consumed here; two give one
            // backslash and leave the quote for the next pass, which toggles quoting.
            std::size_t n = 0;
            while (i < line.size() && line[i] == '\\')
                ++n, ++i;
            if (i < line.size() && line[i] == '"') {
                current.append(n / 2, '\\');
                if (n % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // An unclosed quote is no error: the text up to the end of the line becomes the last argument.
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

std::vector<std::string> verbArguments(const std::string& commandLine, const std::string& file)
{
    std::vector<std::string> args = splitCommandLine(commandLine);
    bool placed = false;
    for (std::string& a : args) {
        // The search resumes behind the inserted path. A path that itself contains "%1" would
        // otherwise be replaced again without end.
        for (std::size_t pos = a.find("%1"); pos != std::string::npos; pos = a.find("%1", pos + file.size())) {
            a.replace(pos, 2, file);
            placed = true;
        }
    }
    if (!placed && !args.empty())
        args.push_back(file);
    return args;
}

int addCloseOfOpenFiles(posix_spawn_file_actions_t& actions)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        dir = ::opendir("/dev/fd");
    if (!dir)
        return errno;
    const int own = ::dirfd(dir);
    int rc = 0;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", the three standard streams, and the descriptor of this listing,
        // which closedir ends before the spawn.
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own)
            continue;
        if ((rc = posix_spawn_file_actions_addclose(&actions, int(fd))) != 0)
            break;
    }
    ::closedir(dir);
    return rc;
}

bool startDetached(const std::vector<std::string>& argv, std::string* error)
{
    auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (argv.empty() || argv[0].empty())
        return fail("no program named");
    // Everything the intermediate child touches is prepared before fork: it
    // only starts the program and ends, so the program is reparented and
    // never left behind as a zombie of this process.
    std::vector<char*> list;
    for (const std::string& a : argv)
        list.push_back(const_cast<char*>(a.c_str()));
    list.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return fail(std::strerror(errno));
    const bool search = argv[0].find('/') == std::string::npos;
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return fail(std::strerror(e));
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        pid_t pid = 0;
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        // The program gets standard input, output and error and nothing else
        // of ours, whatever was opened without close-on-exec.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Leaving without writing to the pipe makes the parent's read return 0 bytes, which it
        // reports as a start failure without a system reason.
        if (addCloseOfOpenFiles(actions) != 0)
            ::_exit(1);
        const int rc = search ? ::posix_spawnp(&pid, list[0], &actions, &attr, list.data(), environ)
                              : ::posix_spawn(&pid, list[0], &actions, &attr, list.data(), environ);
        (void)!::write(pipeFds[1], &rc, sizeof rc);
        ::_exit(rc == 0 ? 0 : 1);
    }
    ::close(pipeFds[1]);
    int rc = 0;
    // Blocks until the child writes its result or ends; the parent's write end must already be
    // closed, or the end of the pipe would never be seen.
    const ssize_t got = ::read(pipeFds[0], &rc, sizeof rc);
    ::close(pipeFds[0]);
    int status = 0;
    // Reaps the intermediate child, also on the failure paths below; its status is not used, as
    // the pipe carries the result.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (got != static_cast<ssize_t>(sizeof rc))
        return fail("the program could not be started");
    if (rc != 0)
        return fail(argv[0] + ": " + std::strerror(rc));
    return true;
}

} // namespace mox::sys
