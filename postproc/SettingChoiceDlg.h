#pragma once
// CSettingChoiceDlg: the choice dialog of a yes/no setting and of the start
// of the CAM program ("Nein", "Ja"/"öffnen", "hinzufügen"), built from
// dialog 214 of the module's current resources.

#include <memory>
#include <optional>

class QWidget;

namespace mox::ui {
class TemplateDialog;
}

namespace mox::postproc {

class CContextSetting;

class CSettingChoiceDlg {
public:
    CSettingChoiceDlg(QWidget* parent, const CContextSetting& setting, bool allowCancel);
    ~CSettingChoiceDlg();

    // Builds the dialog and checks the setting's current choice; false when
    // the resources lack the template.
    bool Create();
    // Shown modally: the confirmed choice (0, 1, 2), none when cancelled or
    // when the dialog cannot be built.
    std::optional<int> DoModal();

    ui::TemplateDialog* Dialog() const { return m_dialog.get(); }
    int Choice() const { return m_choice; }

private:
    QWidget* m_parent;
    const CContextSetting& m_setting;
    bool m_allowCancel;
    int m_choice = 0;
    std::unique_ptr<ui::TemplateDialog> m_dialog;
};

} // namespace mox::postproc
