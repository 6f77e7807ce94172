#include "app/program/Mox5Resources.h"

#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"

namespace mox::app {

Mox5Resources& Mox5Resources::Instance()
{
    static Mox5Resources instance;
    return instance;
}

Mox5Resources::Mox5Resources() { SetProgramPath(res::ownModulePath()); }

std::string Mox5Resources::ProgramPath() const
{
    std::lock_guard lock(mutex_);
    return programPath_;
}

void Mox5Resources::SetProgramPath(std::string path)
{
    std::lock_guard lock(mutex_);
    programPath_ = std::move(path);
    if (!res::loadEmbeddedResources(programPath_, own_))
        own_.clear();
}

void Mox5Resources::Attach(const res::ResourceFile* library, std::string libraryPath)
{
    std::lock_guard lock(mutex_);
    library_ = library;
    libraryPath_ = library ? std::move(libraryPath) : std::string();
}

bool Mox5Resources::UsesLibrary() const
{
    std::lock_guard lock(mutex_);
    return library_ != nullptr;
}

std::string Mox5Resources::CurrentPath() const
{
    std::lock_guard lock(mutex_);
    return library_ ? libraryPath_ : programPath_;
}

std::int32_t Mox5Resources::CurrentHandle() const { return modules::moduleHandleOfPath(CurrentPath()); }

std::optional<std::string> Mox5Resources::LoadString(std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    auto text = res::readStringAnyLanguage(current(), id);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

std::optional<std::vector<std::uint8_t>> Mox5Resources::LoadData(const res::ResId& type, const res::ResId& name) const
{
    std::lock_guard lock(mutex_);
    const res::ResourceEntry* entry = current().find(type, name);
    if (!entry)
        return std::nullopt;
    return entry->data;
}

std::string LoadText(std::uint32_t id) { return Mox5Resources::Instance().LoadString(id).value_or(""); }

std::string FormatText(std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args)
{
    const auto format = Mox5Resources::Instance().LoadString(id);
    if (!format)
        return "Error loading Stringresource #" + std::to_string(id);
    return CSafeFormat::format(*format, args).value_or(*format);
}

} // namespace mox::app
