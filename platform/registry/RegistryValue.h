#pragma once
// One text read from or written to the registry, or the state of a running
// enumeration of sub-keys or values (see CRegistryKey). Failures are results
// (false, null), never exceptions.

#include "platform/registry/Registry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CRegistryKey;

class CRegistryValue {
public:
    enum Kind : std::uint32_t {
        Empty = 0,
        Text = 1,
        ValueEntry = 2, // a value enumeration, or a named entry built for writing
        KeyEntry = 3, // a sub-key enumeration
    };

    CRegistryValue() = default;
    ~CRegistryValue();
    CRegistryValue(const CRegistryValue&) = delete;
    CRegistryValue& operator=(const CRegistryValue&) = delete;

    // Frees the buffer and makes the value empty; with closeKey a held key handle is closed.
    void Clear(bool closeKey);
    void Reset() { Clear(true); }

    // Copies text (with its terminator); false for null text or when no memory can be had.
    bool SetString(const char* text);
    // Text: the text. Value entry: the current value's data when it is REG_SZ.
    // Key entry: the current sub-key name. Otherwise null.
    const char* GetString() const;
    operator const char*() const { return GetString(); }

    // Position of text inside GetString(), or -1 (also for no or empty text).
    // Without exactCase A-Z and a-z compare equal.
    int Find(const char* text, bool exactCase) const;
    // The n-th whole number (n counted from 1) of the text: each digit, "-" or
    // "+" starts one. True when n numbers were found (n 0: true, number untouched).
    bool GetNumber(std::int32_t n, std::int32_t& number) const;

    // Key entry only: the current sub-key name (null when the key's longest name is empty).
    bool GetKeyName(const char*& name) const;
    // Value entry only: name, data and registry type of the current value.
    bool GetValueEntry(const char*& name, const unsigned char*& data, mox::reg::DWORD& type) const;
    // Builds a value entry without key handle that CRegistryKey::WriteValue writes as REG_SZ.
    bool SetNamedString(const char* name, const char* text);
    // The key handle a value or key entry holds, else 0.
    mox::reg::HKEY GetEnumKey() const;

    // Start a sub-key or value enumeration on key (the value owns key from now on).
    bool InitKeyEnum(mox::reg::DWORD longestName, mox::reg::HKEY key);
    bool InitValueEnum(mox::reg::DWORD longestName, mox::reg::DWORD longestData, mox::reg::HKEY key);

    Kind GetKind() const { return kind_; }
    // Size of the heap block in bytes (0 when there is none).
    std::size_t BufferSize() const { return buffer_.size(); }

private:
    friend class CRegistryKey;

    // The buffer rule: a request for n bytes replaces the block by one of the
    // smallest multiple of 4 that holds n + 1 bytes, so a terminator always fits.
    bool Allocate(std::size_t n);
    bool InitEnum(Kind kind, mox::reg::DWORD longestName, mox::reg::DWORD longestData, mox::reg::HKEY key);
    char* NameArea() { return reinterpret_cast<char*>(buffer_.data()); }
    const char* NameArea() const { return reinterpret_cast<const char*>(buffer_.data()); }
    // Behind the name area of longest name + 1 bytes.
    unsigned char* DataArea() { return buffer_.data() + longestName_ + 1; }
    const unsigned char* DataArea() const { return buffer_.data() + longestName_ + 1; }

    Kind kind_ = Empty;
    std::vector<unsigned char> buffer_;
    // Entry state (kinds 2 and 3).
    mox::reg::HKEY key_ = 0;
    mox::reg::DWORD count_ = 0;
    std::int32_t index_ = -1;
    mox::reg::DWORD longestName_ = 0;
    mox::reg::DWORD longestData_ = 0;
    mox::reg::DWORD type_ = mox::reg::REG_NONE;
};
