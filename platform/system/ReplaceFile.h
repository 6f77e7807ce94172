#pragma once
// Files that are stored as a whole (registry hives, resource libraries,
// profiles) are replaced as a whole: readers see the former file or the new
// one, never a part, and a full disk or a crash leaves the former file as it was.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mox::sys {

struct ReplaceFileError {
    // swapped: the file at the temporary file's name, or the one that the
    // rename put in place, is not the file written (another user who may
    // write in the folder put one of theirs there; code EEXIST).
    enum Stage { createTemporary, write, rename, swapped };
    Stage stage = write;
    int code = 0; // errno
};

// Writes data into a temporary file ".<name>.XXXXXX" beside path, puts it on
// disk and renames it over path. A symbolic link at path is replaced by the
// new file itself: nothing is ever written through it. The new file keeps the
// permission bits of a regular file of this user that it replaces, masked to
// 0666, plus addMode; any other file (another user's, a link, none) gives
// newMode less the umask. False (and the temporary file removed) when any
// step fails.
//
// The file renamed is checked to be the one written (the same inode), before
// the rename and after it: in a folder that others may write in, one of them
// could rename a file of their own over the temporary file meanwhile. Before
// the rename that fails and keeps the former file; after it, the file in
// place is not the one written, and the replacement fails all the same.
//
// The writer holds an advisory lock (flock) on its temporary file until the
// rename. Temporary files of the same target that a killed writer left behind
// (owned by this user, held by no running process) are removed first.
bool replaceFile(const std::string& path, std::string_view data, ReplaceFileError* error = nullptr, mode_t addMode = 0,
                 mode_t newMode = 0666);

// The same replacement for a file that is written piece by piece: open()
// makes the locked temporary file beside path, write() appends to it, and
// commit() puts it on disk and renames it over path with the permissions
// replaceFile gives. A replacement that is not committed (a failed step,
// discard(), destruction) removes its temporary file: path stays as it was.
class FileReplacement {
public:
    FileReplacement();
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool open(const std::string& path, ReplaceFileError* error = nullptr);
    bool write(std::string_view data, ReplaceFileError* error = nullptr);
    bool commit(ReplaceFileError* error = nullptr, mode_t addMode = 0, mode_t newMode = 0666);
    void discard();
    bool isOpen() const { return fd_ >= 0; }
    // Called by commit() as soon as the new file stands at path (right after
    // the rename, before the folder is synced), for a caller that must know
    // from then on that the former file is gone. Must not throw.
    void onInPlace(void (*inPlace)() noexcept) { inPlace_ = inPlace; }

    // For tests: called by commit() between the check of the temporary file
    // and its rename, with the temporary file's path (null: none).
    using BeforeRename = void (*)(const std::string& temporary);
    static void setBeforeRenameForTesting(BeforeRename hook);

private:
    class Syncer;
    bool fail(ReplaceFileError* error, ReplaceFileError::Stage stage, int code);
    // Ends the background syncing; the first error it met (errno), or 0.
    int stopSyncer();

    std::string path_;
    std::string dir_;
    std::string temporary_;
    int fd_ = -1;
    // Bytes written, how far the writeback to disk has been started, and up
    // to where the background syncing was asked for.
    std::uint64_t written_ = 0;
    std::uint64_t writebackStarted_ = 0;
    std::uint64_t syncRequested_ = 0;
    static constexpr std::uint64_t kWritebackStep = 8u << 20;
    static constexpr std::uint64_t kSyncStep = 32u << 20;
    std::unique_ptr<Syncer> syncer_;
    void (*inPlace_)() noexcept = nullptr;
};

// The process's umask, read without changing it (threads may create files).
mode_t currentUmask();

} // namespace mox::sys
