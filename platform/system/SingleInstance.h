#pragma once
// Single instance of a program: a named lock (an advisory lock on a file in a
// folder private to the user) that the running instance holds until it ends,
// and a local socket beside it through which a second start asks the first to
// raise its window. Other programs (the installer support) test the lock
// without holding it.
//
// The folder is $XDG_RUNTIME_DIR, else $HOME/.local/state/quorin (created
// with mode 0700); never a shared folder such as /tmp, where another user
// could take the lock first, plant links or listen in the program's place.
// Before the lock is opened, the folder is checked with lstat: a folder, not
// a link, owned by the user, closed to group and others.

#include <sys/types.h>

#include <string>
#include <vector>

namespace mox::sys {

// The lock file of the named instance ("Mox5"): $XDG_RUNTIME_DIR/<name>.lock,
// else <home>/.local/state/quorin/<name>.lock; "" when neither a runtime nor
// a home folder is known. Every program that asks whether the instance runs
// takes the path from here.
std::string instanceLockPath(const std::string& name);
// The lock files that the named instance of another user may hold: in the
// runtime directory that the session manager gives that user
// (/run/user/<uid>), then below the home folder of the user's password entry.
// An installer run through sudo asks about the invoking user's instance with these.
std::vector<std::string> instanceLockPathsOfUser(const std::string& name, uid_t uid);
// The socket of the running instance that belongs to a lock file.
std::string instanceSocketPath(const std::string& lockPath);

enum class InstanceState { notRunning, running, unknown };
// Whether a process holds the lock at lockPath, whose folder must belong to
// owner; the caller takes no lock itself. unknown (with the reason in error)
// when the folder or the lock file fails the checks or cannot be opened.
InstanceState instanceState(const std::string& lockPath, uid_t owner, std::string* error = nullptr);
// instanceState for the lock of this user; unknown counts as not running.
bool isInstanceRunning(const std::string& lockPath);

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { acquired, heldByOther, failed };
    // Takes the lock at the path (creating its private folder and the file,
    // never through a link). heldByOther: another instance runs; failed: the
    // folder or file is unfit or cannot be opened or locked, error() tells why.
    Result acquire(const std::string& lockPath);
    bool held() const { return fd_ >= 0; }
    void release();
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// How a running instance took a request to raise its window.
enum class RaiseAnswer {
    raised, // it accepted the request (and answered or hung up)
    noListener, // nobody listens at the socket
    otherUser, // the listener is not a process of this user: it was told nothing
    notAnswering // it took no request within the wait (stopped, hung, its queue full)
};

// How long a start waits for the running instance's answer.
inline constexpr int kRaiseAnswerMilliseconds = 3000;

// Asks the instance listening at the socket to raise its window and waits at
// most waitMilliseconds for it to take the request. Never blocks longer: a
// stopped instance whose queue of connections is full is notAnswering at once.
RaiseAnswer askToRaise(const std::string& socketPath, int waitMilliseconds = kRaiseAnswerMilliseconds);

// askToRaise, true only when the instance took the request.
bool requestRaise(const std::string& socketPath);

// The process id the running instance noted in its lock file (0 when none
// can be read).
pid_t instanceProcessId(const std::string& lockPath);

// The running instance's end of the raise requests: a listening socket whose
// connections are accepted and closed at once, unread, each one a request.
class RaiseListener {
public:
    RaiseListener() = default;
    ~RaiseListener();
    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;

    // Listens at socketPath (a socket left there by an ended instance is
    // removed: the caller holds the instance lock). False and error() on failure.
    bool listen(const std::string& socketPath);
    void close();
    // The listening descriptor (non-blocking) to watch for reading; -1 when closed.
    int fd() const { return fd_; }
    const std::string& error() const { return error_; }

    enum class Accepted { none, raise, failed };
    // Accepts every pending connection, answers it ("ok") and closes it. raise when there was at
    // least one; failed when accepting failed (out of descriptors and the
    // like; error() tells why), so that the caller listens again after a pause.
    Accepted acceptPending();

private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

} // namespace mox::sys
