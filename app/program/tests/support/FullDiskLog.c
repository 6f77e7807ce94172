/* Preloaded into Mox5 by a test: every write to a file whose name ends in
 * ".log" fails as on a full file system (ENOSPC); every other file is
 * written as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int isLog(int fd)
{
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 4)
        return 0;
    target[n] = '\0';
    return strcmp(target + n - 4, ".log") == 0;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size)
{
    if (fd > 2 && isLog(fd)) {
        errno = ENOSPC;
        return -1;
    }
    ssize_t (*next)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return next ? next(fd, data, size) : -1;
}
