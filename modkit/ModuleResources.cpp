/*
 * Keeps the module's own resources and an optional attached language library, and answers lookups
 * from whichever is current. One mutex guards the path, the own resources and the library pointer,
 * so that pointer and path change together. Public methods take the lock and then use the private
 * current(), which takes none.
 */
#include "modkit/ModuleResources.h"

#include "base/NlsResourceAccess.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/system/OwnModule.h"

namespace mox::kit {

ModuleResources& ModuleResources::Instance()
{
    // Built on first use, which also loads the resources of the module's own file.
    static ModuleResources instance;
    return instance;
}

ModuleResources::ModuleResources() { SetModulePath(sys::OwnModulePath()); }

std::string ModuleResources::ModulePath() const
{
    std::lock_guard lock(mutex_);
    return modulePath_;
}

void ModuleResources::SetModulePath(std::string path)
{
    std::lock_guard lock(mutex_);
    modulePath_ = std::move(path);
    // A module without resources of its own still runs; its texts are then missing.
    if (!res::loadEmbeddedResources(modulePath_, own_))
        own_.clear();
}

std::string ModuleResources::CurrentPath() const
{
    std::lock_guard lock(mutex_);
    return library_ ? libraryPath_ : modulePath_;
}

const res::ResourceFile& ModuleResources::Current() const
{
    std::lock_guard lock(mutex_);
    return current();
}

// Takes no lock itself: CurrentPath() does, and std::mutex must not be locked twice by one thread.
std::int32_t ModuleResources::Handle() const { return modules::moduleHandleOfPath(CurrentPath()); }

std::int32_t ModuleResources::OwnHandle() const
{
    std::lock_guard lock(mutex_);
    return modules::moduleHandleOfPath(modulePath_);
}

bool ModuleResources::UsesLibrary() const
{
    std::lock_guard lock(mutex_);
    return library_ != nullptr;
}

void ModuleResources::AttachLibrary(const res::ResourceFile* library, const std::string& libraryPath)
{
    std::lock_guard lock(mutex_);
    // The module's own resources are no library: attaching them detaches.
    library_ = library != &own_ ? library : nullptr;
    // Cleared on detach, so the path never names a library that is no longer attached.
    libraryPath_ = library_ ? libraryPath : std::string();
}

std::optional<std::string> ModuleResources::LoadString(std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    std::string text;
    std::int32_t error = 0;
    // The error code is dropped; callers learn only that there is no text.
    if (!Quorin::nls::readText(current(), id, text, error))
        return std::nullopt;
    return text;
}

std::optional<std::vector<std::uint8_t>> ModuleResources::LoadData(const res::ResId& type, const res::ResId& name) const
{
    std::lock_guard lock(mutex_);
    const res::ResourceEntry* entry = current().find(type, name);
    if (!entry)
        return std::nullopt;
    // The caller gets its own copy, made under the lock, which stays valid after a detach.
    return entry->data;
}

} // namespace mox::kit
