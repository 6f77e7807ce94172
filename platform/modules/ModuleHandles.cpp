#include "platform/modules/ModuleHandles.h"

#include "platform/resources/EmbeddedResources.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace mox::modules {

namespace {

std::string realPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::string programPath()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

struct Search {
    std::int32_t handle;
    std::string found;
};

int visitModule(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    // The program itself is listed without a name.
    std::string path = info->dlpi_name && *info->dlpi_name ? realPath(info->dlpi_name) : programPath();
    if (!path.empty() && moduleHandleOfPath(path) == search->handle) {
        search->found = path;
        return 1;
    }
    return 0;
}

} // namespace

std::int32_t moduleHandleOfPath(const std::string& absolutePath)
{
    // FNV-1a over the path; 0 stands for "no module".
    std::uint32_t h = 2166136261u;
    for (unsigned char c : absolutePath) {
        h ^= c;
        h *= 16777619u;
    }
    if (h == 0)
        h = 1;
    return static_cast<std::int32_t>(h);
}

std::int32_t ownModuleHandle() { return moduleHandleOfPath(realPath(res::ownModulePath())); }

std::string modulePathOfHandle(std::int32_t handle)
{
    if (handle == 0)
        return {};
    Search search{handle, {}};
    dl_iterate_phdr(&visitModule, &search);
    return search.found;
}

} // namespace mox::modules
