/*
 * Runs a modal dialog that edits one option string in place. Create builds the controls from the
 * module's resources and loads them from a MachineOptions object parsed out of the string; DoModal
 * calls it if no dialog has been built yet. Choosing a machine type changes that object at once,
 * while the other controls are read back when OK is pressed. The caller's string is written just
 * before the dialog closes, so a cancel or a refused entry leaves it untouched.
 */
#include "postproc/MachineOptionsDlg.h"

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include <QComboBox>

#include <array>
#include <utility>

namespace mox::postproc {
namespace {

using M = MachineOptions;

struct CheckBox {
    M::Key key;
    int id;
};
// One table drives loading, enabling and reading back, so a check box added here takes part in all
// three.
constexpr CheckBox kCheckBoxes[] = {
    {M::INCH, IDC_MO_INCH}, {M::UP, IDC_MO_UP},   {M::HP, IDC_MO_HP}, {M::GX, IDC_MO_GX},
    {M::GY, IDC_MO_GY},     {M::GXY, IDC_MO_GXY}, {M::O2, IDC_MO_O2}, {M::O3, IDC_MO_O3},
    {M::O4, IDC_MO_O4},     {M::O5, IDC_MO_O5},   {M::NA, IDC_MO_NA}, {M::NE, IDC_MO_NE},
};

// Controls with their keys, for enabling: the combos, the edit and the check boxes.
constexpr std::pair<M::Key, int> kOtherControls[] = {
    {M::MAT, IDC_MO_MAT}, {M::DW, IDC_MO_DW}, {M::OP, IDC_MO_OP}, {M::FM, IDC_MO_FM}, {M::FW, IDC_MO_FW}};

QString text(int id)
{
    // A missing entry keeps its place, so indices still match the stored numbers.
    return QString::fromStdString(ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(""));
}

template <std::size_t N>
void fill(QComboBox* combo, const std::array<int, N>& ids, int selection)
{
    // The family combos are filled again after a change of machine type; without the clear the new
    // entries would follow the old ones.
    combo->clear();
    for (int id : ids)
        combo->addItem(text(id));
    combo->setCurrentIndex(selection);
}

} // namespace

CMachineOptionsDlg::CMachineOptionsDlg(QWidget* parent, std::string& optionText) : m_parent(parent), m_text(optionText)
{}

CMachineOptionsDlg::~CMachineOptionsDlg() = default;

bool CMachineOptionsDlg::Create(std::string* error)
{
    // Lets each check report its reason and leave Create in one statement; `error` may be null,
    // and then the reason is dropped.
    auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    const ModuleResources& resources = ModuleResources::Instance();
    const auto bytes = resources.LoadData(res::ResType::Dialog, IDD_MACHINE_OPTIONS);
    if (!bytes)
        return fail("Dialog " + std::to_string(IDD_MACHINE_OPTIONS) + " fehlt in den Ressourcen");
    // The machine types and angles come from the dialog-init data.
    const auto init = resources.LoadData(res::ResType::DlgInit, IDD_MACHINE_OPTIONS);
    if (!init)
        return fail("Die Einträge der Auswahllisten von Dialog " + std::to_string(IDD_MACHINE_OPTIONS) + " fehlen");
    ui::DialogBuildOptions options;
    options.parent = m_parent;
    std::string why;
    auto dialog = ui::buildDialog(*bytes, options, &why, *init);
    if (!dialog)
        return fail("Dialog " + std::to_string(IDD_MACHINE_OPTIONS) + ": " + why);
    // combo() results are used without a null test later on, so a template lacking one of these
    // lists has to be refused here.
    for (int id : {IDC_MO_MAT, IDC_MO_DW, IDC_MO_OP, IDC_MO_FM})
        if (!qobject_cast<QComboBox*>(dialog->control(id)))
            return fail("Dialog " + std::to_string(IDD_MACHINE_OPTIONS) + " hat keine Auswahlliste "
                        + std::to_string(id));
    // Stored after the last check, so a failed first Create leaves m_dialog null and a later
    // DoModal tries again.
    m_dialog = std::move(dialog);

    // A confirmed choice of the machine type; the other controls change nothing until OK.
    QObject::connect(combo(IDC_MO_MAT), &QComboBox::activated, m_dialog.get(),
                     [this](int index) { onMachineTypeChosen(index); });
    // OK counts as handled even when onOk refuses the entry, because onOk itself decides whether
    // the dialog closes.
    m_dialog->onCommand = [this](int id, int code) {
        if (id != ui::IDOK || code != ui::BN_CLICKED)
            return false;
        onOk();
        return true;
    };
    onInitDialog();
    return true;
}

int CMachineOptionsDlg::DoModal()
{
    if (!m_dialog && !Create())
        return -1;
    return m_dialog->exec();
}

QComboBox* CMachineOptionsDlg::combo(int id) const { return qobject_cast<QComboBox*>(m_dialog->control(id)); }

void CMachineOptionsDlg::onInitDialog()
{
    m_dialog->setWindowTitle(text(IDS_OPTION_MPRHEADER));
    m_options = M::Parse(m_text);
    // Setting the index from code does not emit QComboBox::activated, so onMachineTypeChosen does
    // not run here and the family lists are filled explicitly below.
    combo(IDC_MO_MAT)->setCurrentIndex(m_options.MachineType());
    combo(IDC_MO_DW)->setCurrentIndex(m_options.Selection(M::DW));
    for (const CheckBox& c : kCheckBoxes)
        m_dialog->setChecked(c.id, m_options.Checked(c.key));
    m_dialog->setControlText(IDC_MO_FW, m_options.FwText());
    fillFamilyCombos();
    enableControls();
}

void CMachineOptionsDlg::fillFamilyCombos()
{
    // Both combos show a different list per family, so the lists are rebuilt and the selection is
    // taken from m_options, not from what the combos showed before.
    if (m_options.IsQuorinFamily()) {
        fill(combo(IDC_MO_FM), M::kFmQuorin, m_options.Selection(M::FM));
        fill(combo(IDC_MO_OP), M::kOpQuorin, m_options.Selection(M::OP));
    } else {
        fill(combo(IDC_MO_FM), M::kFmDorvan, m_options.Selection(M::FM));
        fill(combo(IDC_MO_OP), M::kOpDorvan, m_options.Selection(M::OP));
    }
}

void CMachineOptionsDlg::enableControls()
{
    for (const CheckBox& c : kCheckBoxes)
        m_dialog->control(c.id)->setEnabled(m_options.IsEnabled(c.key));
    for (const auto& [key, id] : kOtherControls)
        m_dialog->control(id)->setEnabled(m_options.IsEnabled(key));
}

void CMachineOptionsDlg::onMachineTypeChosen(int index)
{
    // The type has to be stored first, since the lists and the enabled states below are both
    // derived from m_options.
    m_options.ChooseMachineType(index);
    fillFamilyCombos();
    enableControls();
}

// The machine type is not read here because onMachineTypeChosen has already stored it.
void CMachineOptionsDlg::onOk()
{
    // The machine reads FW as a number: text that is no number keeps the
    // dialog open on the field.
    if (m_options.IsEnabled(M::FW)) {
        std::string refusal;
        if (!m_options.SetFwNumber(m_dialog->controlText(IDC_MO_FW), refusal)) {
            ui::dialogs().messageBox(m_dialog.get(), refusal, text(IDS_OPTION_MPRHEADER).toStdString(),
                                     ui::MB_OK | ui::MB_ICONWARNING);
            m_dialog->control(IDC_MO_FW)->setFocus();
            return;
        }
    }
    for (const CheckBox& c : kCheckBoxes)
        m_options.SetChecked(c.key, m_dialog->isChecked(c.id));
    m_options.SetSelection(M::DW, combo(IDC_MO_DW)->currentIndex());
    m_options.SetSelection(M::OP, combo(IDC_MO_OP)->currentIndex());
    m_options.SetSelection(M::FM, combo(IDC_MO_FM)->currentIndex());
    m_text = m_options.Build();
    m_dialog->endDialog(ui::IDOK);
}

} // namespace mox::postproc
