#include "caddoc/ModuleResources.h"

#include "caddoc/msglogclient/MsgLogClient.h"
#include "platform/handles/HandleTable.h"
#include "platform/resources/EmbeddedResources.h"

#include <memory>
#include <mutex>

namespace mox::caddoc {

namespace {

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
    ResourceModule m = resourceModule();
    return m ? m : ownResources();
}

void setCurrentResources(ResourceModule module) { setResourceModule(module); }

std::uint32_t resourceModuleHandle(ResourceModule module)
{
    if (!module)
        return 0;
    if (Handle32 h = handles().find(module))
        return h;
    return handles().add(module);
}

} // namespace mox::caddoc
