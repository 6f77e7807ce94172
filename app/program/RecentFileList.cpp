/*
 * Keeps a bounded list of paths in memory, newest first, and copies it from and to numbered
 * registry values. Add and Remove change memory alone, so a change lasts only once WriteList has
 * run. ReadList replaces what memory held.
 */
#include "app/program/RecentFileList.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <filesystem>

namespace mox::app {
namespace {

// Works on the text of the path without following symbolic links: "/a/b/../c.mpr" becomes
// "/a/c.mpr". A path that cannot be made absolute is compared as it stands.
std::string normalPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    return absolute.lexically_normal().string();
}

std::string valueName(std::size_t index) { return "File" + std::to_string(index + 1); }

} // namespace

CRecentFileList::CRecentFileList(std::size_t size, std::string section) : size_(size), section_(std::move(section)) {}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty() || size_ == 0)
        return;
    const std::string normal = normalPath(path);
    // Stored entries come from the registry as written there, so each is normalised for the
    // comparison.
    std::erase_if(entries_, [&](const std::string& e) { return normalPath(e) == normal; });
    entries_.insert(entries_.begin(), normal);
    if (entries_.size() > size_)
        entries_.resize(size_);
}

void CRecentFileList::Remove(std::size_t index)
{
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CRecentFileList::ReadList()
{
    entries_.clear();
    for (std::size_t i = 0; i < size_; ++i) {
        std::string value;
        // A skipped value leaves no gap: with File2 empty, File3 becomes the second entry.
        if (reg::regGetString(reg::HKEY_CURRENT_USER, section_, valueName(i), value) && !value.empty()
            && std::find(entries_.begin(), entries_.end(), value) == entries_.end())
            entries_.push_back(value);
    }
}

bool CRecentFileList::WriteList() const
{
    bool ok = true;
    for (std::size_t i = 0; i < size_; ++i) {
        if (i < entries_.size()) {
            // The write stands before "&& ok" so that one failure does not keep the later values
            // from being written.
            ok = reg::regSetString(reg::HKEY_CURRENT_USER, section_, valueName(i), entries_[i]) && ok;
        } else {
            reg::HKEY key = 0;
            if (reg::regOpenKey(reg::HKEY_CURRENT_USER, section_.c_str(), reg::KEY_ALL_ACCESS, &key)
                == reg::ERROR_SUCCESS) {
                reg::regDeleteValue(key, valueName(i).c_str());
                reg::regCloseKey(key);
            }
        }
    }
    return ok;
}

std::string CRecentFileList::MenuText(std::size_t index, std::size_t maxLength) const
{
    if (index >= entries_.size())
        return {};
    std::string path = entries_[index];
    if (path.size() > maxLength && maxLength > 8) {
        // Keep the start (the root folder) and the end (the file name).
        const std::string name = std::filesystem::path(path).filename().string();
        // With maxLength 60, an 80-character path and a 12-character name, keepEnd is 30 and
        // keepStart 27, which makes 60 with the dots.
        const std::size_t keepEnd = std::min(path.size(), std::max(name.size(), maxLength / 2));
        const std::size_t keepStart = maxLength > keepEnd + 3 ? maxLength - keepEnd - 3 : 0;
        path = path.substr(0, keepStart) + "..." + path.substr(path.size() - keepEnd);
    }
    // "&" in a path would otherwise mark a mnemonic.
    std::string escaped;
    for (char c : path) {
        escaped += c;
        if (c == '&')
            escaped += '&';
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}

} // namespace mox::app
