#pragma once
// CEdContextCtl: the context editor control (class EdContext, IEdContext),
// hosted by class identifier. Its widget is dialog 159: a hint line, the
// combo box of context names (entry 0 "Default Verhalten"), the check box
// that makes the shown context the default one, and the owner-drawn list of
// the seven settings. Picking another context saves the shown one when it
// was modified; a typed new name creates a copy of the shown context after a
// question; CTRL+DEL deletes the typed context after a question; a double
// click edits a setting; a click on an item's box or the space bar switches
// its ask-on-reload mark. Keys and clicks are seen through event filters on
// the combo box and the list.

#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/TemplateDialog.h"
#include "postproc/ContextSettings.h"
#include "postproc/IEdContext.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include <QComboBox>

namespace mox::postproc {

class CEdContextCtl : public com::Object<CEdContextCtl, com::Dispatch<CEdContextCtl, IEdContext>, com::IWidgetControl> {
public:
    CEdContextCtl();
    ~CEdContextCtl() override;

    com::HRESULT Setup(std::optional<std::string> bstrCurrent);
    com::HRESULT GetName(std::string* lpbstrCurrent);
    com::HRESULT GetStatusDialogActivation(long* lpbOn);
    com::HRESULT GetEditMode(long* pVal);
    com::HRESULT PutEditMode(long newVal);

    QWidget* CreateWidget(QWidget* parent) override;

    // State for hosts and tests.
    ui::TemplateDialog* Dialog() const { return m_dialog.data(); }
    const CContextSettings& Settings() const { return m_settings; }
    bool IsModified() const { return m_modified; }
    int AppliedIndex() const { return m_applied; }

private:
    class Filter;
    QComboBox* combo() const;
    ui::OwnerDrawListBox* list() const;
    std::string appliedName() const;

    void initialise();
    void fillCombo();
    void applySelection();
    void revertCombo();
    // A user's choice of entry `index`: saves the shown context first.
    void selectionChanged(int index);
    // False when the modified settings could not be saved (reported).
    bool saveApplied(bool ask);
    void takeTypedName();
    void cancelTyping();
    void deleteContext();
    void defaultClicked();
    void editSelected();
    bool toggleAskMark();
    void layout();
    int question(int textId, const std::string& caption);
    void report(int textId, const std::string& name);

    CContextSettings m_settings;
    int m_applied = -1;
    bool m_typing = false;
    bool m_modified = false;
    bool m_editMode = true;
    std::string m_appliedName;
    QPointer<ui::TemplateDialog> m_dialog;
    // Its controls, each cleared when Qt deletes it (children go one by one).
    QPointer<QComboBox> m_combo;
    QPointer<ui::OwnerDrawListBox> m_list;
    std::unique_ptr<Filter> m_filter;
};

} // namespace mox::postproc
