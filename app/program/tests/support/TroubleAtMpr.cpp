// Preloaded into Mox5 by a test: the run meets trouble where it puts its MPR
// file in place. MOX_TROUBLE_AT_MPR names it:
//   stall-before, stall-after    the run stops making progress (as one that
//                                waits on a lock nobody gives back, or on a
//                                disk that does not answer), before the
//                                rename or in the folder's sync right after
//                                it; the wait uses no CPU
//   shortage-before, shortage-after
//                                a thread meets a shortage of memory that no
//                                code catches (std::bad_alloc reaches
//                                std::terminate), at the same two places
//   slow-fsync, slow-rename      every fsync, or the rename of the MPR file,
//                                takes MOX_TROUBLE_SLOW_SECONDS (12 unless
//                                set) and is then done: a disk that is slow
//                                to answer (a network share, a USB disk
//                                spinning up). The caller sleeps in the
//                                kernel on a file meanwhile, reading a named
//                                pipe in a folder of its own that a thread
//                                of the library writes to when the time is
//                                up.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace {

bool g_renamed = false;

std::string Trouble()
{
    const char* what = std::getenv("MOX_TROUBLE_AT_MPR");
    return what ? what : "";
}

void Meet(const std::string& trouble)
{
    if (trouble.rfind("stall-", 0) == 0)
        for (;;)
            ::pause();
    if (trouble.rfind("shortage-", 0) == 0)
        std::thread([] { throw std::bad_alloc(); }).join();
}

void WaitOnSlowDisk()
{
    const char* set = std::getenv("MOX_TROUBLE_SLOW_SECONDS");
    const int seconds = set ? std::atoi(set) : 12;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/mox-slow-disk-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return;
    const std::string fifo = folder + "/disk";
    int fd = -1;
    if (::mkfifo(fifo.c_str(), 0600) == 0)
        fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        std::thread answer([fd, seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            (void)!::write(fd, "x", 1);
        });
        char c;
        (void)!::read(fd, &c, 1);
        answer.join();
        ::close(fd);
    }
    ::unlink(fifo.c_str());
    ::rmdir(folder.c_str());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const std::size_t n = to ? std::strlen(to) : 0;
    const bool mpr = n > 4 && std::strcmp(to + n - 4, ".mpr") == 0;
    const std::string trouble = Trouble();
    if (mpr && trouble.ends_with("-before"))
        Meet(trouble);
    if (mpr && trouble == "slow-rename")
        WaitOnSlowDisk();
    const int result = next ? next(from, to) : -1;
    if (mpr && result == 0)
        g_renamed = true;
    return result;
}

extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const std::string trouble = Trouble();
    if (g_renamed && trouble.ends_with("-after"))
        Meet(trouble);
    if (trouble == "slow-fsync")
        WaitOnSlowDisk();
    return next ? next(fd) : -1;
}
