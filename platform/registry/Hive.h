#pragma once
// One hive in memory and its file form: the regedit export text
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Quorin]
//   @="default"
//   "Name"="text"
//   "N"=dword:0000002a
// Strings escape \\ and \" (and line breaks as \n, \r, so a value stays on
// its line). Keys and values keep their creation order; names compare
// without case (ASCII).

#include "platform/registry/Registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mox::reg::hive {

struct Value {
    std::string name; // "" is the default value
    DWORD type = REG_SZ;
    std::string text; // REG_SZ
    DWORD number = 0; // REG_DWORD
};

struct Key {
    std::string name;
    std::vector<Value> values; // in creation order
    std::vector<std::unique_ptr<Key>> subKeys; // in creation order
};

using Path = std::vector<std::string>;

// Keys nest at most this deep (the platform's own limit); it also bounds the
// recursion over a hive read from a file.
inline constexpr std::size_t kMaxDepth = 512;

bool sameName(std::string_view a, std::string_view b);
// Index of the sub-key, or key.subKeys.size().
std::size_t findSub(const Key& key, std::string_view name);
// The key at the first depth names of path below root, or null.
Key* findKey(Key& root, const Path& path, std::size_t depth);
Key* findKey(Key& root, const Path& path);
const Key* findKey(const Key& root, const Path& path);
Value* findValue(Key& key, std::string_view name);
const Value* findValue(const Key& key, std::string_view name);

std::string serialize(const Key& root, const char* rootName);
// Fills root from the text of the hive rootName; on a syntax error false with
// the line (counted from 1) and a description.
bool parseHive(std::string_view text, const char* rootName, Key& root, int& line, std::string& error);

} // namespace mox::reg::hive
