#pragma once
// The registry stand-in: three hives (classes root, current user, local
// machine), each one UTF-8 text file in the regedit export form inside the
// registry directory ($QUORIN_REGISTRY, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/quorin/registry). Key and value names
// compare without case. Every change is written at once, atomically (temporary
// file and rename) under an advisory lock of the hive, after re-reading the
// hive, so two processes never lose each other's keys.
//
// The functions mirror the shape of the platform's registry calls that the
// system's code was written against: keys are opened and closed as 32-bit
// handles, results are error codes (0 is success).

#include <cstdint>
#include <string>

namespace mox::reg {

using HKEY = std::uint32_t; // 0 is "no key"
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using REGSAM = std::uint32_t;

// Predefined roots (fixed handles, never closed).
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u; // not kept: every call on it fails

// Result codes.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2; // key or value does not exist
inline constexpr LONG ERROR_ACCESS_DENIED = 5; // handle lacks the access asked for
inline constexpr LONG ERROR_INVALID_HANDLE = 6; // closed, foreign or 0 handle
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234; // buffer too small; size holds the need
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259; // enumeration index past the end
inline constexpr LONG ERROR_BADDB = 1009; // a hive file cannot be read (syntax error)
inline constexpr LONG ERROR_CANTWRITE = 1013; // a hive file cannot be written

// Access masks.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types kept by the stand-in.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;

// Opens root\subKey (subKey empty or null: a new handle of the key itself).
// A sub-key path may name several levels ("A\B\C"). Every call checks its
// handle: 0, closed or foreign handles and HKEY_USERS give
// ERROR_INVALID_HANDLE; a handle whose key has been deleted gives
// ERROR_FILE_NOT_FOUND. Reading needs KEY_QUERY_VALUE (enumerating sub-keys
// KEY_ENUMERATE_SUB_KEYS), writing values KEY_SET_VALUE, creating and deleting
// sub-keys KEY_CREATE_SUB_KEY; else ERROR_ACCESS_DENIED.
LONG regOpenKey(HKEY key, const char* subKey, REGSAM access, HKEY* result);
// Creates root\subKey and every missing key of its path, or opens it.
// *created (may be null) tells whether the last key was new.
LONG regCreateKey(HKEY key, const char* subKey, REGSAM access, HKEY* result, bool* created = nullptr);
LONG regCloseKey(HKEY key);

// Counts and longest lengths (in bytes, without terminator); any out pointer may be null.
LONG regQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen);

// Sub-key at index (in the order the keys were created). *nameSize: buffer size
// in, length without terminator out (on ERROR_MORE_DATA: the buffer size needed).
LONG regEnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize);
// Value at index (in the order the values were created); name "" is the default value. *dataSize includes the
// terminator for REG_SZ, as the platform reports it. data may be null to ask for sizes.
LONG regEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, unsigned char* data,
                  DWORD* dataSize);

// Reads a value (name null or "" is the default value). data may be null to ask for size.
LONG regQueryValue(HKEY key, const char* name, DWORD* type, unsigned char* data, DWORD* dataSize);
// Writes a value. REG_SZ data is text; a terminator inside dataSize ends it.
// REG_DWORD takes the first four bytes (dataSize at least 4). Other types:
// ERROR_INVALID_PARAMETER.
LONG regSetValue(HKEY key, const char* name, DWORD type, const unsigned char* data, DWORD dataSize);
LONG regDeleteValue(HKEY key, const char* name);
// Deletes subKey of key (null or "": the key itself; a root never); fails with
// ERROR_ACCESS_DENIED when it still has sub-keys.
LONG regDeleteKey(HKEY key, const char* subKey);

// Convenience for C++ callers (tests, tools): whole text values. Set creates
// the path; DeleteTree removes path with all keys below it (false when missing);
// KeyExists tells whether path can be opened for reading.
bool regGetString(HKEY root, const std::string& path, const std::string& name, std::string& out);
bool regSetString(HKEY root, const std::string& path, const std::string& name, const std::string& value);
bool regGetDword(HKEY root, const std::string& path, const std::string& name, DWORD& out);
bool regSetDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
bool regDeleteTree(HKEY root, const std::string& path);
bool regKeyExists(HKEY root, const std::string& path);

// The registry directory in force (read from the environment at each call, so
// a test can switch it).
std::string registryDirectory();
// Text of the last failure of this thread (a hive file's syntax error with its
// file and line, a write that failed), or "".
std::string regLastErrorText();

} // namespace mox::reg
