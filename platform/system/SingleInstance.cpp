#include "platform/system/SingleInstance.h"

#include "platform/system/PrivateFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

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

constexpr const char* kPrivateFolder = "/.local/state/quorin";

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// The lock file must be a regular file of the owner.
bool checkLockFile(int fd, const std::string& path, uid_t owner, std::string* error)
{
    return checkOwnRegularFile(fd, path, owner, false, error);
}

std::string openError(const std::string& path, int code)
{
    return path + ": " + (code == ELOOP ? std::string("is a symbolic link") : std::string(std::strerror(code)));
}

constexpr const char* kNoPlace = "no folder for the lock: neither XDG_RUNTIME_DIR nor a home folder is known";

// Why the lock's folder (folder) or its file (an open fd) failed the checks
// or could not be used (code: the system's error); a reason of the system's
// own is told as error() says it.
LockFault faultOf(const std::string& path, bool folder, int fd, int code)
{
    LockFault fault;
    fault.path = path;
    struct stat st {};
    const bool seen = fd >= 0 ? ::fstat(fd, &st) == 0 : ::lstat(path.c_str(), &st) == 0;
    if (code == ELOOP || (seen && S_ISLNK(st.st_mode)))
        fault.kind = LockFault::Kind::link;
    else if (!seen || code != 0)
        fault.kind = LockFault::Kind::system;
    else if (folder && !S_ISDIR(st.st_mode))
        fault.kind = LockFault::Kind::notFolder;
    else if (!folder && !S_ISREG(st.st_mode))
        fault.kind = LockFault::Kind::notFile;
    else if (st.st_uid != ::geteuid()) {
        fault.kind = LockFault::Kind::otherOwner;
        fault.owner = st.st_uid;
    } else if (st.st_mode & (folder ? 077 : 022))
        fault.kind = LockFault::Kind::openToOthers;
    else
        fault.kind = LockFault::Kind::system;
    return fault;
}

// The same folder (also under another name).
bool sameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

} // namespace

std::vector<std::string> instanceLockPaths(const std::string& name, const std::string& userRunRoot)
{
    const std::string file = "/" + name + ".lock";
    const std::string runFolder = userRunRoot + "/" + std::to_string(::geteuid());
    const std::optional<std::string> runtime = absoluteEnvironmentPath("XDG_RUNTIME_DIR");
    // A runtime folder of the start's own keeps its starts apart from the
    // user's others (tests, a container).
    if (runtime && !sameFolder(*runtime, runFolder))
        return {*runtime + file};
    // The user's run folder, which only the system makes, and the home: a
    // start with and one without XDG_RUNTIME_DIR meet in both.
    std::vector<std::string> paths;
    struct stat st {};
    if (::lstat(runFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        paths.push_back(runFolder + file);
    if (auto home = homeFolder())
        paths.push_back(*home + kPrivateFolder + file);
    return paths;
}

std::string instanceLockPath(const std::string& name)
{
    const std::vector<std::string> paths = instanceLockPaths(name);
    return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> instanceLockPathsOfUser(const std::string& name, uid_t uid)
{
    std::vector<std::string> paths = {"/run/user/" + std::to_string(uid) + "/" + name + ".lock"};
    if (auto home = homeFolderOfUser(uid))
        paths.push_back(*home + kPrivateFolder + "/" + name + ".lock");
    return paths;
}

std::string instanceSocketPath(const std::string& lockPath)
{
    std::string path = lockPath;
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0)
        path.resize(path.size() - 5);
    return path + ".sock";
}

InstanceState instanceState(const std::string& lockPath, uid_t owner, std::string* error)
{
    if (lockPath.empty()) {
        fail(error, kNoPlace);
        return InstanceState::unknown;
    }
    struct stat st {};
    if (::lstat(folderOf(lockPath).c_str(), &st) != 0 && errno == ENOENT)
        return InstanceState::notRunning; // nobody made the folder: nobody runs
    if (!checkPrivateFolder(folderOf(lockPath), owner, true, error))
        return InstanceState::unknown;
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return InstanceState::notRunning;
        fail(error, openError(lockPath, errno));
        return InstanceState::unknown;
    }
    InstanceState state = InstanceState::unknown;
    struct flock fl = wholeFile(F_WRLCK);
    if (!checkLockFile(fd, lockPath, owner, error))
        state = InstanceState::unknown;
    else if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        fail(error, lockPath + ": " + std::strerror(errno));
    else
        state = fl.l_type != F_UNLCK ? InstanceState::running : InstanceState::notRunning;
    ::close(fd);
    return state;
}

bool isInstanceRunning(const std::string& lockPath)
{
    return instanceState(lockPath, ::geteuid()) == InstanceState::running;
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire(const std::string& lockPath)
{
    return acquire(std::vector<std::string>{lockPath});
}

InstanceLock::Result InstanceLock::acquire(const std::vector<std::string>& lockPaths)
{
    release();
    error_.clear();
    fault_ = {};
    contested_.clear();
    if (lockPaths.empty() || lockPaths.front().empty()) {
        error_ = kNoPlace;
        fault_.kind = LockFault::Kind::noPlace;
        return Result::failed;
    }
    for (const std::string& path : lockPaths) {
        const Result result = acquireOne(path);
        if (result != Result::acquired) {
            if (fault_.kind == LockFault::Kind::system)
                fault_.detail = error_;
            release();
            contested_ = path;
            return result;
        }
    }
    return Result::acquired;
}

InstanceLock::Result InstanceLock::acquireOne(const std::string& lockPath)
{
    const std::string folder = folderOf(lockPath);
    if (!makePrivateFolder(folder, true, &error_)) {
        fault_ = faultOf(folder, true, -1, 0);
        return Result::failed;
    }
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int code = errno;
        error_ = openError(lockPath, code);
        fault_ = faultOf(lockPath, false, -1, code);
        return Result::failed;
    }
    if (!checkLockFile(fd, lockPath, ::geteuid(), &error_)) {
        fault_ = faultOf(lockPath, false, fd, 0);
        ::close(fd);
        return Result::failed;
    }
    struct flock fl = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            return Result::heldByOther;
        error_ = lockPath + ": cannot be locked: " + std::strerror(err);
        fault_ = faultOf(lockPath, false, -1, err);
        return Result::failed;
    }
    // The holder's process id, for a later start that must say which
    // instance does not answer.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    fds_.push_back(fd);
    return Result::acquired;
}

pid_t instanceProcessId(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[24] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text && (*end == '\n' || *end == '\0') ? pid_t(pid) : 0;
}

void InstanceLock::release()
{
    for (const int fd : fds_)
        ::close(fd);
    fds_.clear();
}

namespace {

bool socketAddress(const std::string& path, sockaddr_un& addr)
{
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

RaiseAnswer askToRaise(const std::string& socketPath, int waitMilliseconds)
{
    sockaddr_un addr{};
    if (!socketAddress(socketPath, addr))
        return RaiseAnswer::noListener;
    // Non-blocking: a listener that takes no connections (a stopped or hung
    // instance) fills its queue, and a blocking connect would then wait for
    // ever.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return RaiseAnswer::noListener;
    RaiseAnswer answer = RaiseAnswer::raised;
    int connected = -1;
    do
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        answer = errno == EAGAIN || errno == EWOULDBLOCK ? RaiseAnswer::notAnswering : RaiseAnswer::noListener;
    } else {
        // Only a listener of this user learns of the start.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
            answer = RaiseAnswer::otherUser;
    }
    if (answer == RaiseAnswer::raised) {
        // The connection itself is the request; the listener answers and
        // hangs up once it took it. Any answer counts (an older listener only
        // hangs up, a flooded one resets): only silence is no answer.
        static const char kRequest[] = "raise\n";
        (void)!::send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        pollfd p{fd, POLLIN, 0};
        int ready = -1;
        do
            ready = ::poll(&p, 1, waitMilliseconds);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            answer = RaiseAnswer::notAnswering;
    }
    ::close(fd);
    return answer;
}

bool requestRaise(const std::string& socketPath) { return askToRaise(socketPath) == RaiseAnswer::raised; }

RaiseListener::~RaiseListener() { close(); }

bool RaiseListener::listen(const std::string& socketPath)
{
    close();
    error_.clear();
    sockaddr_un addr{};
    if (!socketAddress(socketPath, addr)) {
        error_ = socketPath + ": the path is too long for a socket";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ::unlink(socketPath.c_str()); // the lock is ours: a socket there is an ended instance's
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0) {
        error_ = socketPath + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = socketPath;
    return true;
}

void RaiseListener::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
}

RaiseListener::Accepted RaiseListener::acceptPending()
{
    if (fd_ < 0)
        return Accepted::failed;
    Accepted result = Accepted::none;
    for (;;) {
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0) {
            // Nothing is read: a connection is the whole request. The answer
            // tells the caller that this instance is alive.
            static const char kAnswer[] = "ok\n";
            (void)!::send(peer, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(peer);
            result = Accepted::raise;
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return result;
        error_ = std::string("accept: ") + std::strerror(errno);
        return Accepted::failed;
    }
}

} // namespace mox::sys
