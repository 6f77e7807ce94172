#include "caddoc/NlsSupportObj.h"

#include "base/Nls.h"
#include "base/NlsException.h"
#include "caddoc/ModuleResources.h"
#include "caddoc/NlsClient.h"
#include "platform/automation/Object.h"
#include "platform/automation/ObjectMap.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>

namespace mox::caddoc {

namespace {

// Module-wide: one activation at a time, so a second Activate (1) neither
// registers the listener twice nor takes a second manager reference that no
// Activate (0) would give back.
bool gActive = false;
// Lives on the thread that activated the language support (the user-interface
// thread): language changes that the language thread receives are posted to it,
// so the reload and every listener (the information controls) run there.
std::unique_ptr<QObject> gUiThread;

void dispatchToUiThread()
{
    if (!QCoreApplication::instance())
        return;   // no event loop to post into: requests wait in the manager's queue
    gUiThread = std::make_unique<QObject>();
    QPointer<QObject> target(gUiThread.get());
    Quorin::vCNls::setLanguageRequestDispatcher([target](Quorin::vCNls::Task task) {
        if (target)
            QMetaObject::invokeMethod(target.data(), std::move(task), Qt::QueuedConnection);
    });
}

void activate()
{
    dispatchToUiThread();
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
    Quorin::vCNls::setLanguageRequestDispatcher(nullptr);
    gUiThread.reset();   // posted changes still pending are dropped with it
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
