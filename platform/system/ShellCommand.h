#pragma once
// Starting the program of a registered shell verb: the verb's command line
// (with "%1" standing for the file) is split into an argument vector by the
// usual double-quote rules and started with posix_spawn, never through a
// shell, without waiting for it.

#include <spawn.h>

#include <string>
#include <vector>

namespace mox::sys {

// Splits a command line: blanks and tabs separate arguments outside double
// quotes; a double quote starts or ends a quoted part; inside a quoted part
// two double quotes give one; 2n backslashes before a double quote give n
// backslashes and the quote keeps its meaning, 2n+1 give n and a literal quote;
// other backslashes are literal.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// The arguments of a verb's command line for `file`: every "%1" inside an
// argument is replaced by the file's path, which thereby stays one argument
// whatever blanks or quotes it holds. A command line without "%1" gets the
// path as its last argument.
std::vector<std::string> verbArguments(const std::string& commandLine, const std::string& file);

// Starts argv[0] (a path; a bare name is searched in PATH) with the arguments
// and returns at once; the started program is not a child that needs reaping.
// False, with the reason in *error, when it cannot be started.
bool startDetached(const std::vector<std::string>& argv, std::string* error);

// Adds to actions the closing of every file descriptor above standard error
// that the process has open now (listed from /proc/self/fd, or /dev/fd), so
// that a started program gets nothing of ours that was opened without
// close-on-exec. A descriptor closed before the spawn is skipped by it. The
// error number, or 0.
int addCloseOfOpenFiles(posix_spawn_file_actions_t& actions);

} // namespace mox::sys
