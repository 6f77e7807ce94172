#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mox::sys {
namespace {

// Open-file-description locks: held per open file, so that no other close of
// the same file in this process drops them, and testable without taking them.
struct flock wholeFile(short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fl;
}

} // namespace

std::string instanceLockPath(const std::string& name)
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::string(dir) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

std::vector<std::string> instanceLockPathsOfUser(const std::string& name, uid_t uid)
{
    return {"/run/user/" + std::to_string(uid) + "/" + name + ".lock",
            "/tmp/" + name + "-" + std::to_string(uid) + ".lock"};
}

std::string instanceSocketPath(const std::string& lockPath)
{
    std::string path = lockPath;
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0)
        path.resize(path.size() - 5);
    return path + ".sock";
}

bool isInstanceRunning(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES; // a lock that we may not read counts as held
    struct flock fl = wholeFile(F_WRLCK);
    const bool running = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type != F_UNLCK : false;
    ::close(fd);
    return running;
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire(const std::string& lockPath)
{
    release();
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::failed;
    struct flock fl = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EAGAIN || err == EACCES ? Result::heldByOther : Result::failed;
    }
    fd_ = fd;
    return Result::acquired;
}

void InstanceLock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool requestRaise(const std::string& socketPath)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    if (ok) {
        static const char kRequest[] = "raise\n";
        ok = ::send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kRequest) - 1);
    }
    ::close(fd);
    return ok;
}

} // namespace mox::sys
