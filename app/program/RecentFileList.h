#pragma once
// The recent-file list of the main program: the last drawings loaded, newest
// first, at most four, kept under HKEY_CURRENT_USER "Software\Dorvan\Mox" in
// the section "Recent File List" as the values "File1" to "File4".

#include <string>
#include <vector>

namespace mox::app {

class CRecentFileList {
public:
    static constexpr const char* kSection = "Software\\Dorvan\\Mox\\Recent File List";
    static constexpr std::size_t kDefaultSize = 4;

    explicit CRecentFileList(std::size_t size = kDefaultSize, std::string section = kSection);

    // Puts the path first; an entry naming the same file (after making the
    // path absolute and normal) moves up instead of appearing twice. The
    // oldest entry falls off when the list is full. An empty path is ignored.
    void Add(const std::string& path);
    // Removes entry index (a file that no longer opens).
    void Remove(std::size_t index);
    const std::vector<std::string>& Entries() const { return entries_; }
    std::size_t Size() const { return size_; }

    // Reads the stored entries (empty or missing values are skipped).
    void ReadList();
    // Stores the entries; values beyond the list are removed. False when the
    // registry cannot be written.
    bool WriteList() const;

    // The menu text of entry index: "&1 " and the path, the middle of a long
    // path left out with "..." so that the text stays within maxLength.
    std::string MenuText(std::size_t index, std::size_t maxLength = 60) const;

private:
    std::size_t size_;
    std::string section_;
    std::vector<std::string> entries_;
};

} // namespace mox::app
