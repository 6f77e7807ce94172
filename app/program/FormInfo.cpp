/*
 * Hosts the drawing information control, keeps it as large as the widget and resets it when the
 * widget is destroyed.
 */
#include "app/program/FormInfo.h"

#include "app/program/Mox5Ids.h"
#include "app/program/ServerIds.h"
#include "caddoc/CadInfo60Proxy.h"
#include "caddoc/ICadInfo60.h"

namespace mox::app {

CFormInfo::CFormInfo(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FormInfo")); }

// Runs while control_ still exists, since members are destroyed after this body.
CFormInfo::~CFormInfo() { caddoc::CadInfo60Proxy(control_.Dispatch()).Reset(); }

bool CFormInfo::Create()
{
    const bool ok = control_.Create(kCadInfoControl, this, IDC_CADINFO, "CadInfo60", "Figura60.ocx");
    control_.Widget()->setGeometry(0, 0, width(), height());
    return ok;
}

void CFormInfo::resizeEvent(QResizeEvent*)
{
    if (QWidget* w = control_.Widget())
        w->setGeometry(0, 0, width(), height());
}

} // namespace mox::app
