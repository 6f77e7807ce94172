/* Preloaded into Mox5 by a test: the run stops making progress where it puts
 * its MPR file in place, as a run waiting on a lock that nobody gives back or
 * on a disk that does not answer. MOX_STALL_AT_MPR=before waits for ever
 * before the rename; =after once the file is renamed into place, in the sync
 * that follows. The wait uses no CPU. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int g_renamed = 0;

static const char* When(void) { return getenv("MOX_STALL_AT_MPR"); }

static void StallForEver(void)
{
    for (;;)
        pause();
}

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    int (*next)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const size_t n = to ? strlen(to) : 0;
    const int mpr = n > 4 && strcmp(to + n - 4, ".mpr") == 0 && When();
    if (mpr && strcmp(When(), "before") == 0)
        StallForEver();
    const int result = next ? next(from, to) : -1;
    if (mpr && result == 0)
        g_renamed = 1;
    return result;
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    int (*next)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (g_renamed && When() && strcmp(When(), "after") == 0)
        StallForEver();
    return next ? next(fd) : -1;
}
