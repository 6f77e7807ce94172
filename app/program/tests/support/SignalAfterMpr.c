/* Preloaded into Mox5 by a test: when a rename puts an MPR file in its place,
 * the process sends itself SIGTERM, as a user who stops a run right after the
 * machine program appeared would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    int (*next)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const int result = next ? next(from, to) : -1;
    const size_t n = to ? strlen(to) : 0;
    if (result == 0 && n > 4 && strcmp(to + n - 4, ".mpr") == 0)
        kill(getpid(), SIGTERM);
    return result;
}
