/*
 * Reads and writes a C stream line by line, with one heap buffer that first holds the path for
 * opening and then each line read. Either open call closes what was open before, so an object can
 * be reused. ReadLine keeps the raw bytes and advances the byte positions, while Text converts
 * them to UTF-8 on demand. Seek and Rewind reset the same position fields, from which the next
 * ReadLine works out where its line starts.
 */
#include "cad/TextFile.h"

#include "platform/text/Cp1252.h"

#include <climits>
#include <cstring>
#include <string>

CTextFile::~CTextFile() { Close(); }

const char* CTextFile::BuildPath(const char* directory, const char* name, const char* extension)
{
    Close();
    if (!directory)
        return nullptr;
    if (!name && !extension)
        return directory;
    std::string path = directory;
    if (name) {
        path += '/';
        path += name;
    }
    if (extension)
        path += extension;
    // The capacity doubles as the success flag: zero means there is no buffer to hold the path.
    capacity_ = Allocate(int(path.size()) + 1, buffer_);
    if (!capacity_)
        return nullptr;
    std::memcpy(buffer_.Data(), path.c_str(), path.size() + 1);
    return buffer_.Data();
}

bool CTextFile::OpenRead(const char* directory, const char* name, const char* extension, int minimumBuffer)
{
    const char* path = BuildPath(directory, name, extension);
    if (!path)
        return false;
    stream_ = std::fopen(path, "rbe");
    if (!stream_)
        return false;
    if (capacity_ < minimumBuffer)
        capacity_ = Allocate(minimumBuffer, buffer_);
    return true;
}

bool CTextFile::OpenWrite(const char* directory, const char* name, const char* extension)
{
    const char* path = BuildPath(directory, name, extension);
    if (!path)
        return false;
    stream_ = std::fopen(path, "we");
    // The path lives in this buffer, so it can go only after fopen has used it. Without a buffer,
    // ReadLine returns false on a file opened for writing.
    buffer_.Free();
    capacity_ = 0;
    return stream_ != nullptr;
}

bool CTextFile::WriteLine(const char* text)
{
    if (!stream_)
        return false;
    const char* t = text ? text : "";
    std::string converted;
    if (encoding_ == Encoding::Windows1252) {
        converted = mox::text::utf8ToCp1252(t, '?');
        t = converted.c_str();
    }
    // Flushing each line makes a failed write show up in this call instead of a later one.
    const bool ok = std::fputs(t, stream_) >= 0 && std::fputc('\n', stream_) != EOF && std::fflush(stream_) == 0;
    return ok && !std::ferror(stream_);
}

bool CTextFile::ReadLine()
{
    if (!stream_ || !buffer_.IsSet()) {
        lineLength_ = 0;
        return false;
    }
    // Steps over the previous line and its ending; after opening or a seek both lengths are zero,
    // so the start stays put.
    lineStart_ += lineLength_ + endingLength_;
    lineLength_ = 0;
    endingLength_ = 0;
    converted_.Free();

    char* buf = buffer_.Data();
    long length = 0;
    int ending = 0;
    int c;
    while ((c = getc_unlocked(stream_)) != EOF) {
        if (c == '\n' || c == '\r') {
            ending = 1;
            const int partner = c == '\n' ? '\r' : '\n';
            const int d = getc_unlocked(stream_);
            // Only two different characters form a pair: LF LF gives two lines, the second one
            // empty, so the extra byte is pushed back.
            if (d == partner)
                ending = 2;
            else if (d != EOF)
                std::ungetc(d, stream_);
            break;
        }
        // Bytes beyond the buffer are only counted; the line is read again below.
        if (length < capacity_ - 1)
            buf[length] = char(c);
        ++length;
        if (length > INT_MAX - 8)
            return false; // no line of 2 GB is text
    }
    // An empty line still has an ending, so only the end of the file gives zero for both; a last
    // line without an ending is still returned.
    if (length == 0 && ending == 0)
        return false;

    // With a capacity of 80, a 100-byte line ending in CR LF needs 103 bytes: the buffer grows,
    // the 100 bytes are read again from the line start, and the stream moves to start + 102.
    if (capacity_ < length + ending + 1) {
        const int capacity = Allocate(int(length + ending + 1), buffer_);
        capacity_ = capacity;
        if (!capacity)
            return false;
        buf = buffer_.Data();
        if (std::fseek(stream_, lineStart_, SEEK_SET) != 0
            || std::fread(buf, 1, size_t(length), stream_) != size_t(length)
            || std::fseek(stream_, lineStart_ + length + ending, SEEK_SET) != 0) {
            return false;
        }
    }
    std::memset(buf + length, 0, size_t(ending) + 1);
    lineLength_ = length;
    endingLength_ = ending;
    ++lineNumber_;
    return true;
}

const char* CTextFile::Text()
{
    if (!buffer_.IsSet())
        return "";
    if (encoding_ == Encoding::Windows1252) {
        // Converted at most once per line, as ReadLine drops the old result; pure ASCII is the
        // same in both encodings and is returned unconverted.
        if (!converted_.IsSet()) {
            const char* raw = buffer_.CStr();
            bool high = false;
            for (const char* p = raw; *p; ++p) {
                if (static_cast<unsigned char>(*p) >= 0x80) {
                    high = true;
                    break;
                }
            }
            if (!high)
                return raw;
            converted_.Assign(mox::text::cp1252ToUtf8(raw).c_str());
        }
        return converted_.CStr();
    }
    return buffer_.CStr();
}

bool CTextFile::Rewind()
{
    if (!stream_)
        return false;
    std::rewind(stream_);
    lineNumber_ = 0;
    lineStart_ = 0;
    lineLength_ = 0;
    endingLength_ = 0;
    return true;
}

bool CTextFile::Seek(long offset, int origin)
{
    // The line number is unknown after a jump, so callers that need it set it again with
    // SetLineNumber.
    lineNumber_ = -1;
    lineLength_ = 0;
    endingLength_ = 0;
    if (stream_ && std::fseek(stream_, offset, origin) == 0) {
        lineStart_ = std::ftell(stream_);
        return true;
    }
    lineStart_ = 0;
    return false;
}

bool CTextFile::Close()
{
    bool ok = true;
    if (stream_) {
        ok = std::fclose(stream_) == 0;
        stream_ = nullptr;
    }
    buffer_.Free();
    converted_.Free();
    capacity_ = 0;
    lineNumber_ = 0;
    lineStart_ = 0;
    lineLength_ = 0;
    endingLength_ = 0;
    return ok;
}
