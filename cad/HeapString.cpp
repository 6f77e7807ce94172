/*
 * Holds one zero-terminated text in a malloc buffer and copies, extends, searches and compares it.
 * Assign and Append build the new text in a fresh buffer, then free the old one and take over the
 * pointer, so a refused allocation leaves the held text as it was. Find and the comparisons read
 * through CStr, which makes an unset string behave like an empty one.
 */
#include "cad/HeapString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Adding 3 and clearing the two low bits rounds up: 5 becomes 8, while 8 stays 8.
int RoundUp4(long bytes) { return int((bytes + 3) & ~3L); }

char* NewBuffer(long bytes)
{
    if (bytes <= 0 || bytes > 0x7ffffff0L)
        return nullptr;
    return static_cast<char*>(std::malloc(size_t(RoundUp4(bytes))));
}

int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

} // namespace

int Allocate(int bytes, CHeapString& s)
{
    s.Free();
    if (bytes <= 0)
        return 0;
    s.buf_ = NewBuffer(bytes);
    return s.buf_ ? RoundUp4(bytes) : 0;
}

CHeapString::~CHeapString() { Free(); }

CHeapString& CHeapString::operator=(CHeapString&& other) noexcept
{
    // Without this test a self-move would free the buffer and lose the text.
    if (this != &other) {
        Free();
        buf_ = other.buf_;
        other.buf_ = nullptr;
    }
    return *this;
}

void CHeapString::Free()
{
    std::free(buf_);
    buf_ = nullptr;
}

bool CHeapString::Assign(const char* text, int n)
{
    if (!text) {
        Free();
        return true;
    }
    const size_t len = std::strlen(text);
    const char* from = text;
    size_t count = len;
    if (n > 0 && size_t(n) < len) {
        count = size_t(n);
    } else if (n < 0 && size_t(-long(n)) < len) {
        // The tail starts at len - count: for "abcdef" and n = -2, count is 2 and from points at
        // "ef". An n beyond the length keeps the whole text.
        count = size_t(-long(n));
        from = text + (len - count);
    }
    // The new buffer is filled before the old one goes: text may point into it.
    char* buf = NewBuffer(long(len) + 1);
    if (!buf)
        return false;
    std::memcpy(buf, from, count);
    buf[count] = '\0';
    Free();
    buf_ = buf;
    return true;
}

int CHeapString::Append(const char* text, int n)
{
    if (!text)
        return 0;
    const size_t len = std::strlen(text);
    const size_t add = (n > 0 && size_t(n) < len) ? size_t(n) : len;
    const size_t old = buf_ ? std::strlen(buf_) : 0;
    const long size = long(old + add + 1);
    char* buf = NewBuffer(size);
    if (!buf)
        return 0;
    if (old)
        std::memcpy(buf, buf_, old);
    std::memcpy(buf + old, text, add);
    buf[old + add] = '\0';
    // Freed only after both copies, so a string can be appended to itself.
    Free();
    buf_ = buf;
    return int(size);
}

int CHeapString::Length() const { return buf_ ? int(std::strlen(buf_)) : 0; }

char CHeapString::CharAt(int pos) const
{
    if (!buf_ || pos < 0 || pos >= Length())
        return 0;
    return buf_[pos];
}

int CHeapString::Find(const char* pattern, int start, bool ignoreCase) const
{
    if (!pattern || start < 0)
        return -1;
    const char* text = CStr();
    const size_t len = std::strlen(text);
    if (size_t(start) > len)
        return -1;
    const size_t plen = std::strlen(pattern);
    // The bound keeps text[i + k] inside the text. An empty pattern matches at once and gives
    // start, even when start equals the length.
    for (size_t i = size_t(start); i + plen <= len; ++i) {
        size_t k = 0;
        while (k < plen && (ignoreCase ? Fold(text[i + k]) == Fold(pattern[k]) : text[i + k] == pattern[k]))
            ++k;
        if (k == plen)
            return int(i);
    }
    return -1;
}

int CHeapString::Compare(const char* text) const { return std::strcmp(CStr(), text ? text : ""); }

int CHeapString::CompareN(const char* text, int n) const
{
    if (n <= 0)
        return 0;
    return std::strncmp(CStr(), text ? text : "", size_t(n));
}

int CHeapString::CompareNTrimmed(const char* text, int n) const
{
    const char* a = CStr();
    const char* b = text ? text : "";
    while (*a == ' ' || *a == '\t')
        ++a;
    while (*b == ' ' || *b == '\t')
        ++b;
    if (n <= 0)
        return 0;
    return std::strncmp(a, b, size_t(n));
}
