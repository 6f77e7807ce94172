#pragma once
// Hosted controls: a control object hands its host a QWidget that the host
// places into its own layout. Only control modules and hosts link Qt; this
// layer only names the type.
//
//   com::ComPtr<com::IWidgetControl> ctl;
//   com::createInstance("Arbor60.Arbor60Ctrl.1", ctl);
//   layout->addWidget(ctl->CreateWidget(hostWidget));
//   com::ComPtr<com::IDispatch> disp = ctl.query<com::IDispatch>();   // its _D interface
//
// The widget belongs to the control object: the control deletes it when the
// object goes (unless Qt deleted it with its parent before, which the control
// must notice, e.g. through a QPointer). The host keeps the object alive as
// long as the widget is shown.

#include "platform/automation/Unknown.h"

class QWidget;

namespace mox::com {

struct IWidgetControl : IUnknown {
    static constexpr Guid iid{"{C1996E84-BD6B-4DE1-A469-A388ED777090}"};
    using Parent = IUnknown;

    // The control's widget, created on the first call as a child of `parent`
    // (later calls give the same widget, re-parented to `parent`). Null on failure.
    virtual QWidget* CreateWidget(QWidget* parent) = 0;

protected:
    ~IWidgetControl() = default;
};

} // namespace mox::com
