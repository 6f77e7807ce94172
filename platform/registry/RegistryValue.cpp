/*
 * Keeps a registry text, or the state of an enumeration, in one zeroed heap block with a kind tag
 * that says how to read it. SetString and InitEnum both clear first, then allocate, and set the
 * kind last, so a failed fill leaves the value Empty. For entries the block holds the name area
 * and behind it the data area, whose start depends on longestName_. A key handle given to the
 * value is closed by Clear(true) or on destruction.
 */
#include "platform/registry/RegistryValue.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

using namespace mox::reg;

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

} // namespace

CRegistryValue::~CRegistryValue() { Clear(true); }

// With closeKey false the handle is forgotten but stays open, so the caller must already hold it;
// InitEnum relies on this to restart on the same key.
void CRegistryValue::Clear(bool closeKey)
{
    if (closeKey && key_ != 0)
        regCloseKey(key_);
    std::vector<unsigned char>().swap(buffer_);
    kind_ = Empty;
    key_ = 0;
    count_ = 0;
    index_ = -1;
    longestName_ = 0;
    longestData_ = 0;
    type_ = REG_NONE;
}

bool CRegistryValue::Allocate(std::size_t n)
{
    std::vector<unsigned char>().swap(buffer_);
    try {
        // n + 4 rounded down to a multiple of 4: 3 gives 4, 4 gives 8. The zero fill makes areas
        // not yet written read as empty text.
        buffer_.assign((n + 4) & ~std::size_t(3), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool CRegistryValue::SetString(const char* text)
{
    // This frees the old block before text is read, so text must not point into this value.
    Clear(true);
    if (!text)
        return false;
    std::size_t n = std::strlen(text);
    if (!Allocate(n))
        return false;
    std::memcpy(buffer_.data(), text, n + 1);
    kind_ = Text;
    return true;
}

const char* CRegistryValue::GetString() const
{
    switch (kind_) {
    case Text:
    case KeyEntry:
        return NameArea();
    case ValueEntry:
        return type_ == REG_SZ ? reinterpret_cast<const char*>(DataArea()) : nullptr;
    default:
        return nullptr;
    }
}

int CRegistryValue::Find(const char* text, bool exactCase) const
{
    const char* s = GetString();
    if (!s || !text || !*text)
        return -1;
    for (const char* start = s; *start; ++start) {
        const char* a = start;
        const char* b = text;
        // Running out of stored text ends the match with *b still set: "MPRX" against the tail
        // "MPR" stops at X and fails.
        while (*a && *b && (exactCase ? *a == *b : fold(*a) == fold(*b))) {
            ++a;
            ++b;
        }
        if (!*b)
            return int(start - s);
    }
    return -1;
}

bool CRegistryValue::GetNumber(std::int32_t n, std::int32_t& number) const
{
    const char* p = GetString();
    if (!p)
        return false;
    if (n < 0)
        return false;
    // In "10 -20 x+3" with n = 3 the loop reads 10 and -20, skips the blank and x, then reads 3.
    // With n = 4 the result is false and number keeps 3.
    while (*p && n > 0) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+') {
            // A sign without digits reads as 0 and does not move on, so it counts again.
            char* end = nullptr;
            long v = std::strtol(p, &end, 10);
            // The stored numbers are 32-bit: saturate as a 32-bit strtol would.
            number = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : std::int32_t(v);
            p = end;
            --n;
        } else {
            ++p;
        }
    }
    return n == 0;
}

bool CRegistryValue::GetKeyName(const char*& name) const
{
    name = kind_ == KeyEntry && longestName_ != 0 ? NameArea() : nullptr;
    return name != nullptr;
}

bool CRegistryValue::GetValueEntry(const char*& name, const unsigned char*& data, DWORD& type) const
{
    if (kind_ != ValueEntry) {
        name = nullptr;
        data = nullptr;
        type = REG_NONE;
        return false;
    }
    name = NameArea();
    data = DataArea();
    type = type_;
    return true;
}

bool CRegistryValue::SetNamedString(const char* name, const char* text)
{
    Clear(true);
    if (!name || !text)
        return false;
    std::size_t nameLen = std::strlen(name);
    std::size_t textLen = std::strlen(text);
    // InitEnum must come before the copies: it sizes the block and sets longestName_, from which
    // DataArea is found. For "n" and "t" the four bytes are n, 0, t, 0.
    if (nameLen >= UINT32_MAX || textLen >= UINT32_MAX || !InitEnum(ValueEntry, DWORD(nameLen), DWORD(textLen), 0))
        return false;
    std::memcpy(NameArea(), name, nameLen + 1);
    std::memcpy(DataArea(), text, textLen + 1);
    type_ = REG_SZ;
    return true;
}

HKEY CRegistryValue::GetEnumKey() const { return kind_ == ValueEntry || kind_ == KeyEntry ? key_ : 0; }

bool CRegistryValue::InitKeyEnum(DWORD longestName, HKEY key) { return InitEnum(KeyEntry, longestName, 0, key); }

bool CRegistryValue::InitValueEnum(DWORD longestName, DWORD longestData, HKEY key)
{
    return InitEnum(ValueEntry, longestName, longestData, key);
}

bool CRegistryValue::InitEnum(Kind kind, DWORD longestName, DWORD longestData, HKEY key)
{
    // A restart on the key already held keeps it open; any other held key is
    // closed, so that it cannot be left open without an owner.
    Clear(GetEnumKey() != key);
    std::size_t n = kind == KeyEntry ? std::size_t(longestName) : std::size_t(longestName) + 1 + longestData;
    if (!Allocate(n)) {
        // The value takes over key even when it fails, so the caller must not close it again.
        if (key != 0)
            regCloseKey(key);
        return false;
    }
    kind_ = kind;
    key_ = key;
    longestName_ = longestName;
    longestData_ = kind == KeyEntry ? 0 : longestData;
    return true;
}
