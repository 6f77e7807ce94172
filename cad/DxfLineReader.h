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
    bool ReadLine();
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

    int fd_ = -1;
    std::vector<char> buffer_;
    size_t begin_ = 0;      // first unread byte in the buffer
    size_t end_ = 0;        // end of the valid bytes
    long bufferOffset_ = 0; // file offset of buffer_[0]
    bool eof_ = false;
    char empty_[1] = {0};
    const char* line_ = empty_;
    long length_ = 0;
    long start_ = 0;
    int ending_ = 0;
    int lineNumber_ = 0;
};
