#include "base/ui/NlsRequestDispatch.h"

#include "base/Nls.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <memory>

namespace Quorin {
namespace {

// Lives on the activating thread; posted tasks run in its event loop and are
// dropped with it.
std::unique_ptr<QObject> gActivatingThread;

} // namespace

void dispatchLanguageRequestsToThisThread()
{
    if (!QCoreApplication::instance())
        return;
    gActivatingThread = std::make_unique<QObject>();
    QPointer<QObject> target(gActivatingThread.get());
    vCNls::setLanguageRequestDispatcher([target](vCNls::Task task) {
        if (target)
            QMetaObject::invokeMethod(target.data(), std::move(task), Qt::QueuedConnection);
    });
}

void stopDispatchingLanguageRequests()
{
    vCNls::setLanguageRequestDispatcher(nullptr);
    gActivatingThread.reset();
}

} // namespace Quorin
