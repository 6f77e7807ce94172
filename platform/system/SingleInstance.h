#pragma once
// Single instance of a program: a named lock (an advisory lock on a file in
// $XDG_RUNTIME_DIR, else /tmp) that the running instance holds until it ends,
// and a local socket beside it through which a second start asks the first to
// raise its window. Other programs (the installer support) test the lock
// without holding it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace mox::sys {

// The lock file of the named instance ("Mox5"): $XDG_RUNTIME_DIR/<name>.lock,
// else /tmp/<name>-<uid>.lock. Every program that asks whether the instance
// runs takes the path from here.
std::string instanceLockPath(const std::string& name);
// The lock files that the named instance of another user may hold: in the
// runtime directory that the session manager gives that user
// (/run/user/<uid>), then /tmp/<name>-<uid>.lock. An installer run through
// sudo asks about the invoking user's instance with these.
std::vector<std::string> instanceLockPathsOfUser(const std::string& name, uid_t uid);
// The socket of the running instance that belongs to a lock file.
std::string instanceSocketPath(const std::string& lockPath);

// True when a process holds the lock; the caller takes no lock itself.
bool isInstanceRunning(const std::string& lockPath);

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { acquired, heldByOther, failed };
    // Takes the lock at the path (creating the file). heldByOther: another
    // instance runs; failed: the file cannot be opened or locked (access
    // denied), which the caller treats like another instance.
    Result acquire(const std::string& lockPath);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

// Asks the instance listening at the socket to raise its window; false when
// nobody listens there.
bool requestRaise(const std::string& socketPath);

} // namespace mox::sys
