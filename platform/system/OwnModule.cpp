#include "platform/system/OwnModule.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>

namespace mox::sys {

std::string OwnModulePath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace mox::sys
