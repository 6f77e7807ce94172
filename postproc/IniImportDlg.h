#pragma once
// CIniImportDlg: the import dialog of an old INI profile (dialog 216). The
// profile file offers it a file that is no profile archive; when the file is
// an old INI profile the dialog shows its two switches and its version, asks
// for the context that receives its folders and, on OK, writes that context
// and generates the rules into the profile. Cancel writes nothing and counts
// as a failed load.

#include "postproc/IniImport.h"
#include "postproc/ProfileMessages.h"

#include <memory>
#include <optional>
#include <string>

class QWidget;
class QComboBox;

namespace mox::ui {
class TemplateDialog;
}

namespace mox::postproc {

class CIniImportDlg : public IIniImport {
public:
    explicit CIniImportDlg(QWidget* parent = nullptr);
    ~CIniImportDlg() override;

    // False when the file is no old INI profile (no dialog is shown then).
    bool Setup(const std::string& iniPath);
    // Builds the dialog on the profile that OK generates into; false when the
    // resources lack its template.
    bool Create(ProfileTree& tree);
    // IDOK after a completed import, IDCANCEL otherwise.
    int DoModal();

    // The file dialog's offer: none when the file is no old INI profile or no
    // one can answer; 1 after OK, 0 after Cancel (a failed load).
    std::optional<int> Offer(const std::string& path, ProfileTree& tree) override;

    ui::TemplateDialog* Dialog() const { return m_dialog.get(); }
    CIniImport& Import() { return m_import; }

private:
    bool onOk();
    QComboBox* combo() const;

    QWidget* m_parent;
    CIniImport m_import;
    ProfileTree* m_tree = nullptr;
    std::unique_ptr<ui::TemplateDialog> m_dialog;
};

} // namespace mox::postproc
