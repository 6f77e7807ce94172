#include "platform/system/InstanceLockPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace mox::sys {

std::string singleInstanceLockPath(const std::string& name)
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::string(dir) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock";
}

std::vector<std::string> singleInstanceLockPathsOfUser(const std::string& name, uid_t uid)
{
    return {"/run/user/" + std::to_string(uid) + "/" + name + ".lock",
            "/tmp/" + name + "-" + std::to_string(uid) + ".lock"};
}

bool isSingleInstanceLocked(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == EACCES;
    // Asks which lock would stand in the way of a write lock on the whole
    // file; sees the locks of open file descriptions and of processes alike.
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace mox::sys
