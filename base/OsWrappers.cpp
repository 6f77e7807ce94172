/*
 * Wraps POSIX and C run-time calls so that null arguments and failed calls come back as plain
 * results. The semaphore calls share one heap object behind the handle, from creation through
 * waiting and releasing to closing. Redirecting and restoring standard output share one saved
 * descriptor under a mutex: the first redirection saves it, later ones keep it, and a restore uses
 * it up.
 */
#include "base/OsWrappers.h"

#include "base/SafeFormat.h"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The count stays between 0 and maximum, guarded by the mutex. Both start at 1, so one wait passes
// and a second blocks until a release. No owner is recorded: a thread other than the one that
// waited may release.
struct OsSemaphore {
    std::mutex mutex;
    std::condition_variable released;
    int count = 1;
    int maximum = 1;
};

std::uint32_t osProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::uint32_t osThreadId() { return static_cast<std::uint32_t>(::gettid()); }

OsSemaphoreHandle osCreateSemaphore() { return new (std::nothrow) OsSemaphore; }

bool osCloseHandle(OsSemaphoreHandle handle)
{
    if (handle == nullptr)
        return false;
    // No thread may still be waiting here: destroying a condition variable or mutex in use is
    // undefined behaviour.
    delete handle;
    return true;
}

bool osWaitSemaphore(OsSemaphoreHandle handle)
{
    if (handle == nullptr)
        return false;
    std::unique_lock<std::mutex> lock(handle->mutex);
    // The predicate is tested before the first sleep and after each wake-up, so an earlier release
    // is not lost and a spurious wake-up does not pass.
    handle->released.wait(lock, [handle] { return handle->count > 0; });
    --handle->count;
    return true;
}

bool osReleaseSemaphore(OsSemaphoreHandle handle)
{
    if (handle == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        if (handle->count >= handle->maximum)
            return false;
        ++handle->count;
    }
    handle->released.notify_one();
    return true;
}

std::int64_t osFileSize(const char* path)
{
    struct stat status {};
    if (path == nullptr || ::stat(path, &status) != 0)
        return 0;
    return static_cast<std::int64_t>(status.st_size);
}

int osDeleteFile(const char* path)
{
    if (path == nullptr)
        return EINVAL;
    return ::unlink(path) == 0 ? 0 : errno;
}

int osRenameFile(const char* oldPath, const char* newPath)
{
    if (oldPath == nullptr || newPath == nullptr)
        return EINVAL;
    if (::renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS can mean that the flag or the call is unsupported, so they lead to the
    // fallback. Other errors, such as EEXIST for an existing target, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: test first, then rename.
    if (::access(newPath, F_OK) == 0)
        return EEXIST;
    return std::rename(oldPath, newPath) == 0 ? 0 : errno;
}

std::FILE* osOpenFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    // Close-on-exec ("e"): no file of ours stays open in a program we start.
    const std::string withCloseOnExec = std::string(mode) + "e";
    return std::fopen(path, withCloseOnExec.c_str());
}

namespace {

// The descriptor that standard output had before the first redirection.
std::mutex stdoutMutex;
int savedStdout = -1;

} // namespace

std::FILE* osRedirectStdout(const char* path, const char* mode)
{
    // Open through fopen so that the mode text means what it means there, then
    // move the descriptor under standard output.
    std::FILE* file = osOpenFile(path, mode);
    if (file == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(stdoutMutex);
    // Text still buffered belongs to the old target and must leave before the descriptor changes.
    std::fflush(stdout);
    // After redirecting to A and then to B, a restore still returns to the original output,
    // because the second call finds a saved descriptor. The copy gets number 3 or above, clear of
    // the standard descriptors 0 to 2.
    if (savedStdout < 0)
        savedStdout = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    bool moved = ::dup2(::fileno(file), STDOUT_FILENO) >= 0;
    std::fclose(file);
    if (!moved)
        return nullptr;
    std::clearerr(stdout);
    return stdout;
}

std::size_t osWriteFile(const void* buffer, std::size_t itemSize, std::size_t itemCount, std::FILE* stream)
{
    if (stream == nullptr || buffer == nullptr)
        return 0;
    return std::fwrite(buffer, itemSize, itemCount, stream);
}

int osCloseFile(std::FILE*& stream)
{
    if (stream == nullptr)
        return 0;
    int result = std::fclose(stream);
    // The stream is gone even when fclose reports an error, so the pointer is cleared either way.
    stream = nullptr;
    return result;
}

int osFlushFile(std::FILE* stream) { return stream == nullptr ? 0 : std::fflush(stream); }

int osRestoreStdout(std::FILE*& stream)
{
    stream = nullptr;
    std::lock_guard<std::mutex> lock(stdoutMutex);
    std::fflush(stdout);
    if (savedStdout < 0)
        return 0; // never redirected
    bool restored = ::dup2(savedStdout, STDOUT_FILENO) >= 0;
    ::close(savedStdout);
    savedStdout = -1;
    std::clearerr(stdout);
    return restored ? 0 : -1;
}

bool osFileExists(const char* path) { return path != nullptr && ::access(path, F_OK) == 0; }

int osSeekFromEnd(std::FILE* stream, const char* text)
{
    if (stream == nullptr)
        return -1;
    long length = text == nullptr ? 0 : static_cast<long>(std::char_traits<char>::length(text));
    // A text of length 3 gives the offset -3; a null text gives the end itself.
    return std::fseek(stream, -length, SEEK_END);
}

int osOpenConsole(int& existed)
{
    existed = 1;
    return 0;
}

void osCloseConsole(int) {}

int osMakeDirectory(const char* path)
{
    if (path == nullptr)
        return -1;
    // The process's umask narrows the mode. A directory that already exists also gives -1.
    return ::mkdir(path, 0777) == 0 ? 0 : -1;
}

const CQString& osFormat(CQString& out, std::int32_t value, const char* format)
{
    char buffer[100];
    CSafeFormat::formatTo(buffer, sizeof buffer, format != nullptr ? format : "", {CSafeFormat::Arg(value)});
    out = buffer;
    return out;
}

const CQString& osToString(CQString& out, const char* text)
{
    out = text != nullptr ? text : "";
    return out;
}
