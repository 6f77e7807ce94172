// Mox5: converts DXF drawings into machine programs, in its window or
// unattended ("/Convert=1").
#include "app/program/Mox5App.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#if defined(M_TOP_PAD)
    // A large drawing's entities, vertices and macros are millions of small
    // blocks: the heap grows 16 MiB at a time instead of a few pages, which
    // saves most of its growth steps (about 5 % of a 200,000-entity run).
    // Set here, by the program itself, never through the environment that
    // the programs it starts would inherit.
    mallopt(M_TOP_PAD, 16 << 20);
#endif
    return mox::app::CMox5App::Run(argc, argv);
}
