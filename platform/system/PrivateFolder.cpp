/*
 * Finds a user's home folder, and creates or checks folders and open files that must belong to one
 * user. The checks stop at the first rule broken and pass its reason through fail, which fills the
 * optional error and returns false. makePrivateFolder creates first and checks afterwards, so a
 * folder that was already there meets the same test as a new one.
 */
#include "platform/system/PrivateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mox::sys {
namespace {

bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

std::string octal(mode_t mode)
{
    // The mask leaves at most four octal digits, which fit with the terminator: 040755 becomes
    // "0755".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

} // namespace

std::optional<std::string> homeFolderOfUser(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::nullopt;
    // pw_dir points into buffer, so the caller gets a copy.
    return std::string(found->pw_dir);
}

std::optional<std::string> absoluteEnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value fails here too, its first character being the terminator.
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> homeFolder(std::string* error)
{
    if (auto home = absoluteEnvironmentPath("HOME"))
        return home;
    if (auto home = homeFolderOfUser(::getuid()))
        return home;
    fail(error, "no home folder: HOME is not an absolute path and user " + std::to_string(::getuid()) +
                    " has no home folder in the password database");
    return std::nullopt;
}

bool checkPrivateFolder(const std::string& path, uid_t owner, bool closed, std::string* error)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return fail(error, path + ": " + std::strerror(errno));
    if (S_ISLNK(st.st_mode))
        return fail(error, path + ": is a symbolic link, not a private folder");
    if (!S_ISDIR(st.st_mode))
        return fail(error, path + ": is not a folder");
    if (st.st_uid != owner)
        return fail(error, path + ": belongs to user " + std::to_string(st.st_uid) + ", not to user " +
                               std::to_string(owner));
    // Mode 0755 passes when not closed, as 0755 & 022 is 0, and fails when closed, as 0755 & 077
    // is 055.
    const mode_t forbidden = closed ? mode_t(077) : mode_t(022);
    if (st.st_mode & forbidden)
        return fail(error, path + ": mode " + octal(st.st_mode) + " lets " +
                               (closed ? "other users in" : "other users write there"));
    return true;
}

bool checkOwnRegularFile(int fd, const std::string& path, uid_t owner, bool closed, std::string* error)
{
    // Asking the descriptor judges the file that is already open, whatever the path names by now.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(error, path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(error, path + ": is not a regular file");
    if (st.st_uid != owner)
        return fail(error, path + ": belongs to user " + std::to_string(st.st_uid) + ", not to user " +
                               std::to_string(owner) + "; refused");
    // Here closed concerns writing only: 0644 passes and 0664 does not. Without it the mode is not
    // looked at.
    if (closed && (st.st_mode & 022))
        return fail(error, path + ": mode " + octal(st.st_mode) + " lets other users change it; refused");
    return true;
}

bool createFolders(const std::string& path, std::string* error)
{
    if (path.empty())
        return fail(error, "no folder named");
    // The search starts at 1 to pass over a leading slash. "/a/b" gives "/a", then with npos the
    // whole "/a/b".
    for (std::size_t p = path.find('/', 1);; p = path.find('/', p + 1)) {
        const std::string part = path.substr(0, p);
        // A part that ends in a slash, from "//" or a trailing one, was made in an earlier round.
        // EEXIST counts as done, so two processes may create the same path at once.
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(error, part + ": cannot be created: " + std::strerror(errno));
        if (p == std::string::npos)
            break;
    }
    return true;
}

bool makePrivateFolder(const std::string& path, bool closed, std::string* error)
{
    return createFolders(path, error) && checkPrivateFolder(path, ::geteuid(), closed, error);
}

} // namespace mox::sys
