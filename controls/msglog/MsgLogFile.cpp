#include "controls/msglog/MsgLogFile.h"

#include "modkit/ModuleTexts.h"
#include "modkit/SystemReason.h"
#include "platform/system/OwnModule.h"
#include "platform/threads/EndFlush.h"
#include "platform/threads/Mechanisms.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace mox::msglog {

namespace {

// Why a system call failed, in the module's texts (its language library,
// else its own): German whatever the locale.
std::string reasonOf(int code)
{
    return kit::systemReason(code, [](std::uint32_t id) { return kit::loadModuleString(sys::OwnModulePath(), id); });
}

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

// Opens the log file for writing from its start. Never through a link, and only
// a regular file of this user with no other name: a name planted in a shared folder must not
// make the user overwrite another file. A new file is readable by the user
// alone; the file is truncated only once it has passed these checks.
// The first line of every log file (see MsgLogFile.h).
constexpr char kHead[] = "Logfile: ";

// Whether the open file is empty or begins as a log file does: any other
// file (a drawing, a profile, the registry's hive named by mistake) is no
// log and is never truncated.
bool holdsALogOrNothing(int fd, const struct stat& st)
{
    if (st.st_size == 0)
        return true;
    char head[sizeof kHead - 1] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    return n == ssize_t(sizeof head) && std::memcmp(head, kHead, sizeof head) == 0;
}

int openLogFile(const std::string& path, std::string& error, bool& notALog)
{
    notALog = false;
    if (path.empty()) {
        error = "kein Dateiname angegeben";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? "der Name ist ein symbolischer Verweis" : reasonOf(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        error = reasonOf(errno);
    else if (!S_ISREG(st.st_mode))
        error = "keine gewöhnliche Datei";
    else if (st.st_uid != ::geteuid())
        error = "die Datei gehört einem anderen Benutzer";
    // A second name of another file (a hard link planted beside a log) would
    // have that file truncated.
    else if (st.st_nlink > 1)
        error = "die Datei hat " + std::to_string(st.st_nlink)
                + " Namen (harte Verweise); sie könnte die einer anderen sein";
    // A log file that a running program writes (a refused second start
    // naming the window's log file) is not truncated under it; the lock goes
    // with the descriptor.
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        error = "ein anderes laufendes Programm schreibt die Datei";
    else if (!holdsALogOrNothing(fd, st)) {
        error = "die Datei ist kein Protokoll dieses Programms";
        notALog = true;
    } else if (::ftruncate(fd, 0) != 0)
        error = reasonOf(errno);
    else
        return fd;
    ::close(fd);
    return -1;
}

// Writes all of it, going on after an interruption; what cannot be written
// (a full disk) is lost: 0, or the error number of the failed write.
int writeAll(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

// The open log files of the process, for the signal handler and the exit.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<std::atomic<CMsgLogFile*>, 16> g_openFiles{};
std::mutex g_openFilesLock; // registration only, never taken in the handler
int g_openCount = 0;
struct sigaction g_former[std::size(kSignals)];
bool g_installed[std::size(kSignals)] = {};

// What the open files gathered, for an end of the process that runs no exit
// handlers.
void flushOpenFilesNow() noexcept
{
    const int savedErrno = errno;
    for (auto& slot : g_openFiles)
        if (CMsgLogFile* file = slot.load(std::memory_order_acquire))
            file->flushFromSignal();
    errno = savedErrno;
}

void flushOnSignal(int signal)
{
    const int savedErrno = errno;
    flushOpenFilesNow();
    // The signal takes its former course once the handler returns.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &g_former[i], nullptr);
    errno = savedErrno;
    ::raise(signal);
}

// Only a signal whose action is still the default one gets the handler: one
// that is ignored (a run under nohup) or handled by someone else keeps that.
void installHandlers()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction former {};
        if (::sigaction(kSignals[i], nullptr, &former) != 0 || (former.sa_flags & SA_SIGINFO)
            || former.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = flushOnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_ONSTACK;
        g_former[i] = former;
        g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

void removeHandlers()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (g_installed[i]) {
            ::sigaction(kSignals[i], &g_former[i], nullptr);
            g_installed[i] = false;
        }
}

void registerOpenFile(CMsgLogFile* file)
{
    const std::lock_guard<std::mutex> lock(g_openFilesLock);
    for (auto& slot : g_openFiles) {
        CMsgLogFile* empty = nullptr;
        if (slot.compare_exchange_strong(empty, file)) {
            if (g_openCount++ == 0) {
                installHandlers();
                (void)sys::AddEndFlush(&flushOpenFilesNow);
            }
            return;
        }
    }
    // More open files than slots: that one is written at its steps and its close only.
}

void unregisterOpenFile(CMsgLogFile* file)
{
    const std::lock_guard<std::mutex> lock(g_openFilesLock);
    for (auto& slot : g_openFiles) {
        CMsgLogFile* expected = file;
        if (slot.compare_exchange_strong(expected, nullptr)) {
            if (--g_openCount == 0) {
                sys::RemoveEndFlush(&flushOpenFilesNow);
                removeHandlers();
            }
            return;
        }
    }
}

// A process that ends with exit() while a log file is open (no close, no
// closing stamp) still gets the gathered entries into the file.
struct FlushAtExit {
    ~FlushAtExit()
    {
        for (auto& slot : g_openFiles)
            if (CMsgLogFile* file = slot.load(std::memory_order_acquire))
                file->flush();
    }
} g_flushAtExit;

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

CMsgLogFile::CMsgLogFile() : m_clock(localNow) {}

CMsgLogFile::~CMsgLogFile() { close(false); }

void CMsgLogFile::setClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(localNow); }

bool CMsgLogFile::openStamped(const std::string& path, const char* stampWord)
{
    close(false);
    m_error.clear();
    // The path is kept so that reset() opens this file again, whatever the file holds by then.
    m_path = path;
    m_writeFailed.store(false);
    m_failureTold = false;
    const int fd = openLogFile(path, m_error, m_notALog);
    if (fd < 0)
        return false;
    if (!m_block)
        m_block = new char[kBlockSize];
    m_used.store(0);
    m_written.store(0);
    m_ending.store(false);
    m_fd.store(fd);
    registerOpenFile(this);
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const std::string head = "Logfile: " + path + "\n";
        append(head.data(), head.size());
    }
    stamp(stampWord);
    startWriter();
    return true;
}

void CMsgLogFile::stamp(const char* word)
{
    const std::tm t = m_clock();
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kWeekdays[t.tm_wday] : "";
    // Constant formats; only numbers and the fixed weekday names go in.
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s%s,%02d.%02d at %02d:%02d:%02d\n", word, day, t.tm_mday,
                                t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec);
    const std::lock_guard<std::mutex> lock(m_lock);
    if (n > 0)
        append(line, std::min(std::size_t(n), sizeof line - 1));
    flushLocked();
}

// Nothing here asks for memory: a run that ends short of memory closes its
// log file with the closing stamp.
void CMsgLogFile::close(bool withStamp)
{
    if (m_fd.load() < 0)
        return;
    stopWriter();
    if (withStamp)
        stamp("closed: ");
    flush();
    unregisterOpenFile(this);
    ::close(m_fd.exchange(-1));
    delete[] m_block;
    m_block = nullptr;
}

bool CMsgLogFile::reset()
{
    if (m_fd.load() < 0)
        return true;
    const std::string path = m_path;
    return openStamped(path, "reopened:");
}

void CMsgLogFile::write(const std::string& text)
{
    if (m_fd.load(std::memory_order_relaxed) < 0)
        return;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const bool nothingWaited = m_used.load(std::memory_order_relaxed) <= m_written.load(std::memory_order_relaxed);
        append(text.data(), text.size());
        append("\n", 1);
        if (!m_writer.joinable()) {
            flushLocked();
        } else if (nothingWaited) {
            // The file's thread sleeps until something waits.
            m_firstWaiting = std::chrono::steady_clock::now();
            wake = true;
        }
    }
    if (wake)
        m_wake.notify_one();
}

void CMsgLogFile::append(const char* data, std::size_t size)
{
    std::size_t used = m_used.load(std::memory_order_relaxed);
    if (used + size > kBlockSize) {
        flushLocked();
        used = m_used.load(std::memory_order_relaxed);
    }
    // An entry larger than the block, or one that meets a block an end of
    // the process is writing from, goes to the file directly.
    if (used + size > kBlockSize) {
        flushLocked();
        if (const int error = writeAll(m_fd.load(std::memory_order_relaxed), data, size))
            noteWriteFailure(error);
        return;
    }
    std::memcpy(m_block + used, data, size);
    // Published only once complete: an end of the process writes whole entries or none.
    m_used.store(used + size, std::memory_order_release);
}

void CMsgLogFile::flush()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    flushLocked();
}

void CMsgLogFile::flushLocked()
{
    const int fd = m_fd.load(std::memory_order_relaxed);
    if (fd < 0)
        return;
    std::size_t written = m_written.load(std::memory_order_acquire);
    const std::size_t used = m_used.load(std::memory_order_acquire);
    if (used > written) {
        // Claimed before they are written, and said to be on their way
        // before they are claimed: an end of the process that took them
        // first writes them itself, one that comes later waits for this write.
        m_writingThread.store(::gettid(), std::memory_order_seq_cst);
        if (m_written.compare_exchange_strong(written, used, std::memory_order_seq_cst)) {
            const int error = writeAll(fd, m_block + written, used - written);
            m_writingThread.store(0, std::memory_order_seq_cst);
            if (error)
                noteWriteFailure(error);
        } else {
            m_writingThread.store(0, std::memory_order_seq_cst);
            return;
        }
    }
    // No entry is added while the lock is held, so everything added is in
    // the file: the block starts anew, unless an end of the process may be
    // reading it. The count of added bytes goes first: an end between the
    // two stores finds nothing left to write.
    if (m_ending.load(std::memory_order_seq_cst))
        return;
    m_used.store(0, std::memory_order_seq_cst);
    m_written.store(0, std::memory_order_seq_cst);
}

void CMsgLogFile::flushFromSignal() noexcept
{
    m_ending.store(true, std::memory_order_seq_cst);
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    // A write of the file's thread under way goes first, so that the lines
    // stay in order, and one it began meanwhile ends before the process
    // does; for half a second at most: a disk that takes longer keeps the rest.
    const pid_t self = ::gettid();
    int pauses = 500;
    const auto letWriterFinish = [&] {
        for (; pauses > 0; --pauses) {
            const pid_t writing = m_writingThread.load(std::memory_order_seq_cst);
            if (writing == 0 || writing == self)
                return;
            timespec pause{0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
    };
    letWriterFinish();
    // The count of written bytes first (see flushLocked).
    std::size_t written = m_written.load(std::memory_order_seq_cst);
    const std::size_t used = m_used.load(std::memory_order_seq_cst);
    if (used > written && m_written.compare_exchange_strong(written, used, std::memory_order_seq_cst))
        (void)writeAll(fd, m_block + written, used - written);
    letWriterFinish();
}

void CMsgLogFile::startWriter()
{
    if (!sys::MechanismOn(sys::Mechanism::LogWriteBehind))
        return;
    try {
        m_stop = false;
        m_writer = std::thread(&CMsgLogFile::writeBehind, this);
    } catch (...) {
        // No thread: each entry is written when it is added.
    }
}

void CMsgLogFile::stopWriter()
{
    if (!m_writer.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_writer.join();
}

void CMsgLogFile::writeBehind()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        if (m_used.load(std::memory_order_relaxed) <= m_written.load(std::memory_order_relaxed)) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_firstWaiting + kWriteDelay;
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        flushLocked();
    }
}

void CMsgLogFile::noteWriteFailure(int error)
{
    if (m_writeFailed.load(std::memory_order_relaxed))
        return;
    m_error = reasonOf(error);
    m_writeFailed.store(true, std::memory_order_release);
}

bool CMsgLogFile::takeWriteFailure()
{
    if (!m_writeFailed.load(std::memory_order_acquire) || m_failureTold)
        return false;
    m_failureTold = true;
    return true;
}

} // namespace mox::msglog
