#pragma once
// The DXF reader's line source: reads the file in large blocks and splits
// them into lines in place (each line ends in a zero byte inside the block),
// so a line costs a memchr instead of a library call per character. Lines
// end at LF, CR, CR LF or LF CR, as in every text file of the system; the
// byte offset of each line is kept so the reader can seek back to it.
//
// The buffer holds the longest line read, up to kMaxLine bytes: a longer one
// is no line of a DXF text (a file of zero bytes, say), so reading stops
// there (LongLine tells which), and what the reader takes stays bounded by
// that, not by the size of the file.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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
    // Why the last Open failed (errno: ENOENT, EACCES, EISDIR for a folder,
    // ENXIO for a FIFO, device or socket, ...); 0 after a successful one.
    // Only a regular file is read, and the open never waits.
    int OpenError() const { return openError_; }

    // The next line; false at the end of the file (or on a read error, or
    // at a line longer than kMaxLine).
    bool ReadLine()
    {
        // Fast path, inline: a whole line and its ending inside the block.
        // The '\n' kept behind the data ends the search without a bound check.
        char* b = data_ + begin_;
        char* e = data_ + end_;
        int ending;
        char* stop = FindLineEnd(b, ending);
        if (stop + 1 >= e)
            return ReadLineSlow();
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
    // Size of the open file when it was opened (0 while closed).
    long FileSize() const { return fileSize_; }
    void SetLineNumber(int n) { lineNumber_ = n; }
    // The next line read is the one at offset; the line number becomes -1
    // (the caller restores it).
    bool Seek(long offset);
    bool Rewind();

    static constexpr std::size_t kMaxLine = std::size_t(16) << 20;
    // The number of the line longer than kMaxLine at which reading stopped;
    // 0 while none was met since the file was opened.
    int LongLine() const { return longLine_; }
    // The file's first block (what one read from its start gives), to look
    // at how the file starts; valid until the next line is read, which is the
    // file's first.
    std::string_view FirstBlock();

    // Bytes kept free behind the data: the line's zero, the sentinel and room
    // for reading a whole word past the sentinel.
    static constexpr std::size_t kPad = 16;

private:
    // The first '\n' or '\r' at or after p, and the length of the ending
    // that starts there (2 for CR LF and LF CR). DXF lines are short: eight
    // bytes are tested at once (a byte is a match when it XORs to zero with
    // '\n' or '\r'; the lowest flagged byte is always a true match), and the
    // ending's second byte mostly comes from the same word. The words read
    // stay inside the buffer, which keeps kPad bytes behind the sentinel.
    static char* FindLineEnd(char* p, int& ending)
    {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t kOnes = 0x0101010101010101ull;
            constexpr std::uint64_t kHigh = 0x8080808080808080ull;
            for (;; p += 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                const std::uint64_t lf = w ^ (kOnes * '\n');
                const std::uint64_t cr = w ^ (kOnes * '\r');
                const std::uint64_t hit = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
                if (hit) {
                    const int i = std::countr_zero(hit) >> 3;
                    const unsigned next = i < 7 ? unsigned(w >> (8 * i + 8)) : unsigned(p[8]);
                    // The ending's bytes are '\n' and '\r' in either order.
                    ending = ((unsigned(w >> (8 * i)) ^ next) & 0xff) == ('\n' ^ '\r') ? 2 : 1;
                    return p + i;
                }
            }
        } else {
            while (*p != '\n' && *p != '\r')
                ++p;
            ending = p[1] == (*p == '\n' ? '\r' : '\n') ? 2 : 1;
            return p;
        }
    }

    // Moves the unread rest to the front and reads more; false when nothing came.
    bool Fill();
    bool ReadLineSlow();

    int fd_ = -1;
    int openError_ = 0;
    long fileSize_ = 0;
    std::vector<char> buffer_;
    char* data_ = sentinel_; // buffer_.data(), or the sentinel while closed
    size_t begin_ = 0; // first unread byte in the buffer
    size_t end_ = 0; // end of the valid bytes
    long bufferOffset_ = 0; // file offset of buffer_[0]
    bool eof_ = false;
    char empty_[1] = {0};
    char sentinel_[kPad] = {'\n'};
    const char* line_ = empty_;
    long length_ = 0;
    long start_ = 0;
    int ending_ = 0;
    int lineNumber_ = 0;
    int longLine_ = 0;
};
