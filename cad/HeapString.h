#pragma once
// The drawing library's text buffer: one zero-terminated text on the heap
// (null when none is held). The length is always taken with strlen.

class CHeapString;

// Frees the string's buffer and allocates bytes (rounded up to a multiple of
// 4) uninitialised; returns that size, or 0 for bytes <= 0 or a refused allocation.
int Allocate(int bytes, CHeapString& s);

class CHeapString {
public:
    CHeapString() = default;
    explicit CHeapString(const char* text, int n = 0) { Assign(text, n); }
    ~CHeapString();
    CHeapString(const CHeapString&) = delete;
    CHeapString& operator=(const CHeapString&) = delete;
    CHeapString(CHeapString&& other) noexcept : buf_(other.buf_) { other.buf_ = nullptr; }
    CHeapString& operator=(CHeapString&& other) noexcept;

    // The whole text (n = 0), its first n bytes (n > 0) or its last |n| bytes
    // (n < 0); null frees the buffer. False when the allocation fails.
    bool Assign(const char* text, int n = 0);
    // Appends the text (its first n bytes for n > 0); returns the size
    // requested, 0 for a null text or a failed allocation.
    int Append(const char* text, int n = 0);
    void Free();

    const char* CStr() const { return buf_ ? buf_ : ""; }
    bool IsSet() const { return buf_ != nullptr; }
    int Length() const;
    char CharAt(int pos) const;
    // Position of pattern at or after byte start, -1 when absent. Case is
    // folded for ASCII letters only (texts are UTF-8; bytes above 0x7f compare exactly).
    int Find(const char* pattern, int start = 0, bool ignoreCase = false) const;
    int Compare(const char* text) const;
    bool Equals(const char* text) const { return Compare(text) == 0; }
    int CompareN(const char* text, int n) const;
    // CompareN after skipping leading blanks and tabs on both sides.
    int CompareNTrimmed(const char* text, int n) const;

    // The raw buffer for writers that fill it (CTextFile); null when unset.
    char* Data() { return buf_; }

private:
    friend int Allocate(int bytes, CHeapString& s);
    char* buf_ = nullptr;
};
