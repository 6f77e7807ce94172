#include "platform/system/OwnModule.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace mox::sys {

namespace {

// An address inside this copy of the system library: hidden, so it is never
// taken from another module.
const char kAnchor = 0;

} // namespace

std::string OwnModulePath()
{
    link_map* map = nullptr;
    Dl_info info{};
    if (dladdr1(&kAnchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return {};
    // The program's link map has an empty name (the loader would answer with
    // argv[0], a name that may be relative to the working folder or found
    // through PATH); its file is the kernel's absolute /proc/self/exe.
    if (!map || !map->l_name || !map->l_name[0]) {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return {};
        return std::string(buf, static_cast<std::size_t>(n));
    }
    // A module's name is the path it was loaded by, absolute for every
    // module the system loads; links are resolved.
    char resolved[PATH_MAX];
    if (realpath(map->l_name, resolved))
        return resolved;
    return map->l_name;
}

} // namespace mox::sys
