#include "postproc/NlsSupportObj.h"

#include "base/Nls.h"
#include "base/NlsException.h"
#include "base/ui/NlsRequestDispatch.h"
#include "postproc/ModuleResources.h"
#include "postproc/NlsClient.h"

#include <atomic>
#include <filesystem>

namespace mox::postproc {
namespace {

// Whether this module holds a language manager of its own (between Activate 1 and 0).
std::atomic<bool> gActive{false};

} // namespace

com::HRESULT CNlsSupportObj::Activate(long bYes)
{
    try {
        if (bYes) {
            Quorin::vCNls* nls = Quorin::vCNls::Instance(true);
            if (!gActive.exchange(true))
                Quorin::dispatchLanguageRequestsToThisThread();
            ModuleResources& resources = ModuleResources::Instance();
            // The library's base name: the module's directory and "MoxIf60".
            const std::filesystem::path base =
                std::filesystem::path(resources.ModulePath()).parent_path() / "MoxIf60";
            // The module's own resources, whose version the library must match.
            Quorin::HINSTANCE own = resources.OwnResources();
            nls->addResource(base.string(), own);
            CNlsClient::AttachFirstLibrary(nls);
            // Once, however often the module is activated.
            nls->unregisterListener(&CNlsClient::Instance());
            nls->registerListener(&CNlsClient::Instance());
        } else {
            // Texts come from the module again before the library goes away with the manager.
            ModuleResources::Instance().DetachLibrary();
            if (gActive.exchange(false)) {
                Quorin::vCNls::Instance(false)->unregisterListener(&CNlsClient::Instance());
                Quorin::stopDispatchingLanguageRequests();
                Quorin::vCNls::releaseInstance();
            }
        }
    } catch (const Quorin::vCNlsException::BaseException& e) {
        e.writeTrace(0);
    } catch (...) {
    }
    return com::S_OK;
}

com::HRESULT CNlsSupportObj::GetLanguageModuleHandle(long* lplHandle)
{
    if (lplHandle)
        *lplHandle = ModuleResources::Instance().Handle();
    return com::S_OK;
}

} // namespace mox::postproc
