/*
 * Keeps a language library's module and path in step, and falls back to the built-in resources
 * when none is set.
 */
#include "caddoc/ModuleResources.h"

#include "caddoc/msglogclient/MsgLogClient.h"
#include "controls/msglog/LogModuleHandle.h"
#include "platform/automation/ObjectMap.h"
#include "platform/resources/EmbeddedResources.h"

#include <memory>
#include <mutex>

namespace mox::caddoc {

namespace {

std::string g_libraryPath;   // of the current language library; on the UI thread only

} // namespace

ResourceModule ownResources()
{
    static std::once_flag once;
    static std::unique_ptr<mox::res::ResourceFile> own;
    // Runs once even if loading fails: own then stays null and later calls return null without a
    // retry.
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

void setCurrentResources(ResourceModule module, const std::string& libraryPath)
{
    // The module's own resources count as no library, so passing them clears both values.
    bool library = module && module != ownResources();
    setResourceModule(library ? module : nullptr);
    g_libraryPath = library ? libraryPath : std::string();
}

std::int32_t currentResourceHandle()
{
    // Asks resourceModule, not currentResources, whose fallback would hide that no library is set.
    return msglog::moduleHandleOfPath(resourceModule() ? g_libraryPath : com::modulePath());
}

} // namespace mox::caddoc
