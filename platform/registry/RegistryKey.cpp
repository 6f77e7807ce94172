/*
 * Wraps the handle-based registry calls so that callers work with a root and a path and get a bool
 * or a handle back. Paths are walked one name at a time through OpenList or CreateList, which hold
 * one handle at a time and pass the last one on. That handle goes to a helper that closes it, or
 * into a CRegistryValue, whose kind decides what the next call does: read or write, start or
 * advance an enumeration. Deletion opens the parent as well as the key, then removes the tree
 * bottom up.
 */
#include "platform/registry/RegistryKey.h"

#include <cstring>
#include <string>
#include <vector>

using namespace mox::reg;

bool CRegistryKey::SetKey(const char* path, HKEY root)
{
    // After a refusal in the constructor root_ stays 0, so later opens fail with
    // ERROR_INVALID_HANDLE and the methods report false or 0.
    if (root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE)
        return false;
    path_ = path;
    root_ = root;
    return true;
}

HKEY CRegistryKey::Open(REGSAM access) const
{
    HKEY key = 0;
    return regOpenKey(root_, path_, access, &key) == ERROR_SUCCESS ? key : 0;
}

HKEY CRegistryKey::Create() const
{
    HKEY key = 0;
    return regCreateKey(root_, path_, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : 0;
}

// A null first name ends the loop at once and yields root\path itself, which is how Exists works
// without a sub-key.
HKEY CRegistryKey::OpenList(REGSAM access, std::initializer_list<const char*> names) const
{
    HKEY key = Open(access);
    for (const char* name : names) {
        if (!name || !key)
            break;
        HKEY child = 0;
        // The result code is not looked at: child starts at 0, and a child still 0 after a failed
        // open ends the loop with the parent already closed.
        regOpenKey(key, name, access, &child);
        regCloseKey(key);
        key = child;
    }
    return key;
}

HKEY CRegistryKey::CreateList(std::initializer_list<const char*> names) const
{
    // Open, not Create: a missing root\path gives 0 here, and only the names below it are created.
    HKEY key = Open(KEY_ALL_ACCESS);
    for (const char* name : names) {
        if (!name || !key)
            break;
        HKEY child = 0;
        regCreateKey(key, name, KEY_ALL_ACCESS, &child);
        regCloseKey(key);
        key = child;
    }
    return key;
}

// Takes over key and closes it on success and failure alike, so the caller must not use it
// afterwards.
bool CRegistryKey::ReadDefaultValue(CRegistryValue& value, HKEY key)
{
    DWORD longest = 0;
    bool ok = regQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, &longest) == ERROR_SUCCESS;
    value.Clear(true);
    // The longest length covers all values of the key and leaves out the terminator, hence the
    // extra byte: a longest text "abc" reports 3 and gets 4 bytes.
    ok = ok && value.Allocate(std::size_t(longest) + 1);
    if (ok) {
        value.kind_ = CRegistryValue::Text;
        DWORD type = REG_NONE;
        DWORD size = DWORD(value.buffer_.size());
        LONG rc = regQueryValue(key, "", &type, value.buffer_.data(), &size);
        // Another process may have made the value longer since the query.
        for (int retry = 0; rc == ERROR_MORE_DATA && retry < 3 && ok; ++retry) {
            // On ERROR_MORE_DATA size holds the need, so the buffer grows to exactly what the last
            // call asked for.
            ok = value.Allocate(size);
            size = DWORD(value.buffer_.size());
            rc = ok ? regQueryValue(key, "", &type, value.buffer_.data(), &size) : rc;
        }
        // An absent (or non-text) default value reads as empty text.
        if (ok && (rc != ERROR_SUCCESS || type != REG_SZ))
            value.buffer_[0] = 0;
        if (!ok)
            value.Clear(false);
    }
    regCloseKey(key);
    return ok;
}

bool CRegistryKey::WriteDefaultValue(CRegistryValue& value, HKEY key)
{
    // Any kind but Text gives null, which skips the write but still reaches the close below.
    const char* text = value.GetKind() == CRegistryValue::Text ? value.GetString() : nullptr;
    bool ok =
        text
        && regSetValue(key, "", REG_SZ, reinterpret_cast<const unsigned char*>(text), DWORD(std::strlen(text) + 1))
               == ERROR_SUCCESS;
    regCloseKey(key);
    return ok;
}

// The kind of value picks the direction. A successful read leaves it as Text, so a second call
// with the same object writes that text back unless the value is emptied first.
bool CRegistryKey::ReadOrWriteDefault(CRegistryValue& value, const char* subKey) const
{
    bool hasSubKey = subKey && *subKey;
    if (value.GetKind() == CRegistryValue::Empty) {
        HKEY key = hasSubKey ? OpenList(KEY_READ, {subKey}) : Open(KEY_READ);
        return key && ReadDefaultValue(value, key);
    }
    // The two branches differ: Create makes the missing keys of root\path, while CreateList needs
    // root\path to exist.
    HKEY key = hasSubKey ? CreateList({subKey}) : Create();
    return key && WriteDefaultValue(value, key);
}

bool CRegistryKey::Exists(const char* subKey) const
{
    HKEY key = OpenList(KEY_READ, {subKey});
    // The handle may be 0 here; regCloseKey then just returns ERROR_INVALID_HANDLE.
    regCloseKey(key);
    return key != 0;
}

bool CRegistryKey::CreateKey(const char* subKey) const
{
    HKEY key = CreateList({subKey});
    regCloseKey(key);
    return key != 0;
}

bool CRegistryKey::DeleteList(std::initializer_list<const char*> names) const
{
    std::vector<const char*> list;
    for (const char* name : names) {
        if (!name)
            break;
        list.push_back(name);
    }
    // The key to delete and the key above it.
    HKEY parent = 0;
    std::string last;
    if (!list.empty()) {
        last = list.back();
        parent = Open(KEY_ALL_ACCESS);
        // Stops one short of the end: for names a, b, c it opens root\path, a and b, leaving c in
        // last.
        for (std::size_t i = 0; i + 1 < list.size() && parent; ++i) {
            HKEY child = 0;
            regOpenKey(parent, list[i], KEY_ALL_ACCESS, &child);
            regCloseKey(parent);
            parent = child;
        }
    } else {
        // None: root\path itself, below its parent key.
        std::string path = path_ ? path_ : "";
        // Without this, "A\B\" would give an empty last name; trimmed, it splits into "A" above
        // and "B" as last. A single-level "A" leaves above empty, which opens the root.
        while (!path.empty() && path.back() == '\\')
            path.pop_back();
        std::size_t cut = path.rfind('\\');
        last = path.substr(cut == std::string::npos ? 0 : cut + 1);
        if (last.empty())
            return false; // a root is never deleted
        std::string above = cut == std::string::npos ? std::string() : path.substr(0, cut);
        regOpenKey(root_, above.c_str(), KEY_ALL_ACCESS, &parent);
    }
    HKEY key = 0;
    if (!parent || regOpenKey(parent, last.c_str(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        regCloseKey(parent);
        return false;
    }
    bool ok = DeleteTree(parent, key, last.c_str());
    regCloseKey(parent);
    return ok;
}

// Closes key but leaves parent open. Sub-keys go first because regDeleteKey refuses a key that
// still has any. A failure part way does not bring back what was already deleted.
bool CRegistryKey::DeleteTree(HKEY parent, HKEY key, const char* name)
{
    bool ok = true;
    // Always the first sub-key: the one deleted before has gone.
    for (;;) {
        // Queried again on each pass, since the set of sub-keys changes with every deletion.
        DWORD longest = 0;
        if (regQueryInfoKey(key, nullptr, &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        std::string sub(std::size_t(longest) + 1, '\0');
        DWORD size = longest + 1;
        LONG rc = regEnumKey(key, 0, sub.data(), &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        HKEY child = 0;
        // An empty name would open key itself again.
        if (rc != ERROR_SUCCESS || sub[0] == '\0'
            || regOpenKey(key, sub.c_str(), KEY_ALL_ACCESS, &child) != ERROR_SUCCESS
            || !DeleteTree(key, child, sub.c_str())) {
            ok = false;
            break;
        }
    }
    regCloseKey(key);
    return ok && regDeleteKey(parent, name) == ERROR_SUCCESS;
}

bool CRegistryKey::StartEnum(CRegistryValue& value, const char* subKey, bool keys) const
{
    const auto wanted = keys ? CRegistryValue::KeyEntry : CRegistryValue::ValueEntry;
    // This makes a loop on one call work: the first call starts the enumeration, later ones find
    // the wanted kind and only advance.
    if (value.kind_ == wanted)
        return EnumNext(value);
    // A held key (of the other kind of entry) is enumerated; else root\path\subKey is opened.
    HKEY key = value.GetEnumKey();
    if (!key) {
        if (value.kind_ != CRegistryValue::Empty && value.kind_ != CRegistryValue::Text)
            return false; // a named entry that has no key yet
        if (!subKey)
            return false;
        key = OpenList(KEY_READ, {subKey});
        if (!key)
            return false;
    }
    DWORD count = 0, longestName = 0, longestData = 0;
    LONG rc = keys ? regQueryInfoKey(key, &count, &longestName, nullptr, nullptr, nullptr)
                   : regQueryInfoKey(key, nullptr, nullptr, &count, &longestName, &longestData);
    if (rc != ERROR_SUCCESS) {
        // A key held by value is left to Clear; one opened above belongs to nobody yet and must be
        // closed here.
        if (key == value.GetEnumKey())
            value.Clear(true);
        else
            regCloseKey(key);
        return false;
    }
    bool started = keys ? value.InitKeyEnum(longestName, key) : value.InitValueEnum(longestName, longestData, key);
    if (!started)
        return false; // InitEnum closed the key
    // The count is fixed at the start, so entries added during the enumeration do not extend it.
    value.count_ = count;
    return EnumNext(value);
}

bool CRegistryKey::EnumNext(CRegistryValue& value)
{
    const bool keys = value.kind_ == CRegistryValue::KeyEntry;
    if ((!keys && value.kind_ != CRegistryValue::ValueEntry) || !value.key_) {
        return false;
    }
    // Incremented before use, so index_ has to stand at -1 for the first entry to be 0. With a
    // count of 2, calls read 0 and 1, and the third ends. Deleting the current entry moves later
    // ones down, and the next call would skip one.
    ++value.index_;
    LONG rc = ERROR_NO_MORE_ITEMS;
    if (value.index_ >= 0 && DWORD(value.index_) < value.count_) {
        DWORD nameSize = value.longestName_ + 1;
        if (keys) {
            rc = regEnumKey(value.key_, DWORD(value.index_), value.NameArea(), &nameSize);
        } else {
            DWORD dataSize = value.longestData_ + 1;
            rc = regEnumValue(value.key_, DWORD(value.index_), value.NameArea(), &nameSize, &value.type_,
                              value.DataArea(), &dataSize);
        }
    }
    if (rc == ERROR_SUCCESS)
        return true;
    // Any failure ends the enumeration too, for example ERROR_MORE_DATA when a name has outgrown
    // the buffer sized at the start.
    value.Clear(true);
    return false;
}

bool CRegistryKey::WriteValue(CRegistryValue& entry, const char* subKey) const
{
    if (entry.kind_ != CRegistryValue::ValueEntry)
        return false;
    if (!entry.key_) {
        // The handle stays in entry, so later writes with the same entry go to this key and ignore
        // subKey.
        entry.key_ = CreateList({subKey});
        if (!entry.key_)
            return false;
    }
    // For REG_SZ the terminator inside the data ends the text; for REG_DWORD longestData_ must be
    // at least 3 to pass the four bytes required.
    return regSetValue(entry.key_, entry.NameArea(), entry.type_, entry.DataArea(), entry.longestData_ + 1)
           == ERROR_SUCCESS;
}
