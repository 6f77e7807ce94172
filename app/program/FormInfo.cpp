#include "app/program/FormInfo.h"

#include "app/program/Mox5Ids.h"
#include "app/program/ServerIds.h"
#include "caddoc/ICadInfo60.h"
#include "platform/automation/DispatchDriver.h"

namespace mox::app {

CFormInfo::CFormInfo(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FormInfo")); }

CFormInfo::~CFormInfo() { com::invoke(control_.Dispatch(), caddoc::ICadInfo60::Reset); }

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
