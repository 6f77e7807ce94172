/*
 * Turns the bytes of an INI file into a flat list of entries and answers lookups by a linear
 * search through it. Read gathers the bytes and hands them to Parse, which upper-cases section and
 * key names and converts values to UTF-8. Get upper-cases its arguments the same way, and GetOr
 * and GetInt build on it. A failed Read or Parse leaves no entries behind.
 */
#include "postproc/Mox4IniFile.h"

#include "platform/text/Cp1252.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace mox::postproc {
namespace {

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// UTF-8 text cut after maxChars characters.
std::string cutChars(const std::string& s, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

} // namespace

bool CMox4IniFile::Read(const std::string& path)
{
    m_entries.clear();
    m_path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes;
    char buffer[65536];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // those. The size check in the loop stops an oversized file early.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFileSize)
            return false;
    }
    return Parse(bytes);
}

bool CMox4IniFile::Parse(std::string_view bytes)
{
    m_entries.clear();
    if (bytes.size() > kMaxFileSize)
        return false;
    // 0x1A, the old DOS end-of-file mark, is let through as well.
    for (unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            return false;
    std::string section;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = trim(bytes.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Without a closing bracket the rest of the line is the name. For "[AB]" close is 3,
            // so two characters are taken.
            section = upper(trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            continue;
        }
        const std::size_t eq = line.find('=');
        // Entries before the first named section are dropped.
        if (eq == std::string_view::npos || section.empty())
            continue;
        std::string_view value = trim(line.substr(eq + 1));
        // Needs two characters, so that a lone quote is not taken as its own partner. Blanks
        // inside the quotes survive, as trimming came first.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        m_entries.push_back({section, upper(trim(line.substr(0, eq))), text::cp1252ToUtf8(value)});
    }
    return true;
}

std::optional<std::string> CMox4IniFile::Get(std::string_view section, std::string_view key, std::size_t maxChars) const
{
    const std::string s = upper(section), k = upper(key);
    for (const Entry& e : m_entries)
        if (e.section == s && e.key == k)
            return cutChars(e.value, maxChars);
    return std::nullopt;
}

std::string CMox4IniFile::GetOr(std::string_view section, std::string_view key, std::string_view fallback,
                                std::size_t maxChars) const
{
    return Get(section, key, maxChars).value_or(std::string(fallback));
}

// Reading stops at the first non-digit: "-12mm" gives -12, and a value without leading digits
// gives 0, not the fallback.
long CMox4IniFile::GetInt(std::string_view section, std::string_view key, long fallback) const
{
    const std::optional<std::string> v = Get(section, key);
    if (!v)
        return fallback;
    std::string_view s = trim(*v);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long n = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Caps long numbers near 1000000000 so that a 32-bit long cannot overflow: 1500000000
        // reaches 150000000, which is above the limit, and becomes 1000000000.
        n = n > 100000000L ? 1000000000L : n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

bool CMox4IniFile::IsYes(std::string_view value)
{
    std::string packed;
    for (char c : value)
        if (c != ' ' && c != '\t')
            packed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return packed == "YES" || packed == "OK";
}

} // namespace mox::postproc
