// Test helper: notes every start in the file named by its first argument,
// asks to restart with the heap in huge pages (the huge-page mode read from
// its second argument), then notes what it runs with.
#include "platform/system/LargePages.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (FILE* f = std::fopen(argv[1], "a")) {
        std::fprintf(f, "start %d\n", int(getpid()));
        std::fclose(f);
    }
    mox::sys::RestartWithLargeHeapPages(argv, argv[2]);
    FILE* f = std::fopen(argv[1], "a");
    if (!f)
        return 3;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::fprintf(f, "run %d %s", int(getpid()), tunables ? tunables : "-");
    for (int i = 3; i < argc; ++i)
        std::fprintf(f, " [%s]", argv[i]);
    std::fprintf(f, "\n");
    std::fclose(f);
    return 0;
}
