#pragma once
// The drawing view: hosts the drawing view control, which fills the view.

#include "app/program/HostedControl.h"

#include <QWidget>

namespace mox::app {

class CFormCV60 : public QWidget {
public:
    explicit CFormCV60(QWidget* parent);
    bool Create();
    CHostedControl& Control() { return control_; }
    // A press in the drawing: select what lies under the point.
    void BtnClick(short button, long x, long y);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CHostedControl control_;
};

} // namespace mox::app
