/*
 * Asks the user how to import an old INI profile and carries the import out on OK. Offer runs the
 * steps in the order they need: Setup reads the file, Create builds the dialog from its template
 * and fills the controls, DoModal runs it. The OK click reaches onOk, which writes the context and
 * then refills the tree; until then the profile is left alone.
 */
#include "postproc/IniImportDlg.h"

#include "base/SafeFormat.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/ContextCombo.h"
#include "postproc/ContextQuestions.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/ProfileTree.h"

#include <QComboBox>

namespace mox::postproc {

CIniImportDlg::CIniImportDlg(QWidget* parent) : m_parent(parent) {}

CIniImportDlg::~CIniImportDlg() = default;

bool CIniImportDlg::Setup(const std::string& iniPath) { return m_import.Setup(iniPath); }

// m_dialog must be set. The result is null when the control is of another class.
QComboBox* CIniImportDlg::combo() const { return qobject_cast<QComboBox*>(m_dialog->control(IDC_EDCTX_COMBO)); }

bool CIniImportDlg::Create(ProfileTree& tree)
{
    // Kept as a plain pointer: the tree has to outlive the dialog, since onOk fills it.
    m_tree = &tree;
    const auto bytes = ModuleResources::Instance().LoadData(res::ResType::Dialog, IDD_INI_IMPORT);
    if (!bytes)
        return false;
    ui::DialogBuildOptions options;
    options.parent = m_parent;
    m_dialog = ui::buildDialog(*bytes, options);
    if (!m_dialog || !combo())
        return false;
    m_dialog->setChecked(IDC_INI_EEDS, m_import.EedFlag());
    m_dialog->setChecked(IDC_INI_Z3D, m_import.Z3dFlag());
    m_dialog->setControlText(IDC_INI_CXVERSION, m_import.CxVersion());
    FillContextCombo(combo());
    combo()->setFocus();
    m_dialog->onCommand = [this](int id, int code) {
        if (id != ui::IDOK || code != ui::BN_CLICKED)
            return false;
        if (onOk())
            m_dialog->endDialog(ui::IDOK);
        return true;
    };
    return true;
}

bool CIniImportDlg::onOk()
{
    // The switches go back first, because GenerateProfile picks the rule table and the depths by
    // them.
    m_import.SetEedFlag(m_dialog->isChecked(IDC_INI_EEDS));
    m_import.SetZ3dFlag(m_dialog->isChecked(IDC_INI_Z3D));
    const std::string name = combo()->currentText().toStdString();
    int errorId = 0;
    // The context is written before the tree is cleared, so a refused name leaves the profile as
    // it was.
    if (!m_import.WriteContext(name, m_dialog->isChecked(IDC_EDCTX_DEFAULT), &errorId)) {
        // The dialog stays open: the user corrects the name or cancels.
        const std::string text =
            ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(errorId)).value_or("");
        const CSafeFormat::Arg arg(std::string_view{name});
        ui::dialogs().messageBox(m_dialog.get(), CSafeFormat::format(text, std::span(&arg, 1)).value_or(text),
                                 m_dialog->windowTitle().toStdString(), ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    // What a failed archive read left in the tree is no part of the import.
    m_tree->ClearProfile();
    m_import.GenerateProfile(*m_tree);
    return true;
}

int CIniImportDlg::DoModal()
{
    if (!m_dialog)
        return ui::IDCANCEL;
    return m_dialog->exec() == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
}

std::optional<int> CIniImportDlg::Offer(const std::string& path, ProfileTree& tree)
{
    // The tests run in this order so that Create is not reached for a foreign file or when no one
    // can answer.
    if (!Setup(path) || !IContextQuestions::Current().CanAsk() || !Create(tree))
        return std::nullopt;
    // Cancel is a failed load: the editor must not go on with an emptied profile.
    return DoModal() == ui::IDOK ? 1 : 0;
}

} // namespace mox::postproc
