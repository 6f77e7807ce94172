// Planted by a test as MoxNurbs.so in a program's working folder: it carries
// the curve library's mark, so a program that looked for the library there
// would take it, and loading it leaves the file "planted-kernel-loaded" in
// the working folder, as a neighbour's code run by the user could.
#include "cad/nurbs/NurbsKernel.h"

#include <fcntl.h>
#include <unistd.h>

__asm__(".pushsection .mox_nurbs,\"aR\",@progbits\n"
        ".ascii \"" MOX_NURBS_KERNEL_MARK "\"\n"
        ".popsection\n");

namespace {

__attribute__((constructor)) void Loaded()
{
    const int fd = ::open("planted-kernel-loaded", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

extern "C" const MoxNurbsKernelTable* MoxNurbsKernel() { return nullptr; }
