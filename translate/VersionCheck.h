#pragma once
// The version data by which a module and a resource library are paired:
// product version major and minor, file version's four parts and the
// InternalName of the string table that fits the user's language.

#include <cstdint>
#include <string>

namespace mox::translate {

struct CVersionCheck {
    bool valid = false;
    std::uint16_t productMajor = 0, productMinor = 0;
    std::uint16_t fileMajor = 0, fileMinor = 0, fileBuild = 0, fileFourth = 0;
    std::string internalName;
};

// The user's default language id (from the language setting, e.g. "DEU" 0x0407).
std::uint16_t UserDefaultLanguage();

// Reads the version information of a module or a resource library. On
// failure the data stays invalid and *error says why.
bool ReadVersionCheck(const std::string& path, CVersionCheck& out, std::string* error = nullptr);

} // namespace mox::translate
