#pragma once
// CMachineOptionsDlg: the machine options dialog (dialog 228) on the MPR header
// option string of profile option 2. It is built from the dialog's template
// and combo entries in the module's current resources, reads the text into its
// controls and, on OK, replaces the text by the one its enabled controls give
// (MachineOptions keeps the format). Cancel leaves the text as it was.

#include "postproc/MachineOptions.h"

#include <memory>
#include <string>

class QWidget;
class QComboBox;

namespace mox::ui {
class TemplateDialog;
}

namespace mox::postproc {

class CMachineOptionsDlg {
public:
    // `optionText` must outlive the dialog.
    CMachineOptionsDlg(QWidget* parent, std::string& optionText);
    ~CMachineOptionsDlg();

    // Builds the dialog and initialises its controls; false (with the reason)
    // when the resources lack the template or its combo entries.
    bool Create(std::string* error = nullptr);
    // Shown modally; IDOK or IDCANCEL, -1 when the dialog cannot be built.
    int DoModal();

    // The built dialog (null before Create).
    ui::TemplateDialog* Dialog() const { return m_dialog.get(); }

private:
    void onInitDialog();
    void onMachineTypeChosen(int index);
    void onOk();
    void fillFamilyCombos();
    void enableControls();
    QComboBox* combo(int id) const;

    QWidget* m_parent;
    std::string& m_text;
    MachineOptions m_options;
    std::unique_ptr<ui::TemplateDialog> m_dialog;
};

} // namespace mox::postproc
