#pragma once
// The message log's file: a text file (UTF-8 here) that starts with the line
// "Logfile: <path>" and an opening stamp, takes one entry per message (its
// text and a line break) and ends with a closing stamp when the log closes it.
//
// Entries are gathered in a block and written by a thread of the file's own
// a short while (kWriteDelay) after the first of them was added, many in one
// write: a script or an operator who follows the file sees a line within a
// fraction of a second, and a run that logs thousands of lines makes a few
// writes instead of one per line. They are written at once when the block
// is full, when the log ends a step (flush), with each stamp, when the file
// closes and when the process ends: at exit, on a signal that ends it and
// can be caught (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), whose handler writes what was gathered and then lets the
// signal take its former course, and at an end that skips the exit handlers
// (_exit, std::_Exit) through mox::sys::FlushBeforeEnd
// (platform/threads/EndFlush.h). The thread sleeps while nothing waits. With
// the mechanism log-write-behind off, or where no thread can be had, each
// entry is written when it is added.
//
//   Logfile: /home/anna/mox.log
//   created: Monday,05.03 at 14:02:09
//   ...the messages...
//   closed: Monday,05.03 at 14:05:31
//
// The time comes from a clock that tests replace.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mox::msglog {

class CMsgLogFile {
public:
    using Clock = std::function<std::tm()>;

    CMsgLogFile();
    ~CMsgLogFile(); // closes without a closing stamp
    CMsgLogFile(const CMsgLogFile&) = delete;
    CMsgLogFile& operator=(const CMsgLogFile&) = delete;

    // The local time, unless a test sets its own clock (null restores the local time).
    void setClock(Clock clock);

    // Opens (truncates) path with the "created:" stamp; false when it cannot
    // be opened (no file is open afterwards, errorText() tells why). Only a
    // regular file of this user is written, never through a symbolic link; a
    // new file gets mode 0600, and the descriptor is closed on exec. A file
    // that holds something else than a log of this kind (it does not begin
    // with "Logfile: ") is never truncated: notALog() tells so.
    bool open(const std::string& path) { return openStamped(path, "created: "); }
    // Closes the file, with the closing stamp when asked for.
    void close(bool withStamp);
    // Starts the open file anew under the path it was opened with: closed
    // without stamp, truncated, "reopened:" stamp. Nothing when none is open;
    // false when it cannot be opened again.
    bool reset();

    bool isOpen() const { return m_fd.load(std::memory_order_relaxed) >= 0; }
    const std::string& path() const { return m_path; }
    const std::string& errorText() const { return m_error; }
    // The last open failed because the file is there and is no log.
    bool notALog() const { return m_notALog; }
    // A write to the open file failed (a full disk) since the last call:
    // true once, with the reason in errorText().
    bool takeWriteFailure();
    // Adds one entry, the text unchanged and a line break; it is written
    // within kWriteDelay.
    void write(const std::string& text);
    // Writes what the block holds to the file.
    void flush();
    // Writes what the block holds for an end of the process (a signal
    // handler, FlushBeforeEnd): only what was added completely, with nothing
    // but write(2), no lock and no memory asked for, from any thread. A
    // write of the file's thread under way is let finish first, so that the
    // lines stay in order. The file is not written through this object
    // afterwards but for what the end of the process leaves to it.
    void flushFromSignal() noexcept;

    static constexpr std::size_t kBlockSize = 64 * 1024;
    // How long after the first of them gathered entries wait for company.
    static constexpr std::chrono::milliseconds kWriteDelay{100};

private:
    bool openStamped(const std::string& path, const char* stampWord);
    void stamp(const char* word);
    // The members below that take m_lock held.
    void append(const char* data, std::size_t size);
    void flushLocked();
    void noteWriteFailure(int error);
    // The file's thread: writes what waits once kWriteDelay has passed since
    // the first of it was added, and sleeps while nothing waits.
    void writeBehind();
    void startWriter();
    void stopWriter();

    std::atomic<int> m_fd{-1};
    // The block: m_used bytes added completely, of which the first m_written
    // are claimed by a write (in the file, or on their way). Atomic because
    // an end of the process (a signal handler, on this or another thread)
    // reads them while an entry is being added; a writer claims its bytes
    // before it writes them, so that no byte is written twice.
    char* m_block = nullptr;
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::size_t> m_written{0};
    // The thread in a write of claimed bytes (0: none), and whether an end
    // of the process has written from the block: the block is then never
    // started anew under it.
    std::atomic<pid_t> m_writingThread{0};
    std::atomic<bool> m_ending{false};
    // Taken by whoever adds to the block or writes from it, but for the end
    // of the process.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_writer;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_firstWaiting;
    std::string m_path;
    std::string m_error;
    Clock m_clock;
    bool m_notALog = false;
    // Set by a failed write (on the file's thread too), after m_error; m_failureTold once it was taken.
    std::atomic<bool> m_writeFailed{false};
    bool m_failureTold = false;
};

} // namespace mox::msglog
