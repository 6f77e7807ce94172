/*
 * Loads resource containers out of modules and plain files and answers version and string queries
 * on them. Each loader ends in ResourceFile: an ELF path goes through readElfSection and
 * loadBytes, another path through load. The two queries fill a local ResourceFile on every call,
 * so nothing is cached between calls.
 */
#include "platform/resources/EmbeddedResources.h"

#include "platform/resources/ElfSection.h"
#include "platform/resources/StringTable.h"
#include "platform/system/OwnModule.h"

namespace mox::res {

bool loadEmbeddedResources(const std::string& modulePath, ResourceFile& out, ResourceError* error)
{
    // Emptied here too, since a failed section read returns before loadBytes can clear the old
    // content.
    out.clear();
    std::vector<std::uint8_t> bytes;
    if (!readElfSection(modulePath, kEmbeddedResourceSection, bytes, error))
        return false;
    if (!out.loadBytes(bytes, error)) {
        // Only the message changes; an offset set by loadBytes still counts from the section's
        // start, not the file's.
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
        // The first version entry decides: if it does not parse, later ones are not tried.
        if (!out.parse(e.data, error)) {
            if (error)
                error->message = path + ", version information: " + error->message;
            return false;
        }
        return true;
    }
    return fail(error, path + " has no version information");
}

bool loadOwnModuleResources(ResourceFile& out, ResourceError* error)
{
    const std::string path = sys::OwnModulePath();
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
