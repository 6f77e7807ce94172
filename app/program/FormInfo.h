#pragma once
// The information view: hosts the drawing information control (layers,
// blocks and entities of the loaded drawings), which fills the view.

#include "app/program/HostedControl.h"

#include <QWidget>

namespace mox::app {

class CFormInfo : public QWidget {
public:
    explicit CFormInfo(QWidget* parent);
    ~CFormInfo() override;
    bool Create();
    CHostedControl& Control() { return control_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CHostedControl control_;
};

} // namespace mox::app
