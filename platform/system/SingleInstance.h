#pragma once
// Single instance of a program: a named lock (an advisory lock on a file in a
// folder private to the user) that the running instance holds until it ends,
// and a local socket beside it through which a second start asks the first to
// raise its window. Other programs (the installer support) test the lock
// without holding it.
//
// Every start of a user takes the same lock, whatever its environment: a
// start from the desktop session (XDG_RUNTIME_DIR names the user's run
// folder /run/user/<uid>) and one from cron (no XDG_RUNTIME_DIR) both take
// the lock in the user's run folder, when the system keeps one, and the lock
// in $HOME/.local/state/quorin (created with mode 0700). A start whose
// XDG_RUNTIME_DIR names a folder of its own (a test, a container) takes the
// lock there alone. Never a shared folder such as /tmp, where another user
// could take the lock first, plant links or listen in the program's place.
// Before a lock is opened, its folder is checked with lstat: a folder, not a
// link, owned by the user, closed to group and others.

#include <sys/types.h>

#include <string>
#include <vector>

namespace mox::sys {

// The lock files a start of the named instance ("Mox5") takes, in order:
// $XDG_RUNTIME_DIR/<name>.lock alone when that folder is not the user's run
// folder (<userRunRoot>/<uid>); else <run folder>/<name>.lock when the run
// folder is there, then <home>/.local/state/quorin/<name>.lock. Empty when
// neither a runtime nor a home folder is known.
std::vector<std::string> instanceLockPaths(const std::string& name, const std::string& userRunRoot = "/run/user");
// The first of them, where the running instance listens and notes its
// process id; "" when there is none. Every program that asks whether the
// instance runs takes the path from here.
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

// Why a lock cannot be taken, for the user's line.
struct LockFault {
    enum class Kind {
        none,
        noPlace, // neither a runtime nor a home folder is known
        link, // path is a symbolic link
        notFolder, // path (the lock's folder) is no folder
        notFile, // path (the lock file) is no regular file
        otherOwner, // path belongs to user owner
        openToOthers, // group or others may enter or change path
        system // the system refused (detail: its text)
    };
    Kind kind = Kind::none;
    std::string path;
    uid_t owner = 0;
    std::string detail;
};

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
    // Takes every lock of the list in order (instanceLockPaths), all or
    // none: heldByOther at the first that another instance holds, failed at
    // the first that cannot be taken; contested() names it.
    Result acquire(const std::vector<std::string>& lockPaths);
    bool held() const { return !fds_.empty(); }
    void release();
    const std::string& error() const { return error_; }
    const LockFault& fault() const { return fault_; }
    const std::string& contested() const { return contested_; }

private:
    Result acquireOne(const std::string& lockPath);

    std::vector<int> fds_;
    std::string error_;
    LockFault fault_;
    std::string contested_;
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
