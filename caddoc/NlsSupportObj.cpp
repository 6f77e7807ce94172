#include "caddoc/NlsSupportObj.h"

#include "base/Nls.h"
#include "base/NlsException.h"
#include "base/ui/NlsRequestDispatch.h"
#include "caddoc/ModuleResources.h"
#include "caddoc/NlsClient.h"
#include "platform/automation/Object.h"
#include "platform/automation/ObjectMap.h"

#include <filesystem>

namespace mox::caddoc {

namespace {

// Module-wide: one activation at a time, so a second Activate (1) neither
// registers the listener twice nor takes a second manager reference that no
// Activate (0) would give back.
bool gActive = false;
void activate()
{
    // The reload and every listener (the information controls) run on the
    // activating (user-interface) thread.
    Quorin::dispatchLanguageRequestsToThisThread();
    Quorin::vCNls* nls = Quorin::vCNls::Instance(true);
    std::filesystem::path module(com::modulePath());
    CQString base = (module.parent_path() / kModuleBaseName).string();
    Quorin::HINSTANCE own = ownResources();
    nls->addResource(base, own);
    adoptLanguageResources(nls);
    nls->registerListener(&CNlsClient::instance());
    gActive = true;
    // The language thread and the listener live in this module: it must not
    // be unloaded while they run, though the NlsSupport object is long gone.
    com::moduleLock();
}

void deactivate()
{
    if (Quorin::vCNls* nls = Quorin::vCNls::Instance(false))
        nls->unregisterListener(&CNlsClient::instance());
    // The language library goes with the manager's last reference; the
    // module's texts come from the module itself again, never from freed data.
    setCurrentResources(nullptr);
    gActive = false;
    Quorin::vCNls::releaseInstance();
    Quorin::stopDispatchingLanguageRequests();
    com::moduleUnlock();
}

} // namespace

bool CNlsSupportObj::IsActive() { return gActive; }

com::HRESULT CNlsSupportObj::Activate(long bYes)
{
    try {
        if (bYes && !gActive)
            activate();
        else if (!bYes && gActive)
            deactivate();
    } catch (const Quorin::vCNlsException::BaseException& e) {
        e.writeTrace(0);
    } catch (...) {
    }
    return com::S_OK;
}

com::HRESULT CNlsSupportObj::GetLanguageModuleHandle(long* lphModule)
{
    if (lphModule)
        *lphModule = currentResourceHandle();
    return com::S_OK;
}

} // namespace mox::caddoc
