#pragma once
// The edit-context dialog: hosts the context editor control and applies the
// context chosen there to the document when it closes.

#include "app/program/HostedControl.h"
#include "platform/ui/TemplateDialog.h"

#include <memory>

namespace mox::app {

class CFrameDocument;

class CEditContextDlg {
public:
    CEditContextDlg(QWidget* parent, CFrameDocument* document);
    ~CEditContextDlg();
    // Null when the template or the context editor could not be created.
    ui::TemplateDialog* Dialog() const { return control_.IsCreated() ? dialog_.get() : nullptr; }
    CHostedControl& Control() { return control_; }

private:
    CFrameDocument* document_;
    std::unique_ptr<ui::TemplateDialog> dialog_;
    CHostedControl control_;
};

} // namespace mox::app
