#pragma once
// The DXF reader's line source: reads the file in large blocks and splits
// them into lines in place (each line ends in a zero byte inside the block),
// so a line costs a memchr instead of a library call per character. Lines
// end at LF, CR, CR LF or LF CR, as in every text file of the system; the
// byte offset of each line is kept so the reader can seek back to it.

#include <string>
#include <vector>

class CDxfLineReader {
public:
    CDxfLineReader() = default;
    ~CDxfLineReader();
    CDxfLineReader(const CDxfLineReader&) = delete;
    CDxfLineReader& operator=(const CDxfLineReader&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // The next line; false at the end of the file (or on a read error).
    bool ReadLine()
    {
        // Fast path, inline: a whole line and its ending inside the block.
        // DXF lines are short, so a byte loop beats a library call per line;
        // the '\n' kept behind the data ends the loop without a bound check.
        char* b = data_ + begin_;
        char* e = data_ + end_;
        char* stop = b;
        while (*stop != '\n' && *stop != '\r') ++stop;
        if (stop + 1 >= e) return ReadLineSlow();
        const int ending = stop[1] == (*stop == '\n' ? '\r' : '\n') ? 2 : 1;
        *stop = '\0';
        line_ = b;
        length_ = long(stop - b);
        ending_ = ending;
        start_ = bufferOffset_ + long(begin_);
        begin_ += size_t(length_) + size_t(ending);
        ++lineNumber_;
        return true;
    }
    // The current line without its ending, zero-terminated.
    const char* Text() const { return line_; }
    long LineLength() const { return length_; }
    long LineStart() const { return start_; }
    long NextLinePosition() const { return start_ + length_ + ending_; }
    int LineNumber() const { return lineNumber_; }
    void SetLineNumber(int n) { lineNumber_ = n; }
    // The next line read is the one at offset; the line number becomes -1
    // (the caller restores it).
    bool Seek(long offset);
    bool Rewind();

private:
    // Moves the unread rest to the front and reads more; false when nothing came.
    bool Fill();
    bool ReadLineSlow();

    int fd_ = -1;
    std::vector<char> buffer_;
    char* data_ = sentinel_;  // buffer_.data(), or the sentinel while closed
    size_t begin_ = 0;      // first unread byte in the buffer
    size_t end_ = 0;        // end of the valid bytes
    long bufferOffset_ = 0; // file offset of buffer_[0]
    bool eof_ = false;
    char empty_[1] = {0};
    char sentinel_[2] = {'\n', 0};
    const char* line_ = empty_;
    long length_ = 0;
    long start_ = 0;
    int ending_ = 0;
    int lineNumber_ = 0;
};
