/*
 * Looks up a string or a data resource for a module known only by its path. Each call builds a
 * short list of resource files, language library first, and returns the first hit. Nothing is
 * cached, so every lookup reads the registry language and loads the files again.
 */
#include "modkit/ModuleTexts.h"

#include "base/Nls.h"
#include "base/NlsResourceAccess.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceFile.h"

#include <filesystem>

namespace mox::kit {

namespace {

// The module's language library (first) and its own resources, as far as they load.
std::vector<res::ResourceFile> moduleResources(const std::string& modulePath)
{
    std::vector<res::ResourceFile> files;
    // An empty path yields no files, so both lookups return nullopt.
    if (modulePath.empty())
        return files;
    const std::string code = Quorin::vCNls::readRegistryLanguage();
    if (Quorin::vCNls::isLanguageCode(code)) {
        std::filesystem::path base(modulePath);
        // Drops the extension before the code is appended: "/opt/a.so" with code "X" becomes
        // "/opt/aX.res".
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

std::optional<std::string> loadModuleString(const std::string& modulePath, std::uint32_t id)
{
    std::string text;
    std::int32_t error = 0;
    // An id that the library lacks is still found in the module's own resources, since the loop
    // goes on to the next file.
    for (const res::ResourceFile& file : moduleResources(modulePath))
        if (Quorin::nls::readText(file, id, text, error))
            return text;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> loadModuleResource(const std::string& modulePath, std::uint16_t type,
                                                            std::uint16_t id)
{
    // The data is copied into the result before the temporary list of files is destroyed.
    for (const res::ResourceFile& file : moduleResources(modulePath))
        if (const res::ResourceEntry* entry = file.find(res::ResId(type), res::ResId(id)))
            return entry->data;
    return std::nullopt;
}

} // namespace mox::kit
