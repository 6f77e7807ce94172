#pragma once
// The resources that the module's texts, dialogs and combo entries come from:
// its own (built into MoxIf60.so) until a language library is attached by the
// language support, then the library's, and its own again once the library is
// released. Handles that cross modules are 32-bit numbers: the hash of the
// absolute path of the file the resources come from (msglog::moduleHandleOfPath,
// the scheme by which the message log finds a module again).

#include "platform/resources/ResId.h"
#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mox::postproc {

class ModuleResources {
public:
    // The resources of the module this code is linked into.
    static ModuleResources& Instance();

    // Absolute path of the module file (MoxIf60.so, or a program that links
    // this code); a test may point it at another file.
    std::string ModulePath() const;
    void SetModulePath(std::string path);

    // The module's current resource handle: the attached library's, else the module's own.
    std::int32_t Handle() const;
    std::int32_t OwnHandle() const;
    bool UsesLibrary() const;
    // The resources built into the module (empty when it has none).
    const res::ResourceFile* OwnResources() const { return &m_own; }

    // From now on texts come from `library` (the language manager keeps it
    // loaded until it is detached again); a null library detaches.
    void AttachLibrary(const res::ResourceFile* library, const std::string& libraryPath);
    void DetachLibrary() { AttachLibrary(nullptr, {}); }

    // String `id` of the current resources; none when missing or empty.
    std::optional<std::string> LoadString(std::uint32_t id) const;
    // Data of a resource of the current resources (any language); none when missing.
    std::optional<std::vector<std::uint8_t>> LoadData(const res::ResId& type, const res::ResId& name) const;

private:
    ModuleResources();
    const res::ResourceFile& current() const;

    mutable std::mutex m_mutex;
    std::string m_modulePath;
    res::ResourceFile m_own;
    const res::ResourceFile* m_library = nullptr;   // owned by the language manager
    std::string m_libraryPath;
};

} // namespace mox::postproc
