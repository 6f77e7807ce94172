#include "platform/modules/ModuleHandles.h"

#include "platform/system/OwnModule.h"

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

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

// The absolute paths of the objects loaded in the process, the program first.
int collectModule(dl_phdr_info* info, size_t, void* data)
{
    auto* paths = static_cast<std::vector<std::string>*>(data);
    // The program itself is listed without a name.
    std::string path = info->dlpi_name && *info->dlpi_name ? realPath(info->dlpi_name) : programPath();
    if (!path.empty())
        paths->push_back(std::move(path));
    return 0;
}

std::vector<std::string> loadedModules()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(&collectModule, &paths);
    return paths;
}

// The language library <module path without extension><language>.res beside
// a loaded module whose handle this is, or "" when there is none. Each folder
// is read once, and only when the handle names no loaded module itself.
std::string languageLibraryOfHandle(std::int32_t handle, const std::vector<std::string>& modules)
{
    std::map<std::filesystem::path, std::set<std::string>> stemsByFolder;
    for (const std::string& module : modules) {
        const std::filesystem::path path(module);
        stemsByFolder[path.parent_path()].insert(path.stem().string());
    }
    for (const auto& [folder, stems] : stemsByFolder) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& file = it->path();
            if (file.extension() != ".res")
                continue;
            const std::string name = file.stem().string();
            const bool beside = std::any_of(stems.begin(), stems.end(), [&](const std::string& stem) {
                return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0;
            });
            if (beside && moduleHandleOfPath(file.string()) == handle && it->is_regular_file(ec))
                return file.string();
        }
    }
    return {};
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

std::int32_t ownModuleHandle() { return moduleHandleOfPath(realPath(sys::OwnModulePath())); }

std::string modulePathOfHandle(std::int32_t handle)
{
    if (handle == 0)
        return {};
    const std::vector<std::string> modules = loadedModules();
    for (const std::string& module : modules)
        if (moduleHandleOfPath(module) == handle)
            return module;
    return languageLibraryOfHandle(handle, modules);
}

} // namespace mox::modules
