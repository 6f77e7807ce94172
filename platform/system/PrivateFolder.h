#pragma once
// Folders that belong to one user: the home folder as the user's environment
// or password entry names it (never a shared folder such as /tmp), and the
// check that a folder which holds the user's settings, locks or sockets is
// theirs alone, so that another local user cannot plant files or links there.

#include <sys/types.h>

#include <optional>
#include <string>

namespace mox::sys {

// $HOME when it is an absolute path, else the home folder of the password
// entry of the real user; nothing (and the reason in error) when neither names one.
std::optional<std::string> homeFolder(std::string* error = nullptr);
// The home folder of the password entry of uid; nothing when it has none.
std::optional<std::string> homeFolderOfUser(uid_t uid);

// An absolute directory from the environment variable, or nothing when it is
// unset, empty or relative (the XDG rule for such values).
std::optional<std::string> absoluteEnvironmentPath(const char* name);

// Checks with lstat that path is a folder (not a link) owned by owner that
// neither group nor others can write; with `closed` also that they cannot
// read or enter it. False and the reason in error otherwise.
bool checkPrivateFolder(const std::string& path, uid_t owner, bool closed, std::string* error = nullptr);
// Creates the missing folders of path, each with mode 0700
// (less the umask); folders that exist stay as they are.
bool createFolders(const std::string& path, std::string* error = nullptr);
// Creates the missing folders of path as createFolders does, then checks it
// as checkPrivateFolder does for the effective user.
bool makePrivateFolder(const std::string& path, bool closed, std::string* error = nullptr);

// Checks the open file fd (named path in the reason) with fstat: a regular
// file owned by owner; with `closed` also that neither group nor others may
// write it. False and the reason in error otherwise.
bool checkOwnRegularFile(int fd, const std::string& path, uid_t owner, bool closed, std::string* error = nullptr);

} // namespace mox::sys
