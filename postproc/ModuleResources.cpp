/*
 * Looks up strings and binary resources for the whole process through a single instance. Lookups
 * go through current(), which picks an attached library before the module's own resources, so
 * attaching a library replaces the own set rather than adding to it. The public methods take
 * m_mutex, since path, own resources and library pointer must change together.
 */
#include "postproc/ModuleResources.h"

#include "controls/msglog/LogModuleHandle.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"

namespace mox::postproc {

ModuleResources& ModuleResources::Instance()
{
    static ModuleResources instance;
    return instance;
}

ModuleResources::ModuleResources()
{
    SetModulePath(res::ownModulePath());
}

std::string ModuleResources::ModulePath() const
{
    std::lock_guard lock(m_mutex);
    return m_modulePath;
}

void ModuleResources::SetModulePath(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_modulePath = std::move(path);
    // A module without resources of its own still runs; its texts are then missing.
    if (!res::loadEmbeddedResources(m_modulePath, m_own))
        m_own.clear();
}

std::int32_t ModuleResources::Handle() const
{
    std::lock_guard lock(m_mutex);
    return msglog::moduleHandleOfPath(m_library ? m_libraryPath : m_modulePath);
}

std::int32_t ModuleResources::OwnHandle() const
{
    std::lock_guard lock(m_mutex);
    return msglog::moduleHandleOfPath(m_modulePath);
}

bool ModuleResources::UsesLibrary() const
{
    std::lock_guard lock(m_mutex);
    return m_library != nullptr;
}

// The library is kept as a bare pointer, so the caller must keep it alive until another call
// replaces it. Null goes back to the own resources and clears the path.
void ModuleResources::AttachLibrary(const res::ResourceFile* library, const std::string& libraryPath)
{
    std::lock_guard lock(m_mutex);
    m_library = library;
    m_libraryPath = library ? libraryPath : std::string();
}

// Takes no lock itself; callers must hold m_mutex while they use the returned reference.
const res::ResourceFile& ModuleResources::current() const
{
    return m_library ? *m_library : m_own;
}

std::optional<std::string> ModuleResources::LoadString(std::uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    auto text = res::readStringAnyLanguage(current(), id);
    // An empty string counts as missing.
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

std::optional<std::vector<std::uint8_t>> ModuleResources::LoadData(const res::ResId& type,
                                                                   const res::ResId& name) const
{
    std::lock_guard lock(m_mutex);
    const res::ResourceEntry* entry = current().find(type, name);
    if (!entry)
        return std::nullopt;
    // Returned as a copy, so it stays valid after the lock is released.
    return entry->data;
}

} // namespace mox::postproc
