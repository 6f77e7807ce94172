#include "cad/DxfLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBlock = 1 << 18;
constexpr size_t kMinBlock = 1 << 12;

} // namespace

CDxfLineReader::~CDxfLineReader() { Close(); }

bool CDxfLineReader::Open(const char* path)
{
    Close();
    openError_ = ENOENT;
    if (!path)
        return false;
    // Without waiting: a FIFO under the name would otherwise hold the open
    // until some writer comes (a regular file takes no notice of the flag).
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        openError_ = errno;
        return false;
    }
    struct stat info {};
    const bool known = ::fstat(fd_, &info) == 0;
    // A folder opens but reads nothing; a FIFO or a device is no file that
    // the reader can go back in (ENXIO, as the open of a socket says).
    if (known && !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        Close();
        openError_ = error;
        return false;
    }
    openError_ = 0;
    fileSize_ = known ? long(info.st_size) : 0;
    // A small file gets a buffer of its size: the group listings of one
    // entity open the file again each time.
    buffer_.resize(std::clamp(size_t(fileSize_) + 1, kMinBlock, kBlock) + kPad);
    data_ = buffer_.data();
    return Rewind();
}

void CDxfLineReader::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    fileSize_ = 0;
    buffer_.clear();
    buffer_.shrink_to_fit();
    data_ = sentinel_;
    begin_ = end_ = 0;
    bufferOffset_ = 0;
    eof_ = false;
    line_ = empty_;
    length_ = start_ = 0;
    ending_ = 0;
    lineNumber_ = 0;
    longLine_ = 0;
}

bool CDxfLineReader::Seek(long offset)
{
    lineNumber_ = -1;
    line_ = empty_;
    length_ = 0;
    ending_ = 0;
    if (fd_ < 0 || offset < 0 || ::lseek(fd_, offset, SEEK_SET) != offset) {
        start_ = 0;
        return false;
    }
    begin_ = end_ = 0;
    data_[0] = '\n';
    bufferOffset_ = offset;
    start_ = offset;
    eof_ = false;
    return true;
}

bool CDxfLineReader::Rewind()
{
    if (!Seek(0))
        return false;
    lineNumber_ = 0;
    return true;
}

bool CDxfLineReader::Fill()
{
    if (eof_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        bufferOffset_ += long(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // A line longer than half the buffer: grow it, up to the longest line
    // a DXF text can have.
    if (end_ > (buffer_.size() - kPad) / 2) {
        if (end_ > kMaxLine) {
            longLine_ = lineNumber_ + 1;
            eof_ = true;
            return false;
        }
        buffer_.resize(buffer_.size() * 2);
        data_ = buffer_.data();
    }
    for (;;) {
        const ssize_t n = ::read(fd_, data_ + end_, buffer_.size() - kPad - end_);
        if (n > 0) {
            end_ += size_t(n);
            data_[end_] = '\n';
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        data_[end_] = '\n';
        eof_ = true;
        return false;
    }
}

std::string_view CDxfLineReader::FirstBlock()
{
    if (!Rewind())
        return {};
    Fill();
    return std::string_view(data_, end_);
}

bool CDxfLineReader::ReadLineSlow()
{
    if (fd_ < 0 || longLine_)
        return false;
    for (;;) {
        char* b = data_ + begin_;
        char* e = data_ + end_;
        *e = '\n';
        char* stop = b;
        while (*stop != '\n' && *stop != '\r')
            ++stop;
        // The ending's partner (CR LF, LF CR) may lie in the next block.
        if (stop + 1 >= e && !eof_) {
            Fill(); // moves the buffer: look again
            if (longLine_)
                return false;
            continue;
        }
        if (stop == e) {
            *e = '\0';
            start_ = bufferOffset_ + long(begin_);
            line_ = b;
            length_ = long(e - b);
            ending_ = 0;
            if (b == e) {
                line_ = empty_;
                *e = '\n';
                return false;
            }
            // The last line without an ending; the sentinel goes behind its zero.
            ++end_;
            begin_ = end_;
            data_[end_] = '\n';
            ++lineNumber_;
            return true;
        }
        const char partner = *stop == '\n' ? '\r' : '\n';
        const int ending = stop + 1 < e && stop[1] == partner ? 2 : 1;
        *stop = '\0';
        line_ = b;
        length_ = long(stop - b);
        ending_ = ending;
        start_ = bufferOffset_ + long(begin_);
        begin_ += size_t(length_) + size_t(ending);
        ++lineNumber_;
        return true;
    }
}
