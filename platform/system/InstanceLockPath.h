#pragma once
// Where a program that runs only once per user keeps its lock, and whether a
// process holds that lock, asked without ever taking it.
//
// The lock file of the named instance ("Mox5") is $XDG_RUNTIME_DIR/<name>.lock,
// else /tmp/<name>-<uid>.lock. A program that only asks (the installer
// support) must find the same file, also when it runs through sudo for the
// invoking user.

#include <sys/types.h>

#include <string>
#include <vector>

namespace mox::sys {

// The lock file of the named instance for the calling process's user.
std::string singleInstanceLockPath(const std::string& name);

// The lock files an instance of another user may hold: the per-user runtime
// directory that the session manager gives (/run/user/<uid>), then
// /tmp/<name>-<uid>.lock.
std::vector<std::string> singleInstanceLockPathsOfUser(const std::string& name, uid_t uid);

// True when any process holds a lock on the file; the caller takes none. A
// file that exists but may not be opened counts as held.
bool isSingleInstanceLocked(const std::string& lockPath);

} // namespace mox::sys
