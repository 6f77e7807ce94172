#pragma once
// A control of a server module placed in one of the program's windows: created
// by its class, asked for its widget, called through its dispatch interface.
// A control that cannot be created leaves an empty pane with a message that
// names the interface and the module, so the window still opens.

#include "platform/automation/Dispatch.h"
#include "platform/automation/Unknown.h"
#include "platform/automation/WidgetControl.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace mox::app {

class CHostedControl {
public:
    CHostedControl() = default;
    ~CHostedControl() { Release(); }
    CHostedControl(const CHostedControl&) = delete;
    CHostedControl& operator=(const CHostedControl&) = delete;

    // Creates the control (class identifier or registered name) as a child of
    // parent. On failure a placeholder label shows 61209 with the interface and
    // module names; false is returned and Error() tells why.
    bool Create(const std::string& control, QWidget* parent, int id, const char* interfaceName, const char* moduleName);
    void Release();

    bool IsCreated() const { return dispatch_.get() != nullptr; }
    // The control's widget, or the placeholder.
    QWidget* Widget() const { return widget_; }
    com::IDispatch* Dispatch() const { return dispatch_.get(); }
    com::IUnknown* Unknown() const { return object_.get(); }
    const std::string& Error() const { return error_; }

private:
    com::ComPtr<com::IWidgetControl> object_;
    com::ComPtr<com::IDispatch> dispatch_;
    QPointer<QWidget> widget_;
    std::string error_;
};

} // namespace mox::app
