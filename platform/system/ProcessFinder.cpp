/*
 * Finds a running process by the path of its executable, read from a directory laid out like
 * /proc. FindProcess collects the process ids, reads each one's link through ExecutablePath and
 * compares the parts that SplitPath cuts from path and pattern. The comparison goes character by
 * character after case folding. An object holds just the root directory, so searches leave nothing
 * behind.
 */
#include "platform/system/ProcessFinder.h"

#include "platform/text/Utf8.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Simple case folding of the letters the system's file names use: ASCII,
// Latin-1, Latin Extended-A, basic Greek and Cyrillic.
char32_t foldCase(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    // These capitals lie 0x50 below their small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Pairs: upper case even below U+0138 and odd from U+0139 on.
        const bool upper = c < 0x138 ? (c % 2 == 0) : (c % 2 == 1);
        return upper ? c + 1 : c;
    }
    return c;
}

// The next character of text at pos; a byte that is no well-formed UTF-8
// stands for itself.
char32_t nextChar(std::string_view text, std::size_t& pos)
{
    if (auto ch = mox::text::decodeUtf8(text, pos)) {
        pos += ch->length;
        return ch->c;
    }
    // The cast keeps bytes from 0x80 up from turning negative where char is signed; stepping one
    // byte lets the comparison go on after a malformed one.
    return static_cast<unsigned char>(text[pos++]);
}

// The pattern's characters up to its first '*' against as many leading
// characters of the part. An empty pattern matches everything.
bool matchPart(std::string_view pattern, std::string_view part)
{
    std::size_t p = 0;
    std::size_t q = 0;
    while (p < pattern.size()) {
        const char32_t want = nextChar(pattern, p);
        // What follows the '*' is not looked at: "a*b" matches "axe".
        if (want == U'*')
            return true;
        if (q >= part.size())
            return false;
        if (foldCase(want) != foldCase(nextChar(part, q)))
            return false;
    }
    // Characters left over in the part do not matter, so "mox" matches "Mox5" even without a '*'.
    return true;
}

} // namespace

CProcessFinder::CProcessFinder(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

// The parts are views into path, so its characters must outlive them.
CProcessFinder::PathParts CProcessFinder::SplitPath(std::string_view path)
{
    PathParts parts;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    parts.dir = path.substr(0, nameStart);
    const std::string_view file = path.substr(nameStart);
    // Only the file name is searched, so a dot in a folder's name does not count.
    // "/opt/a.b/run.tar.gz" gives "/opt/a.b/", "run.tar" and ".gz"; ".profile" gives an empty name
    // and the extension ".profile".
    const std::size_t dot = file.rfind('.');
    parts.name = dot == std::string_view::npos ? file : file.substr(0, dot);
    parts.ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    return parts;
}

bool CProcessFinder::MatchPath(std::string_view dirPattern, std::string_view namePattern, std::string_view extPattern,
                               std::string_view path)
{
    const PathParts parts = SplitPath(path);
    // The directory is a prefix test as well, so "/opt/" also takes in programs in folders below
    // it.
    return matchPart(dirPattern, parts.dir) && matchPart(namePattern, parts.name) && matchPart(extPattern, parts.ext);
}

bool CProcessFinder::MatchPath(std::string_view patternPath, std::string_view path)
{
    const PathParts pattern = SplitPath(patternPath);
    return MatchPath(pattern.dir, pattern.name, pattern.ext, path);
}

std::string CProcessFinder::ExecutablePath(pid_t pid) const
{
    const std::string link = m_procRoot + "/" + std::to_string(pid) + "/exe";
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path without saying so. A result that fills the buffer may be cut,
        // so it is read again with twice the room, 256 bytes then 512.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            // A program whose file was replaced while it runs still runs.
            static constexpr std::string_view kDeleted = " (deleted)";
            if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
                path.resize(path.size() - kDeleted.size());
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

pid_t CProcessFinder::FindProcess(std::string_view patternPath, pid_t excluded) const
{
    std::vector<pid_t> ids;
    if (DIR* dir = ::opendir(m_procRoot.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            // Skips entries such as "self", which are not process ids.
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const long id = std::strtol(entry->d_name, nullptr, 10);
            if (id > 0)
                ids.push_back(static_cast<pid_t>(id));
        }
        ::closedir(dir);
    }
    // readdir promises no order; sorting makes the lowest matching id win.
    std::sort(ids.begin(), ids.end());
    const PathParts pattern = SplitPath(patternPath);
    for (const pid_t id : ids) {
        if (excluded != 0 && id == excluded)
            continue;
        const std::string path = ExecutablePath(id);
        // A process may have ended since the listing, which leaves its path empty. Without the
        // first test an empty pattern would match it.
        if (!path.empty() && MatchPath(pattern.dir, pattern.name, pattern.ext, path))
            return id;
    }
    // Also the answer when the root directory cannot be opened; it cannot be mistaken for a match,
    // since ids of 0 are not collected.
    return 0;
}
