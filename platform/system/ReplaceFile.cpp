#include "platform/system/ReplaceFile.h"
#include "platform/threads/WorkerPool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace mox::sys {
namespace {

bool failed(ReplaceFileError* error, ReplaceFileError::Stage stage, int code)
{
    if (error)
        *error = {stage, code};
    return false;
}

bool writeAll(int fd, std::string_view data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // no progress: never loop for ever
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file at path opened for reading when it is still the one lstat saw, else -1.
int openReplaced(const std::string& path, const struct stat& seen)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat now {};
    if (fd >= 0 && (::fstat(fd, &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes fd on a thread of the worker pool (in line when none is free): the
// last close of a large replaced file frees its blocks, which takes a while.
void closeAside(int fd)
{
    if (!mox::sys::TryStartDetached([fd] { ::close(fd); }))
        ::close(fd);
}

// True for the names mkstemp makes from prefix + "XXXXXX".
bool isTemporaryOf(const char* name, const std::string& prefix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 || std::strlen(name) != prefix.size() + 6)
        return false;
    for (const char* c = name + prefix.size(); *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// Removes the temporary files of this target that killed writers left: only
// regular files of this user on which no process holds the writer's lock.
// The lock is taken before the name is removed, and the name must still be
// the file that was locked, so a running writer never loses its file.
void removeLeftovers(const std::string& dir, const std::string& prefix)
{
    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!folder)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder))
        if (isTemporaryOf(entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    ::closedir(folder);
    for (const std::string& name : names) {
        const std::string path = dir + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {
        }, now{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev
            && now.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

std::atomic<FileReplacement::BeforeRename> g_beforeRename{nullptr};

// Whether the name is (still) the open file fd.
bool nameIsFile(const std::string& name, int fd)
{
    struct stat atName {};
    struct stat own {};
    return ::lstat(name.c_str(), &atName) == 0 && ::fstat(fd, &own) == 0 && atName.st_dev == own.st_dev
           && atName.st_ino == own.st_ino;
}

} // namespace

void FileReplacement::setBeforeRenameForTesting(BeforeRename hook) { g_beforeRename.store(hook); }

mode_t currentUmask()
{
    // Linux reports it in /proc; elsewhere (or without /proc) the classic
    // set-and-restore, which is not thread-safe, is the last resort.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool replaceFile(const std::string& path, std::string_view data, ReplaceFileError* error, mode_t addMode,
                 mode_t newMode)
{
    FileReplacement file;
    return file.open(path, error) && file.write(data, error) && file.commit(error, addMode, newMode);
}

// Puts a large file's data on disk on a thread of the worker pool while the
// writer goes on, each time another step of it is written: the fsync of
// commit() then waits only for the last step, not for the whole file (a
// disk's cache flush of a hundred megabytes takes a tenth of a second). A
// request made while a sync runs is done by that task when it ends; one made
// while the pool has no free thread is left to the next request or to
// commit(). A failure is kept for commit(): the system reports a writeback
// error to one sync only.
class FileReplacement::Syncer {
public:
    explicit Syncer(int fd) : fd_(fd) {}
    ~Syncer() { Stop(); }

    void Request()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (running_) {
                pending_ = true;
                return;
            }
            running_ = true;
        }
        if (!task_.TryStart([this] { Run(); })) {
            std::lock_guard<std::mutex> guard(lock_);
            running_ = false;
        }
    }
    // Waits for a sync under way; the first error met, or 0.
    int Stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            pending_ = false;
        }
        try {
            task_.Wait();
        } catch (...) {
            // Run throws nothing.
        }
        return error_;
    }

private:
    void Run() noexcept
    {
        std::unique_lock<std::mutex> guard(lock_);
        do {
            pending_ = false;
            guard.unlock();
            const int rc = ::fdatasync(fd_);
            const int code = rc == 0 ? 0 : errno;
            guard.lock();
            if (code != 0 && error_ == 0)
                error_ = code;
        } while (pending_);
        running_ = false;
    }

    const int fd_;
    std::mutex lock_;
    bool running_ = false;
    bool pending_ = false;
    int error_ = 0;
    mox::sys::TaskGroup task_; // last: waited for before the rest goes
};

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() { discard(); }

int FileReplacement::stopSyncer()
{
    if (!syncer_)
        return 0;
    const int error = syncer_->Stop();
    syncer_.reset();
    return error;
}

bool FileReplacement::fail(ReplaceFileError* error, ReplaceFileError::Stage stage, int code)
{
    discard();
    return failed(error, stage, code);
}

void FileReplacement::discard()
{
    if (fd_ < 0)
        return;
    stopSyncer(); // it syncs fd_
    ::unlink(temporary_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool FileReplacement::open(const std::string& path, ReplaceFileError* error)
{
    discard();
    const std::size_t slash = path.rfind('/');
    path_ = path;
    dir_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string prefix = "." + base + ".";
    removeLeftovers(dir_, prefix);

    for (;;) {
        temporary_ = dir_ + prefix + "XXXXXX";
        const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd < 0)
            return failed(error, ReplaceFileError::createTemporary, errno);
        // Held until the rename, so that no other writer takes this file for a leftover.
        struct stat own {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &own) == 0 && own.st_nlink > 0) {
            fd_ = fd;
            written_ = writebackStarted_ = syncRequested_ = 0;
            return true;
        }
        ::close(fd); // removed by another writer between its creation and the lock: made anew
    }
}

bool FileReplacement::write(std::string_view data, ReplaceFileError* error)
{
    if (fd_ < 0)
        return failed(error, ReplaceFileError::write, EBADF);
    if (!writeAll(fd_, data))
        return fail(error, ReplaceFileError::write, errno);
    // A large file goes to disk while it is still being written, so that the
    // fsync of commit() waits only for its last part. Only a hint: commit()
    // still syncs the whole file and reports its failures.
    written_ += data.size();
    if (written_ - writebackStarted_ >= kWritebackStep) {
        ::sync_file_range(fd_, off_t(writebackStarted_), off_t(written_ - writebackStarted_), SYNC_FILE_RANGE_WRITE);
        writebackStarted_ = written_;
    }
    if (written_ - syncRequested_ >= kSyncStep) {
        syncRequested_ = written_;
        try {
            if (!syncer_)
                syncer_ = std::make_unique<Syncer>(fd_);
            syncer_->Request();
        } catch (const std::system_error&) {
            // No thread: commit() syncs the whole file, as it does anyway.
        } catch (const std::bad_alloc&) {}
    }
    return true;
}

bool FileReplacement::commit(ReplaceFileError* error, mode_t addMode, mode_t newMode)
{
    if (fd_ < 0)
        return failed(error, ReplaceFileError::write, EBADF);
    // The mode of a file is taken over only when it is this user's own regular
    // file, and never with set-user-id, set-group-id or sticky bits; a link
    // at path is replaced, never followed.
    mode_t mode = (newMode & 0666) & ~currentUmask();
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        mode = ((st.st_mode & 0666) | addMode) & 0666;
    if (const int code = stopSyncer(); code != 0)
        return fail(error, ReplaceFileError::write, code);
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
        return fail(error, ReplaceFileError::write, errno);
    // Another user who may write in the folder could have put a file of
    // theirs at the temporary file's name: it is never put in place.
    if (!nameIsFile(temporary_, fd_))
        return fail(error, ReplaceFileError::swapped, EEXIST);
    if (const BeforeRename hook = g_beforeRename.load())
        hook(temporary_);
    // Renaming over a large file frees that file's blocks, which takes a while;
    // a reference held across the rename lets a thread of its own free them.
    const int replaced = st.st_size >= off_t(kWritebackStep) && S_ISREG(st.st_mode) ? openReplaced(path_, st) : -1;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int code = errno;
        if (replaced >= 0)
            ::close(replaced);
        return fail(error, ReplaceFileError::rename, code);
    }
    if (inPlace_)
        inPlace_();
    if (replaced >= 0)
        closeAside(replaced);
    if (!nameIsFile(path_, fd_)) {
        // Not the file written: what the rename put in place stays (it may be
        // a file of the user's own that was moved), the failure is told.
        ::close(fd_);
        fd_ = -1;
        return failed(error, ReplaceFileError::swapped, EEXIST);
    }
    ::close(fd_); // the data is on disk already; closing drops the lock
    fd_ = -1;
    // Make the rename itself durable.
    const int dirFd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace mox::sys
