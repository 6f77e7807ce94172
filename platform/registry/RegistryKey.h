#pragma once
// A registry key named by a root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE) and a path below it. The object holds no open handle:
// each operation opens what it needs and closes it again, except where a
// handle is handed to a CRegistryValue (enumerations, named entries), which
// then owns it. Failures are results (false, 0), never exceptions.
//
// OpenPath, CreatePath and DeletePath take a list of sub-key names; a null
// name ends the list early.

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryValue.h"

#include <initializer_list>

class CRegistryKey {
public:
    using HKEY = mox::reg::HKEY;
    using REGSAM = mox::reg::REGSAM;

    // The path is not copied: the caller keeps it alive as long as the key.
    // Another root than the three above leaves the key unset.
    CRegistryKey(const char* path, HKEY root) { SetKey(path, root); }
    // False, and nothing changes, for another root than the three above.
    bool SetKey(const char* path, HKEY root);
    HKEY GetRoot() const { return root_; }
    const char* GetPath() const { return path_; }

    // root\path with the access, or 0.
    HKEY Open(REGSAM access) const;
    // Creates root\path with every missing key of it (or opens it), KEY_ALL_ACCESS; or 0.
    HKEY Create() const;

    // Opens root\path, then each name below the previous key, closing each
    // parent; the last handle, or 0 with everything closed.
    template <class... Names>
    HKEY OpenPath(REGSAM access, Names... names) const
    {
        static_assert(sizeof...(Names) > 0, "list at least one name");
        return OpenList(access, {static_cast<const char*>(names)...});
    }
    // Opens root\path (it must exist) with KEY_ALL_ACCESS, then creates or
    // opens each name below the previous key; the last handle or 0.
    template <class... Names>
    HKEY CreatePath(Names... names) const
    {
        static_assert(sizeof...(Names) > 0, "list at least one name");
        return CreateList({static_cast<const char*>(names)...});
    }
    // Deletes the last key of root\path\names... with everything below it.
    template <class... Names>
    bool DeletePath(Names... names) const
    {
        static_assert(sizeof...(Names) > 0, "list at least one name");
        return DeleteList({static_cast<const char*>(names)...});
    }

    // Reads the default value of key as text into value (an absent default
    // value is empty text) and closes key; false when key cannot be queried.
    static bool ReadDefaultValue(CRegistryValue& value, HKEY key);
    // Writes the text of value (kind Text) as REG_SZ default value of key and closes key.
    static bool WriteDefaultValue(CRegistryValue& value, HKEY key);
    // Empty value: reads the default value of root\path(\subKey). A value with
    // contents: creates root\path (no subKey) or root\path\subKey and writes it.
    bool ReadOrWriteDefault(CRegistryValue& value, const char* subKey = nullptr) const;

    // Whether root\path(\subKey) can be opened with KEY_READ.
    bool Exists(const char* subKey = nullptr) const;
    // Creates root\path\subKey (root\path must exist).
    bool CreateKey(const char* subKey) const;
    // Deletes root\path\subKey (root\path itself for none) with all keys below it.
    bool DeleteKey(const char* subKey) const { return DeleteList({subKey}); }

    // Enumeration: start with an empty value and a sub-key name (root\path\subKey
    // is opened for reading); every further call with the same value advances.
    // True while there is a current item; at the end the key is closed and the
    // value emptied. On a value entry EnumKeys enumerates the sub-keys of its
    // key, on a key entry EnumValues the values of its key.
    bool EnumKeys(CRegistryValue& value, const char* subKey = nullptr) const { return StartEnum(value, subKey, true); }
    bool EnumValues(CRegistryValue& value, const char* subKey = nullptr) const
    {
        return StartEnum(value, subKey, false);
    }
    // Advances a running enumeration.
    static bool EnumNext(CRegistryValue& value);

    // Writes a value entry (name, type, data). An entry without key handle
    // first gets root\path\subKey through CreatePath and then owns that handle.
    bool WriteValue(CRegistryValue& entry, const char* subKey) const;

private:
    HKEY OpenList(REGSAM access, std::initializer_list<const char*> names) const;
    HKEY CreateList(std::initializer_list<const char*> names) const;
    bool DeleteList(std::initializer_list<const char*> names) const;
    bool StartEnum(CRegistryValue& value, const char* subKey, bool keys) const;
    // Deletes name below parent after every key below key (which it closes).
    static bool DeleteTree(HKEY parent, HKEY key, const char* name);

    const char* path_ = nullptr;
    HKEY root_ = 0;
};
