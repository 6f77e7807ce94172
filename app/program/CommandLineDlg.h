#pragma once
// The command-line dialog: the option list with the current values and the
// raw command line; as the error report of a failed start it shows the line
// under "Fehler:", opened from the menu the line is greyed and unlabelled.

#include "platform/ui/TemplateDialog.h"

#include <memory>

namespace mox::app {

class CMox5CommandLineInfo;

class CCommandLineDlg {
public:
    CCommandLineDlg(QWidget* parent, const CMox5CommandLineInfo& commandLine, bool showError);
    // Null when the template could not be built.
    ui::TemplateDialog* Dialog() const { return dialog_.get(); }

private:
    std::unique_ptr<ui::TemplateDialog> dialog_;
};

} // namespace mox::app
