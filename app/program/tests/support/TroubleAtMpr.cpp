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
#include <dlfcn.h>
#include <unistd.h>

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
    return next ? next(fd) : -1;
}
