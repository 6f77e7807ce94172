#pragma once
// The resources that a module's texts, dialogs and data come from: its own
// (embedded in its file) until its language support attaches a language
// library, then the library's, and its own again once the library is
// detached. One per module: each module links its own copy of this library.

#include "platform/resources/ResId.h"
#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mox::kit {

class ModuleResources {
public:
    // The resources of the module this code is linked into.
    static ModuleResources& Instance();

    // Absolute path of the module file (e.g. MoxIf60.so, or a program that
    // links this code); a test may point it at another file. Its language
    // libraries lie beside it: <path without extension><language>.res.
    std::string ModulePath() const;
    void SetModulePath(std::string path);

    // The 32-bit module handle (platform/modules) of the current resources:
    // the attached library's file, else the module's own.
    std::int32_t Handle() const;
    std::int32_t OwnHandle() const;
    bool UsesLibrary() const;
    // The file the current resources come from: the attached library, else the module.
    std::string CurrentPath() const;
    // The current resources (the attached library's, else the module's own);
    // valid until the library is detached.
    const res::ResourceFile& Current() const;
    // The resources built into the module (empty when it has none).
    const res::ResourceFile* OwnResources() const { return &own_; }

    // From now on texts come from `library` (its owner keeps it alive until it
    // is detached again); a null library detaches.
    void AttachLibrary(const res::ResourceFile* library, const std::string& libraryPath);
    void DetachLibrary() { AttachLibrary(nullptr, {}); }

    // String `id` of the current resources; none when missing, empty or damaged.
    std::optional<std::string> LoadString(std::uint32_t id) const;
    // Data of a resource of the current resources (any language); none when missing.
    std::optional<std::vector<std::uint8_t>> LoadData(const res::ResId& type, const res::ResId& name) const;

private:
    ModuleResources();
    const res::ResourceFile& current() const { return library_ ? *library_ : own_; }

    mutable std::mutex mutex_;
    std::string modulePath_;
    res::ResourceFile own_;
    const res::ResourceFile* library_ = nullptr; // owned by the language manager
    std::string libraryPath_;
};

} // namespace mox::kit
