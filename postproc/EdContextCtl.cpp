/*
 * Runs a composite control in which a combo box picks a context and a list shows and edits its
 * settings. m_settings is the working copy of the entry m_applied, and m_modified tells whether it
 * differs from the registry. A change of entry goes through saveApplied first and applySelection
 * second, since the latter overwrites the working copy. m_typing marks text in the combo box that
 * has been neither accepted nor dropped. Widgets exist from CreateWidget on; before that the
 * automation methods answer without them.
 */
#include "postproc/EdContextCtl.h"

#include "base/SafeFormat.h"
#include "platform/automation/OutParam.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/ContextCombo.h"
#include "postproc/EdContextProxy.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

namespace mox::postproc {

// Clients call through EdContextProxy: its members travel as this class's do.
static_assert(com::proxyMatches<IEdContext, CEdContextCtl, EdContextProxy>);

namespace {

std::string text(int id) { return ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(""); }

} // namespace

// The event filter on the control's own widgets, in place of global hooks.
class CEdContextCtl::Filter : public QObject {
public:
    std::function<bool(QObject*, QEvent*)> handler;

protected:
    // Without a handler the filter lets every event through, which the destructor relies on.
    bool eventFilter(QObject* watched, QEvent* event) override { return handler && handler(watched, event); }
};

CEdContextCtl::CEdContextCtl() = default;

// The order matters: the question needs the dialog as its parent, and the handler must be gone
// before the widgets are deleted, because deletion can still send events that would reach this
// half-destroyed object.
CEdContextCtl::~CEdContextCtl()
{
    // Closing the control asks before the changes of the shown context go.
    saveApplied(true);
    if (m_filter)
        m_filter->handler = nullptr;
    delete m_dialog.data();
}

QComboBox* CEdContextCtl::combo() const { return m_combo.data(); }

ui::OwnerDrawListBox* CEdContextCtl::list() const { return m_list.data(); }

// Entry 0 and "no entry" (-1) both give an empty name.
std::string CEdContextCtl::appliedName() const { return m_applied >= 1 ? m_appliedName : std::string(); }

// Builds the widget once; a later call moves the existing one to the new parent with its state
// intact. Qt hides a widget whose parent changes, so the host has to show it again. Null means
// that the template is missing, cannot be built or lacks a needed control.
QWidget* CEdContextCtl::CreateWidget(QWidget* parent)
{
    if (m_dialog) {
        m_dialog->setParent(parent);
        return m_dialog.data();
    }
    const auto bytes = ModuleResources::Instance().LoadData(res::ResType::Dialog, IDD_EDCONTEXT);
    if (!bytes)
        return nullptr;
    ui::DialogBuildOptions options;
    options.parent = parent;
    // The list keeps the sunken border its template gives it.
    options.classes["listbox"] = [](const ui::DialogItem& item, QWidget* p) -> QWidget* {
        return ui::makeTemplateListBox(item, p);
    };
    auto dialog = ui::buildDialog(*bytes, options);
    if (!dialog)
        return nullptr;
    // A composite control lives inside its host, not as a window of its own,
    // and takes the size its host gives it, not its template's.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_dialog = dialog.release();
    m_combo = qobject_cast<QComboBox*>(m_dialog->control(IDC_EDCTX_COMBO));
    m_list = qobject_cast<ui::OwnerDrawListBox*>(m_dialog->control(IDC_EDCTX_LIST));
    // The other methods use these controls unchecked, so a template without one is refused here.
    // lineEdit() is null when the combo box is not editable.
    if (!m_combo || !m_combo->lineEdit() || !m_list || !qobject_cast<QLabel*>(m_dialog->control(IDC_EDCTX_HINT))) {
        delete m_dialog.data();
        return nullptr;
    }
    initialise();
    return m_dialog.data();
}

// Connects everything first and fills the combo box last, so that applySelection finds the list
// ready to be redrawn.
void CEdContextCtl::initialise()
{
    m_dialog->setControlText(IDC_EDCTX_DEFAULT, text(IDS_EDCTX_USE_DEFAULT));
    QComboBox* box = combo();
    // Otherwise Qt would add typed text as an entry on Enter, before takeTypedName has checked the
    // name and made the context.
    box->setInsertPolicy(QComboBox::NoInsert);
    ui::OwnerDrawListBox* items = list();
    // Twice the default item height, at least 25 pixels: the default item is
    // one line of the font with a pixel above and below, so that the caption
    // and the value line each get a full line between the item's 2-pixel
    // margins and do not run into each other.
    items->measureItem = [](std::uint32_t) { return std::max(25, 2 * (ui::Font::defaultGui().metrics().height + 2)); };
    items->drawItem = [this](ui::DeviceContext& dc, const ui::ListDrawItem& item) {
        if (item.data < CContextSetting::kCount)
            m_settings[int(item.data)].DrawItem(dc, item);
        if (item.focused)
            dc.drawFocusRect(item.rect);
    };
    items->onDoubleClick = [this](int) { editSelected(); };
    items->clear();
    // The item data equals the row, which is why editSelected and toggleAskMark can use the row as
    // the setting's index.
    for (int i = 0; i < CContextSetting::kCount; ++i)
        items->addItem(static_cast<std::uint32_t>(i));
    // A mode set before the widget existed was merely remembered; this call brings it to the
    // controls.
    PutEditMode(m_editMode ? 1 : 0);

    // activated comes from the user's choice alone, so setCurrentIndex in this class does not lead
    // back into selectionChanged.
    QObject::connect(box, &QComboBox::activated, m_dialog.data(), [this](int index) { selectionChanged(index); });
    // textEdited is likewise silent for text set by the program, so revertCombo does not count as
    // typing.
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, m_dialog.data(), [this] { m_typing = true; });
    m_dialog->onCommand = [this](int id, int code) {
        if (id == IDC_EDCTX_DEFAULT && code == ui::BN_CLICKED) {
            defaultClicked();
            return true;
        }
        // Enter and Escape belong to the combo box and the list, never end the control.
        return id == ui::IDOK || id == ui::IDCANCEL;
    };

    m_filter = std::make_unique<Filter>();
    // Returning true swallows the event; false passes it on to the widget.
    m_filter->handler = [this](QObject* watched, QEvent* event) {
        QComboBox* box = combo();
        ui::OwnerDrawListBox* items = list();
        // While Qt deletes the controls one by one, nothing is handled.
        if (!box || !items)
            return false;
        if (watched == m_dialog.data() && event->type() == QEvent::Resize) {
            layout();
            return false;
        }
        // The combo box has the focus and gets the keys: its line edit has
        // the combo box as focus proxy and sees the keys only through it.
        if (watched == box) {
            // Opening the drop-down list takes the focus for a moment only.
            if (event->type() == QEvent::FocusOut
                && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                // Leaving the box accepts the typed name just as Enter does.
                takeTypedName();
                return false;
            }
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            // With nothing typed, Enter and Escape keep their usual effect on the combo box.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_typing) {
                takeTypedName();
                return true;
            }
            if (key->key() == Qt::Key_Escape && m_typing) {
                cancelTyping();
                return true;
            }
            // The key is swallowed outside edit mode too, because the line edit would otherwise
            // delete part of the text.
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
                if (m_editMode)
                    deleteContext();
                return true;
            }
            return false;
        }
        if (watched == items) {
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const ui::Point p{mouse->position().toPoint().x(), mouse->position().toPoint().y()};
                const int index = items->currentIndex();
                // The release counts only for the left button, over the current item and inside
                // its ask box; a drag that ends on another row changes nothing.
                if (mouse->button() != Qt::LeftButton || index < 0 || items->indexAt(p) != index
                    || !CContextSetting::HitTestAskBox(items->itemRect(index), p))
                    return false;
                return toggleAskMark();
            }
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() != Qt::Key_Space)
                    return false;
                // A held key sends repeated presses and releases. Acting on the final release
                // gives one toggle however long the key is down, and swallowing the presses keeps
                // the list from reacting to the space bar itself.
                if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                    toggleAskMark();
                return true;
            }
        }
        return false;
    };
    // One filter serves three widgets; the handler tells them apart by the watched object.
    m_dialog->installEventFilter(m_filter.get());
    box->installEventFilter(m_filter.get());
    items->installEventFilter(m_filter.get());

    fillCombo();
    applySelection();
}

// Controls keep their top edge and stretch to the right; only the list also grows downwards. In a
// dialog of 300 by 200 a list at (10, 60) gets 290 by 140. The lower bound of 0 prevents negative
// sizes in a very small host.
void CEdContextCtl::layout()
{
    QWidget* hint = m_dialog->control(IDC_EDCTX_HINT);
    QComboBox* box = combo();
    ui::OwnerDrawListBox* items = list();
    const int w = m_dialog->width(), h = m_dialog->height();
    hint->setGeometry(0, hint->y(), w, hint->height());
    box->setGeometry(box->x(), box->y(), std::max(0, w - box->x()), box->height());
    items->setGeometry(items->x(), items->y(), std::max(0, w - items->x()), std::max(0, h - items->y()));
}

void CEdContextCtl::fillCombo() { FillContextCombo(combo()); }

// Makes the current entry the applied one and reloads the working copy. Unsaved edits are lost
// here, so callers settle them first.
void CEdContextCtl::applySelection()
{
    QComboBox* box = combo();
    const int index = box->currentIndex();
    const QString defaultName = QString::fromStdString(CContextSettings::ReadDefaultName());
    const int defaultEntry = defaultName.isEmpty() ? -1 : FindContextEntry(box, defaultName);
    // Entry 0 counts as the default when no default name is set or the name is not in the box.
    // With the default at entry 2, the mark shows on 2 and not on 0.
    const bool isDefault = (index >= 1 && index == defaultEntry) || (index == 0 && defaultEntry < 1);
    m_dialog->setChecked(IDC_EDCTX_DEFAULT, isDefault);
    m_applied = index;
    m_appliedName = index >= 1 ? box->itemText(index).toStdString() : std::string();
    // A null log and a null request make this a silent load without questions. If it fails, the
    // settings stand at their defaults.
    if (index >= 1)
        m_settings.Load(m_appliedName, nullptr, nullptr);
    else
        m_settings.Reset();
    m_modified = false;
    // The list draws straight from m_settings, so its items do not change and it has to be told to
    // repaint.
    list()->invalidate();
}

// Drops whatever was typed or picked and shows the applied entry again; m_applied itself stays as
// it was.
void CEdContextCtl::revertCombo()
{
    QComboBox* box = combo();
    box->setCurrentIndex(m_applied);
    if (m_applied >= 0)
        box->setEditText(box->itemText(m_applied));
}

// Edits of the old entry are stored without a question. If that fails, the box returns to the old
// entry and the edits stay in memory for another try.
void CEdContextCtl::selectionChanged(int index)
{
    m_typing = false;
    if (!saveApplied(false)) {
        revertCombo();
        return;
    }
    // Needed for calls from Setup and takeTypedName, where the box does not yet stand on the
    // entry.
    combo()->setCurrentIndex(index);
    applySelection();
}

// Gives the number of the button pressed; callers take anything but IDYES as a no.
int CEdContextCtl::question(int textId, const std::string& caption)
{
    return ui::dialogs().messageBox(m_dialog.data(), text(textId), caption, ui::MB_YESNO | ui::MB_ICONQUESTION);
}

// If the name cannot be put into the text, the raw text is shown, so the error does not go unseen.
void CEdContextCtl::report(int textId, const std::string& name)
{
    const std::string format = text(textId);
    const CSafeFormat::Arg arg(std::string_view{name});
    ui::dialogs().messageBox(m_dialog.data(), CSafeFormat::format(format, std::span(&arg, 1)).value_or(format), name,
                             ui::MB_OK | ui::MB_ICONERROR);
}

// True means that the caller may go on: nothing to save, saved, or the user chose to drop the
// changes. Entry 0 has no key in the registry and is passed over.
bool CEdContextCtl::saveApplied(bool ask)
{
    if (m_applied < 1 || !m_modified)
        return true;
    if (ask && question(IDS_EDCTX_ASK_SAVE, m_appliedName) != ui::IDYES) {
        m_modified = false;
        return true;
    }
    if (!m_settings.Save(m_appliedName, false)) {
        // The mark stays: nothing edited is taken for saved.
        report(IDS_CTX_SAVEFAILED, m_appliedName);
        return false;
    }
    m_modified = false;
    return true;
}

void CEdContextCtl::takeTypedName()
{
    if (!m_typing)
        return;
    // Cleared before a message box can open: the box takes the focus, and the resulting FocusOut
    // would otherwise start this method a second time.
    m_typing = false;
    QComboBox* box = combo();
    const QString typed = box->currentText();
    if (typed.isEmpty()) {
        revertCombo();
        return;
    }
    // A name that is already listed is treated like a choice from the drop-down list, entry 0
    // included.
    if (const int existing = FindContextEntry(box, typed); existing >= 0) {
        selectionChanged(existing);
        return;
    }
    const std::string name = typed.toStdString();
    if (!CContextSettings::IsValidName(name)) {
        report(IDS_CTX_BADNAME, name);
        revertCombo();
        return;
    }
    if (question(IDS_EDCTX_ASK_CREATE, name) != ui::IDYES) {
        revertCombo();
        return;
    }
    // The new context starts as a copy of the shown one.
    if (!m_settings.Save(name, true)) {
        report(IDS_CTX_SAVEFAILED, name);
        revertCombo();
        return;
    }
    // The new entry goes right behind the shown one: with entry 2 applied it becomes 3 and the
    // later ones move up by one. The working copy already holds what was just written, so no
    // reload is needed.
    const int index = m_applied + 1;
    box->insertItem(index, typed);
    box->setCurrentIndex(index);
    m_applied = index;
    m_appliedName = name;
    m_modified = false;
    // applySelection does not run on this path, so the check mark is set by hand.
    m_dialog->setChecked(IDC_EDCTX_DEFAULT, false);
}

void CEdContextCtl::cancelTyping()
{
    m_typing = false;
    revertCombo();
}

void CEdContextCtl::deleteContext()
{
    QComboBox* box = combo();
    // The entry is found by the text in the box, which may differ from the applied entry while the
    // user is typing.
    const int index = FindContextEntry(box, box->currentText());
    // Entry 0 is the default behaviour, no context of the registry.
    if (index < 1)
        return;
    const std::string name = box->itemText(index).toStdString();
    if (question(IDS_EDCTX_ASK_DELETE, name) != ui::IDYES)
        return;
    const std::string defaultName = CContextSettings::ReadDefaultName();
    if (!defaultName.empty()
        && QString::fromStdString(defaultName).compare(box->itemText(index), Qt::CaseInsensitive) == 0)
        CContextSettings::WriteDefaultName("");
    if (!CContextSettings::Delete(name)) {
        report(IDS_CTX_DELETEFAILED, name);
        return;
    }
    m_typing = false;
    if (index == m_applied)
        m_modified = false; // its changes went with it
    else if (!saveApplied(false))
        return;
    box->removeItem(index);
    // Selects the entry that moved into the gap, or the new last one: of four entries, deleting 1
    // selects 1 and deleting 3 selects 2. Entry 0 is never removed, so the index stays valid.
    box->setCurrentIndex(std::min(index, box->count() - 1));
    applySelection();
}

void CEdContextCtl::defaultClicked()
{
    // A click on the checked box changes nothing; the box never unchecks itself.
    const bool wasChecked = !m_dialog->isChecked(IDC_EDCTX_DEFAULT);
    m_dialog->setChecked(IDC_EDCTX_DEFAULT, true);
    if (!wasChecked)
        CContextSettings::WriteDefaultName(appliedName());
}

void CEdContextCtl::editSelected()
{
    const int index = list()->currentIndex();
    if (index < 0 || index >= CContextSetting::kCount)
        return;
    // The mark is set but not cleared here, so cancelling a second edit does not forget the first.
    if (m_settings[index].Edit(m_dialog.data(), nullptr))
        m_modified = true;
    list()->invalidate();
}

// Needs a context with a name, because the ask list is stored in its key. The result tells the
// event filter whether the mouse release was used up.
bool CEdContextCtl::toggleAskMark()
{
    const int index = list()->currentIndex();
    if (index < 0 || index >= CContextSetting::kCount || m_applied < 1)
        return false;
    m_modified = true;
    CContextSetting& s = m_settings[index];
    if (s.IsAvailable())
        s.SetAsked(!s.IsAsked());
    list()->invalidate();
    return true;
}

// Without a name, or before CreateWidget, nothing happens. An unknown name selects entry 0.
// Changes to the previous context are saved first, and if that fails the old entry stays although
// S_OK is returned.
com::HRESULT CEdContextCtl::Setup(std::optional<std::string> bstrCurrent)
{
    if (!bstrCurrent || !m_combo)
        return com::S_OK;
    const int index = FindContextEntry(combo(), QString::fromStdString(*bstrCurrent));
    selectionChanged(std::max(index, 0));
    return com::S_OK;
}

com::HRESULT CEdContextCtl::GetName(std::string* lpbstrCurrent)
{
    com::setOut(lpbstrCurrent, appliedName());
    return com::S_OK;
}

// Reads the working copy, so an edit counts before it has been saved.
com::HRESULT CEdContextCtl::GetStatusDialogActivation(long* lpbOn)
{
    com::setOut(lpbOn, m_settings[CContextSetting::CSD].IsOn() ? 1 : 0);
    return com::S_OK;
}

com::HRESULT CEdContextCtl::GetEditMode(long* pVal)
{
    if (!pVal)
        return com::E_POINTER;
    if (!m_list) {
        *pVal = 1;
        return com::S_FALSE;
    }
    *pVal = list()->isEnabled() ? 1 : 0;
    return com::S_OK;
}

// The flag is kept even without a widget; S_FALSE says that it takes effect once initialise runs.
// It also decides whether Ctrl+Delete may remove a context.
com::HRESULT CEdContextCtl::PutEditMode(long newVal)
{
    m_editMode = newVal != 0;
    if (!m_list)
        return com::S_FALSE;
    m_dialog->setControlText(IDC_EDCTX_HINT, text(m_editMode ? IDS_EDCTX_HINT_SELECT : IDS_EDCTX_HINT_NEW));
    list()->setVisible(m_editMode);
    list()->setEnabled(m_editMode);
    return com::S_OK;
}

} // namespace mox::postproc
