#pragma once
// CProcessFinder: is a program whose executable path matches a pattern
// running, and which process is it. Processes and their executable paths come
// from /proc; a process whose executable cannot be read (a kernel thread, a
// process of another user) is passed over.
//
// A pattern path is split like a process's path into directory, file name and
// extension (with its dot); paths have no drive. Every non-empty pattern part
// is a prefix test without regard to case: its characters up to a '*' are
// compared with as many leading characters of the process's part. So "Mox5*"
// matches any executable whose name begins with "Mox5", in any directory.

#include <sys/types.h>

#include <string>
#include <string_view>

class CProcessFinder {
public:
    // procRoot: the directory that lists the processes (tests hand in a
    // directory laid out like /proc).
    explicit CProcessFinder(std::string procRoot = "/proc");

    // The id of the first process (lowest id first) whose executable path
    // matches the pattern and that is not the excluded one (0: none
    // excluded); 0 when none matches.
    pid_t FindProcess(std::string_view patternPath, pid_t excluded = 0) const;

    // The matching rule on the three pattern parts.
    static bool MatchPath(std::string_view dirPattern, std::string_view namePattern, std::string_view extPattern,
                          std::string_view path);
    // The pattern path split into its parts, then MatchPath.
    static bool MatchPath(std::string_view patternPath, std::string_view path);

    struct PathParts {
        std::string_view dir; // up to and including the last '/'
        std::string_view name; // file name without its extension
        std::string_view ext; // from the last '.' of the file name on
    };
    static PathParts SplitPath(std::string_view path);

    // The executable path of a process; empty when it cannot be read.
    std::string ExecutablePath(pid_t pid) const;

private:
    std::string m_procRoot;
};
