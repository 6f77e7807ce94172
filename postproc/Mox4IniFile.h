#pragma once
// CMox4IniFile: an old INI profile ("MOX.INI" of the previous version) read
// as a whole: Windows-1252 text, sections "[NAME]" and entries "KEY=value",
// section and key names compared without case, blanks around names and values
// dropped, and a value in double or single quotes taken without them. The
// first entry of a key counts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::postproc {

class CMox4IniFile {
public:
    // Larger files are no old INI profile.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    // Reads the file; false when it cannot be read, is larger than
    // kMaxFileSize or holds bytes that are no text (a zero byte or another
    // control character than tab, line feed, carriage return and page feed).
    bool Read(const std::string& path);
    // The same over the file's bytes.
    bool Parse(std::string_view bytes);

    // The value (UTF-8) cut to at most maxChars characters; none when the
    // section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key, std::size_t maxChars = 259) const;
    // The value, or the default when the key is missing.
    std::string GetOr(std::string_view section, std::string_view key, std::string_view fallback,
                      std::size_t maxChars = 259) const;
    // The value's leading whole number; the default when the key is missing.
    long GetInt(std::string_view section, std::string_view key, long fallback) const;

    // A value counts as yes when, with every blank and tab dropped, it is
    // "YES" or "ok" (case ignored).
    static bool IsYes(std::string_view value);

    const std::string& Path() const { return m_path; }

private:
    struct Entry {
        std::string section; // upper case
        std::string key; // upper case
        std::string value; // UTF-8
    };
    std::vector<Entry> m_entries;
    std::string m_path;
};

} // namespace mox::postproc
