/*
 * Builds a modal dialog from a resource template, fills it from one setting and returns the number
 * of the button chosen. Create loads the template, sets texts and icon, and checks the current
 * choice; clicks then update m_choice through the command handler, and DoModal hands that value
 * out only after OK. The third button appears only for the CXL setting, whose second button also
 * gets a different text.
 */
#include "postproc/SettingChoiceDlg.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/ContextSetting.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPushButton>

namespace mox::postproc {
namespace {

// A string absent from the resources yields an empty text instead of a failure.
std::string text(int id) { return ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(""); }

// The index in this array is the choice number that DoModal returns, so the order matters.
constexpr int kButtons[3] = {IDC_CHOICE_NO, IDC_CHOICE_YES, IDC_CHOICE_ADD};

} // namespace

// The setting is kept by reference and must outlive the dialog object.
CSettingChoiceDlg::CSettingChoiceDlg(QWidget* parent, const CContextSetting& setting, bool allowCancel)
    : m_parent(parent), m_setting(setting), m_allowCancel(allowCancel)
{}

CSettingChoiceDlg::~CSettingChoiceDlg() = default;

bool CSettingChoiceDlg::Create()
{
    const auto bytes = ModuleResources::Instance().LoadData(res::ResType::Dialog, IDD_SETTING_CHOICE);
    if (!bytes)
        return false;
    ui::DialogBuildOptions options;
    options.parent = m_parent;
    m_dialog = ui::buildDialog(*bytes, options);
    if (!m_dialog)
        return false;
    // The three buttons are required, since later code uses them without a null check; the icon
    // and Cancel are optional and tested where used.
    for (int id : kButtons)
        if (!qobject_cast<QAbstractButton*>(m_dialog->control(id)))
            return false;
    m_dialog->setWindowTitle(QString::fromStdString(text(IDS_CHOICE_TITLE)));
    m_dialog->setControlText(IDC_CHOICE_CAPTION, m_setting.Caption());
    // The owner-drawn button shows the setting's icon as the list shows it
    // on the selected row; it is a picture only, never a focus or a command.
    if (auto* icon = qobject_cast<QAbstractButton*>(m_dialog->control(IDC_CHOICE_ICON))) {
        ui::Bitmap picture(CContextSetting::kIconWidth, CContextSetting::kIconHeight, false,
                           ui::sysColor(ui::COLOR_BTNFACE));
        {
            ui::DeviceContext dc(&picture);
            m_setting.DrawIcon(dc, {0, 0}, m_setting.IsAvailable());
        }
        icon->setIcon(QPixmap::fromImage(picture.image()));
        icon->setIconSize(picture.image().size());
        icon->setFocusPolicy(Qt::NoFocus);
        if (auto* push = qobject_cast<QPushButton*>(icon))
            push->setFlat(true);
    }
    const bool cxl = m_setting.GetIndex() == CContextSetting::CXL;
    m_dialog->setControlText(IDC_CHOICE_NO, text(IDS_CHOICE_NO));
    m_dialog->setControlText(IDC_CHOICE_YES, text(cxl ? IDS_CHOICE_OPEN : IDS_CHOICE_YES));
    m_dialog->setControlText(IDC_CHOICE_ADD, text(IDS_CHOICE_ADD));
    m_dialog->control(IDC_CHOICE_ADD)->setVisible(cxl);
    m_dialog->control(IDC_CHOICE_ADD)->setEnabled(cxl);
    if (QWidget* cancel = m_dialog->control(ui::IDCANCEL))
        cancel->setVisible(m_allowCancel);

    const long n = m_setting.GetNumber();
    // A number without a visible button falls back to 0: 2 stays 2 for CXL but becomes 0 for
    // another setting.
    m_choice = (n == 1 || (n == 2 && cxl)) ? int(n) : 0;
    m_dialog->setChecked(kButtons[m_choice], true);
    // The handler captures this, so the object must stay at its address while the dialog exists.
    // Returning false leaves the command to the dialog's own handling.
    m_dialog->onCommand = [this](int id, int code) {
        if (code != ui::BN_CLICKED)
            return false;
        for (int i = 0; i < 3; ++i)
            if (id == kButtons[i]) {
                m_choice = i;
                return true;
            }
        // Escape without a Cancel button closes nothing.
        return id == ui::IDCANCEL && !m_allowCancel;
    };
    return true;
}

std::optional<int> CSettingChoiceDlg::DoModal()
{
    if (!m_dialog && !Create())
        return std::nullopt;
    // After a cancel, Choice() still gives the button last clicked; only the return value tells
    // that nothing was confirmed.
    if (m_dialog->exec() != ui::IDOK)
        return std::nullopt;
    return m_choice;
}

} // namespace mox::postproc
