#pragma once
// The drawing view: hosts the drawing view control, which fills the view.

#include "app/program/HostedControl.h"
#include "caddoc/DCadView60.h"
#include "platform/automation/EventSink.h"

#include <QWidget>

namespace mox::app {

class CFormCV60 : public QWidget {
public:
    explicit CFormCV60(QWidget* parent);
    ~CFormCV60() override;
    bool Create();
    CHostedControl& Control() { return control_; }
    // The view's BtnClick event, a press in the drawing: select what lies under the point.
    com::HRESULT BtnClick(short button, long x, long y);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CHostedControl control_;
    com::EventConnection<CFormCV60, caddoc::DCadView60Events> viewEvents_;
};

} // namespace mox::app
