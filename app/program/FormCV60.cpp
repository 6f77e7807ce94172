/*
 * Hosts the drawing control over the whole widget and answers a click in it by asking the same
 * control to select at that point.
 */
#include "app/program/FormCV60.h"

#include "app/program/Mox5Ids.h"
#include "app/program/ServerIds.h"
#include "caddoc/CadView60Proxy.h"
#include "caddoc/DCadView60.h"

namespace mox::app {

CFormCV60::CFormCV60(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FormCV60")); }

// Disconnected before the members go, so that no event reaches a view being destroyed.
CFormCV60::~CFormCV60() { viewEvents_.disconnect(); }

bool CFormCV60::Create()
{
    const bool ok = control_.Create(kCadViewControl, this, IDC_CADVIEW, "CadView60", "Figura60.ocx");
    if (ok)
        viewEvents_.connect(control_.Unknown(), *this);
    control_.Widget()->setGeometry(0, 0, width(), height());
    return ok;
}

com::HRESULT CFormCV60::BtnClick(short, long x, long y)
{
    caddoc::CadView60Proxy(control_.Dispatch()).SelectPoint(static_cast<short>(x), static_cast<short>(y));
    return com::S_OK;
}

void CFormCV60::resizeEvent(QResizeEvent*)
{
    // A resize can arrive before Create has made the control.
    if (QWidget* w = control_.Widget())
        w->setGeometry(0, 0, width(), height());
}

} // namespace mox::app
