#include "caddoc/ModuleResources.h"

#include "platform/handles/HandleTable.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace mox::caddoc {

namespace {

std::atomic<ResourceModule> gCurrent{nullptr};

HandleTable<const mox::res::ResourceFile>& handles()
{
    static HandleTable<const mox::res::ResourceFile> t;
    return t;
}

} // namespace

ResourceModule ownResources()
{
    static std::once_flag once;
    static std::unique_ptr<mox::res::ResourceFile> own;
    std::call_once(once, [] {
        auto file = std::make_unique<mox::res::ResourceFile>();
        if (mox::res::loadOwnModuleResources(*file))
            own = std::move(file);
    });
    return own.get();
}

ResourceModule currentResources()
{
    ResourceModule m = gCurrent.load();
    return m ? m : ownResources();
}

void setCurrentResources(ResourceModule module) { gCurrent.store(module); }

bool loadModuleString(std::uint32_t id, std::string& out)
{
    ResourceModule m = currentResources();
    if (!m)
        return false;
    for (std::uint16_t language : {std::uint16_t(0x0407), std::uint16_t(0x0409), std::uint16_t(0)}) {
        if (auto text = mox::res::readString(*m, id, language)) {
            if (text->empty())
                return false;
            out = *text;
            return true;
        }
    }
    return false;
}

std::uint32_t resourceModuleHandle(ResourceModule module)
{
    if (!module)
        return 0;
    if (Handle32 h = handles().find(module))
        return h;
    return handles().add(module);
}

} // namespace mox::caddoc
