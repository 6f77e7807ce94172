#include "platform/resources/EmbeddedResources.h"

#include "platform/resources/ElfSection.h"
#include "platform/resources/StringTable.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace mox::res {

bool loadEmbeddedResources(const std::string& modulePath, ResourceFile& out, ResourceError* error)
{
    out.clear();
    std::vector<std::uint8_t> bytes;
    if (!readElfSection(modulePath, kEmbeddedResourceSection, bytes, error))
        return false;
    if (!out.loadBytes(bytes, error)) {
        if (error)
            error->message = modulePath + ", section " + kEmbeddedResourceSection + ": " + error->message;
        return false;
    }
    return true;
}

bool loadResourcesOfFile(const std::string& path, ResourceFile& out, ResourceError* error)
{
    if (isElfFile(path))
        return loadEmbeddedResources(path, out, error);
    return out.load(path, error);
}

bool versionInfoOfFile(const std::string& path, VersionInfo& out, ResourceError* error)
{
    ResourceFile file;
    if (!loadResourcesOfFile(path, file, error))
        return false;
    for (std::size_t i = 0; i < file.count(); ++i) {
        const ResourceEntry& e = file.entry(i);
        if (!(e.type == ResType::Version))
            continue;
        if (!out.parse(e.data, error)) {
            if (error)
                error->message = path + ", version information: " + error->message;
            return false;
        }
        return true;
    }
    return fail(error, path + " has no version information");
}

std::string modulePathOf(const void* address)
{
    // Found without the loader's lock, which a module being loaded on another
    // thread holds until its load is done; dladdr takes it.
    link_map* map = nullptr;
    if (dl_find_object found{}; _dl_find_object(const_cast<void*>(address), &found) == 0)
        map = found.dlfo_link_map;
    Dl_info info{};
    if (!map && dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return {};
    // The main program's link map has an empty name; its file is /proc/self/exe.
    std::string path = (map && map->l_name && map->l_name[0]) ? map->l_name : "";
    if (path.empty()) {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return {};
        return std::string(buf, static_cast<std::size_t>(n));
    }
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return path;
}

std::string ownModulePath()
{
    static const char anchor = 0;
    return modulePathOf(&anchor);
}

bool loadOwnModuleResources(ResourceFile& out, ResourceError* error)
{
    const std::string path = ownModulePath();
    if (path.empty())
        return fail(error, "the path of the running module is unknown");
    return loadEmbeddedResources(path, out, error);
}

bool loadOwnModuleString(std::uint32_t id, std::string& out)
{
    ResourceFile own;
    if (id > 0xFFFF || !loadOwnModuleResources(own))
        return false;
    const auto text = readStringAnyLanguage(own, id);
    if (!text)
        return false;
    out = *text;
    return true;
}

} // namespace mox::res
