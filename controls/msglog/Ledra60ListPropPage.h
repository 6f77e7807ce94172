#pragma once
// The message-list control's property page: a placeholder without
// properties, its dialog 200 built from the module's language library.

#include "controls/msglog/DLedra60List.h"
#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"

#include <QPointer>

namespace mox::msglog {

class CLedra60ListPropPage : public com::Object<CLedra60ListPropPage, com::IWidgetControl> {
public:
    ~CLedra60ListPropPage() override;
    // The page's widget; null when the module has no dialog 200.
    QWidget* CreateWidget(QWidget* parent) override;

private:
    QPointer<QWidget> m_page;
};

} // namespace mox::msglog
