#pragma once
// The message log's file: a text file (UTF-8 here) that starts with the line
// "Logfile: <path>" and an opening stamp, takes one entry per message (its
// text and a line break) and ends with a closing stamp when the log closes it.
//
// Each entry reaches the file when it is added, in one write: a script or an
// operator who follows the file sees a line as soon as it is logged. The
// stamps go through the same block; what an interrupted write left in it is
// written when the file closes and when the process ends: at exit, and on a
// signal that ends it and can be caught (SIGTERM, SIGINT, SIGHUP, SIGQUIT,
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), whose handler writes what was
// gathered and then lets the signal take its former course.
//
//   Logfile: /home/anna/mox.log
//   created: Monday,05.03 at 14:02:09
//   ...the messages...
//   closed: Monday,05.03 at 14:05:31
//
// The time comes from a clock that tests replace.

#include <atomic>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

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

    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }
    const std::string& errorText() const { return m_error; }
    // The last open failed because the file is there and is no log.
    bool notALog() const { return m_notALog; }
    // A write to the open file failed (a full disk) since the last call:
    // true once, with the reason in errorText().
    bool takeWriteFailure();
    // Adds one entry, the text unchanged and a line break, and writes it.
    void write(const std::string& text);
    // Writes what the block holds to the file.
    void flush();
    // Writes what the block holds from a signal handler: only what was
    // added completely, with nothing but write(2).
    void flushFromSignal() noexcept;

    static constexpr std::size_t kBlockSize = 64 * 1024;

private:
    bool openStamped(const std::string& path, const char* stampWord);
    void stamp(const char* word);
    void append(const char* data, std::size_t size);
    void noteWriteFailure(int error);

    int m_fd = -1;
    // The block: m_used bytes added completely, of which the first m_written
    // are in the file already. Atomic because a signal handler (on this or
    // another thread) reads them while an entry is being added.
    char* m_block = nullptr;
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::size_t> m_written{0};
    std::string m_path;
    std::string m_error;
    Clock m_clock;
    bool m_notALog = false;
    // Set by a failed write; m_failureTold once it was taken.
    bool m_writeFailed = false;
    bool m_failureTold = false;
};

} // namespace mox::msglog
