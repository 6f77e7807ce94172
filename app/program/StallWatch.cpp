/*
 * Decides whether the process still makes progress, from two signs: CPU time used by threads other
 * than the caller, and a thread held up in file work. AThreadWaitsOnFiles walks the process's
 * threads in /proc, LookAtThread gathers each one's state, system call and descriptor target, and
 * ClassifyThread judges these without touching the system. StallJudge takes both signs at each
 * look and adds up the time in which neither appeared.
 */
#include "app/program/StallWatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace mox::app {
namespace {

// System calls on a descriptor (the first argument): file I/O when the
// descriptor leads to a file, a wait on a peer when it leads to a socket or
// a pipe.
constexpr long kOnDescriptor[] = {
    SYS_read,      SYS_write,     SYS_pread64,    SYS_pwrite64,        SYS_readv,     SYS_writev,
    SYS_preadv,    SYS_pwritev,   SYS_preadv2,    SYS_pwritev2,        SYS_fsync,     SYS_fdatasync,
    SYS_ftruncate, SYS_fallocate, SYS_getdents64, SYS_sync_file_range, SYS_syncfs,    SYS_copy_file_range,
    SYS_sendfile,  SYS_fstat,     SYS_fstatfs,    SYS_close,           SYS_fadvise64,
#ifdef SYS_getdents
    SYS_getdents,
#endif
};

// System calls on paths: always the file system's work.
constexpr long kOnPath[] = {
    SYS_openat,    SYS_openat2,   SYS_renameat2,  SYS_unlinkat,   SYS_mkdirat,  SYS_newfstatat,
    SYS_statx,     SYS_faccessat, SYS_faccessat2, SYS_readlinkat, SYS_truncate, SYS_linkat,
    SYS_symlinkat, SYS_fchmodat,  SYS_fchownat,   SYS_utimensat,  SYS_statfs,   SYS_sync,
#ifdef SYS_open
    SYS_open,      SYS_creat,     SYS_rename,     SYS_renameat,   SYS_unlink,   SYS_mkdir,
    SYS_rmdir,     SYS_stat,      SYS_lstat,      SYS_access,     SYS_readlink, SYS_link,
    SYS_symlink,   SYS_chmod,     SYS_chown,      SYS_lchown,
#endif
};

template <std::size_t N>
bool In(const long (&calls)[N], long call)
{
    return std::find(std::begin(calls), std::end(calls), call) != std::end(calls);
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The number of the system call in a syscall line, and its first argument.
bool ParseSyscallLine(const char* line, long& call, unsigned long& first)
{
    char* end = nullptr;
    call = std::strtol(line, &end, 10);
    if (end == line || call < 0)
        return false;
    // The arguments are printed in hexadecimal with "0x", which base 16 accepts: "0 0x3 0x7f10"
    // gives call 0 and first 3.
    first = std::strtoul(end, nullptr, 16);
    return true;
}

// Reads a small file of /proc into buffer (terminated); false where it
// cannot be read.
bool ReadSmall(const char* path, char* buffer, std::size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One read is enough for these short lines; one byte stays free for the terminator, and longer
    // content is cut.
    const ssize_t n = ::read(fd, buffer, size - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    return true;
}

double Seconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A thread may end between the directory listing and these reads; its files then cannot be read
// and it counts as waiting.
ThreadActivity LookAtThread(const char* tid)
{
    char path[64];
    char stat[512];
    std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", tid);
    if (!ReadSmall(path, stat, sizeof stat))
        return ThreadActivity::waiting;
    // "tid (name) S ...": the name may hold spaces and parentheses.
    const char* close = std::strrchr(stat, ')');
    // Searching for the last parenthesis finds the end of the name even for "7 (a) b) S", where
    // the state is S.
    const char state = close && close[1] == ' ' ? close[2] : '?';
    if (state == 'R' || state == 'D')
        return ClassifyThread(state, "", "");

    char line[256];
    std::snprintf(path, sizeof path, "/proc/self/task/%s/syscall", tid);
    if (!ReadSmall(path, line, sizeof line))
        return ThreadActivity::waiting;
    long call = -1;
    unsigned long first = 0;
    char target[256] = "";
    // The bound keeps arguments that cannot be descriptors, such as a negative one printed as a
    // huge number, from being looked up.
    if (ParseSyscallLine(line, call, first) && In(kOnDescriptor, call) && first < 1u << 30) {
        std::snprintf(path, sizeof path, "/proc/self/fd/%lu", first);
        const ssize_t n = ::readlink(path, target, sizeof target - 1);
        target[n > 0 ? n : 0] = '\0';
    }
    return ClassifyThread(state, line, target);
}

} // namespace

ThreadActivity ClassifyThread(char state, const char* syscallLine, const char* descriptorTarget) noexcept
{
    if (state == 'R')
        return ThreadActivity::running;
    if (state == 'D')
        return ThreadActivity::onFile;
    if (state != 'S' || !syscallLine)
        return ThreadActivity::waiting;
    // The thread was asleep when its stat was read but has woken since, so the line holds no call
    // number.
    if (StartsWith(syscallLine, "running"))
        return ThreadActivity::running;
    long call = -1;
    unsigned long first = 0;
    if (!ParseSyscallLine(syscallLine, call, first))
        return ThreadActivity::waiting;
    if (In(kOnPath, call))
        return ThreadActivity::onFile;
    if (!In(kOnDescriptor, call))
        return ThreadActivity::waiting;
    // A descriptor that could not be looked at (closed meanwhile) is given
    // the benefit of the doubt: a healthy run is never ended on a guess.
    const char* target = descriptorTarget ? descriptorTarget : "";
    // The link of a descriptor without a file reads like "socket:[123]", while a file's link is
    // its path.
    if (StartsWith(target, "socket:") || StartsWith(target, "pipe:") || StartsWith(target, "anon_inode:"))
        return ThreadActivity::waiting;
    return ThreadActivity::onFile;
}

bool AThreadWaitsOnFiles(pid_t exceptTid) noexcept
{
    const int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool onFiles = false;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Records vary in length, so d_reclen leads to the next one. The first thread found on
        // file work ends the search.
        for (long offset = 0; offset < n && !onFiles;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            // Thread folders are named by number, which leaves out "." and "..". The excepted
            // thread is passed over so that its own reading does not count as the run's.
            if (name[0] < '0' || name[0] > '9' || std::strtol(name, nullptr, 10) == long(exceptTid))
                continue;
            onFiles = LookAtThread(name) == ThreadActivity::onFile;
        }
        if (onFiles)
            break;
    }
    ::close(dir);
    return onFiles;
}

// Must be called on the watching thread, since the second clock measures the caller. Its own looks
// then do not pass for progress.
double CpuSecondsOfOthers() noexcept { return Seconds(CLOCK_PROCESS_CPUTIME_ID) - Seconds(CLOCK_THREAD_CPUTIME_ID); }

StallJudge::StallJudge(double stallSeconds, double cpuMark, double maxGap) noexcept
    : stallSeconds_(stallSeconds), cpuMark_(cpuMark), maxGap_(maxGap)
{}

bool StallJudge::Look(double now, double cpu, bool onFiles) noexcept
{
    // The first look only sets the starting points, as there is no earlier one to measure from.
    if (!started_) {
        started_ = true;
        last_ = now;
        cpuSince_ = cpu;
        return false;
    }
    // With maxGap_ 1.0, a process stopped for 30 seconds adds at most one second of quiet.
    const double gap = std::clamp(now - last_, 0.0, maxGap_);
    last_ = now;
    // cpuSince_ moves only on progress, so small amounts add up over several looks: with a mark of
    // 0.02, steps of 0.006 reset the quiet time at the fourth look.
    if (onFiles || cpu - cpuSince_ > cpuMark_) {
        quiet_ = 0;
        cpuSince_ = cpu;
        return false;
    }
    quiet_ += gap;
    return quiet_ >= stallSeconds_;
}

} // namespace mox::app
