#pragma once
// What tells one state of a file from another: a file replaced, rewritten,
// touched or given another owner or mode differs in one of these. Readers
// that keep what they read of a file compare stamps to learn whether they
// must read it again.

#include <sys/stat.h>

#include <ctime>

namespace mox::sys {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0; // 0: no file
    off_t size = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    timespec changed{};
    timespec modified{};

    FileStamp() = default;
    explicit FileStamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), owner(st.st_uid), mode(st.st_mode),
          changed(st.st_ctim), modified(st.st_mtim)
    {
    }

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && owner == o.owner && mode == o.mode
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The stamp of the file at path (followLinks: of what a symbolic link names,
// else of the link itself); false when there is none.
inline bool stampOf(const char* path, FileStamp& out, bool followLinks = true)
{
    struct stat st {};
    if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0)
        return false;
    out = FileStamp(st);
    return true;
}

} // namespace mox::sys
