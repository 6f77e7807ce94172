#pragma once
// The message log's file: a text file (UTF-8 here) that starts with the line
// "Logfile: <path>" and an opening stamp, takes one entry per message (its
// text and a line break, flushed at once so nothing is lost when the caller
// crashes) and ends with a closing stamp when the log closes it.
//
//   Logfile: /home/anna/mox.log
//   created: Monday,05.03 at 14:02:09
//   ...the messages...
//   closed: Monday,05.03 at 14:05:31
//
// The time comes from a clock that tests replace.

#include <cstdio>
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
    // new file gets mode 0600, and the descriptor is closed on exec.
    bool open(const std::string& path) { return openStamped(path, "created: "); }
    // Closes the file, with the closing stamp when asked for.
    void close(bool withStamp);
    // Starts the open file anew under the path it was opened with: closed
    // without stamp, truncated, "reopened:" stamp. Nothing when none is open;
    // false when it cannot be opened again.
    bool reset();

    bool isOpen() const { return m_file != nullptr; }
    const std::string& path() const { return m_path; }
    const std::string& errorText() const { return m_error; }
    // Writes one entry: the text unchanged and a line break, then flushes.
    void write(const std::string& text);

private:
    bool openStamped(const std::string& path, const char* stampWord);
    void stamp(const char* word);

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_error;
    Clock m_clock;
};

} // namespace mox::msglog
