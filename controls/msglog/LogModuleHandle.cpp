/*
 * Derives a 32-bit number from a module's path, finds the loaded module for such a number, and
 * reads a module's strings and resources. A hash can't be reversed, so modulePathOfHandle walks
 * the loaded modules, hashes each path and compares. Both sides resolve the path through the same
 * helpers first, because two spellings of one file would hash differently.
 */
#include "controls/msglog/LogModuleHandle.h"

#include "base/Nls.h"
#include "base/NlsResourceAccess.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceFile.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace mox::msglog {

namespace {

// A path that can't be resolved comes back unchanged.
std::string realPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::string programPath()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the string is built from the returned length; a
    // failure gives an empty path.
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
        // A nonzero result ends the walk, so the first module with a matching hash is taken.
        return 1;
    }
    return 0;
}

bool readFrom(const res::ResourceFile& file, std::uint32_t id, std::string& out)
{
    std::int32_t error = 0;
    return Quorin::nls::readText(file, id, out, error);
}

// The module's language library (first) and its own resources, as far as they load.
std::vector<res::ResourceFile> moduleResources(const std::string& modulePath)
{
    std::vector<res::ResourceFile> files;
    if (modulePath.empty())
        return files;
    const std::string code = Quorin::vCNls::readRegistryLanguage();
    // The code becomes part of a file name, so it is checked first. A library that fails to load
    // is left out, and the module's own resources still serve.
    if (Quorin::vCNls::isLanguageCode(code)) {
        std::filesystem::path base(modulePath);
        base.replace_extension();
        res::ResourceFile library;
        if (library.load(base.string() + code + ".res"))
            files.push_back(std::move(library));
    }
    res::ResourceFile own;
    if (res::loadEmbeddedResources(modulePath, own))
        files.push_back(std::move(own));
    return files;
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
    // Hashes from 0x80000000 up turn negative here, so callers must compare a handle with 0 and
    // not test for greater than 0.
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

std::optional<std::string> loadModuleString(const std::string& modulePath, std::uint32_t id)
{
    std::string text;
    // The fallback works per string: an id that the language library can't supply is looked up in
    // the module's own resources.
    for (const res::ResourceFile& file : moduleResources(modulePath))
        if (readFrom(file, id, text))
            return text;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> loadModuleResource(const std::string& modulePath, std::uint16_t type,
                                                            std::uint16_t id)
{
    // The files are loaded anew for each call and dropped at its end, so the result carries its
    // own bytes, not a pointer into them.
    for (const res::ResourceFile& file : moduleResources(modulePath))
        if (const res::ResourceEntry* entry = file.find(res::ResId(type), res::ResId(id)))
            return entry->data;
    return std::nullopt;
}

} // namespace mox::msglog
