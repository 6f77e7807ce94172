#include "postproc/NlsSupportObj.h"

#include "base/Nls.h"
#include "base/NlsException.h"
#include "postproc/ModuleResources.h"
#include "postproc/NlsClient.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <filesystem>
#include <memory>

namespace mox::postproc {
namespace {

// Whether this module holds a language manager of its own (between Activate 1 and 0).
std::atomic<bool> gActive{false};

// Lives on the thread that activated the language support (the user-interface
// thread): "CHANGE_LANGUAGE" arrives on the language thread, and the reload
// and the listeners run here, through this thread's event loop.
std::unique_ptr<QObject> gActivatingThread;

void dispatchToActivatingThread()
{
    if (!QCoreApplication::instance())
        return;   // no event loop: requests wait in the manager's queue
    gActivatingThread = std::make_unique<QObject>();
    QPointer<QObject> target(gActivatingThread.get());
    Quorin::vCNls::setLanguageRequestDispatcher([target](Quorin::vCNls::Task task) {
        if (target)
            QMetaObject::invokeMethod(target.data(), std::move(task), Qt::QueuedConnection);
    });
}

} // namespace

com::HRESULT CNlsSupportObj::Activate(long bYes)
{
    try {
        if (bYes) {
            Quorin::vCNls* nls = Quorin::vCNls::Instance(true);
            if (!gActive.exchange(true))
                dispatchToActivatingThread();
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
                Quorin::vCNls::setLanguageRequestDispatcher(nullptr);
                gActivatingThread.reset();   // changes still posted are dropped with it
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
