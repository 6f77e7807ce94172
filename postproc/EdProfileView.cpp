#include "postproc/EdProfileView.h"

#include "caddoc/CadDoc60Proxy.h"
#include "controls/tree/Arbor60Proxy.h"
#include "controls/tree/FrameStyle.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/AutoMacro.h"
#include "postproc/EdProfileCtl.h"
#include "postproc/MachineOptionsDlg.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/ProfileItemPainter.h"
#include "postproc/ProfileItems.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace mox::postproc {
namespace {

using tree::Ar60CI;
using tree::Ar60DI;
using tree::Ar60IPED;
using tree::Ar60MI;
using tree::Arbor60Proxy;

// Metrics of the device context the tree hands out.
class DcMetrics : public ItemTextMetrics {
public:
    DcMetrics(const ui::DeviceContext* dc, int textHeight) : m_dc(dc), m_height(textHeight) {}
    int TextWidth(const std::string& text) const override
    {
        return m_dc ? m_dc->textExtent(text).cx : static_cast<int>(text.size()) * 7;
    }
    int TextHeight() const override { return m_height; }

private:
    const ui::DeviceContext* m_dc;
    int m_height;
};

// Without a device context (before the first paint): the widget's font.
class FontMetrics : public ItemTextMetrics {
public:
    explicit FontMetrics(const QWidget* w) : m_fm(w ? w->fontMetrics() : QFontMetrics(QFont())) {}
    int TextWidth(const std::string& text) const override
    {
        return m_fm.horizontalAdvance(QString::fromStdString(text));
    }
    int TextHeight() const override { return m_fm.height(); }

private:
    QFontMetrics m_fm;
};

constexpr int kTimerMs = 500;

// Hovering over the tree: tool tips and the status line for faulty rules.
class HoverFilter : public QObject {
public:
    HoverFilter(QObject* parent, EdProfileView& view) : QObject(parent), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const std::string text = view_.HoverAt(help->pos());
            if (text.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), QString::fromStdString(text), static_cast<QWidget*>(watched));
            return true;
        }
        case QEvent::MouseMove:
            view_.HoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            view_.HoverAt(QPoint(-1, -1));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EdProfileView& view_;
};

// The clipboard keys of the tree: they run the edit menu's commands instead
// of the main window's accelerators, which know no profile item.
class ClipboardKeyFilter : public QObject {
public:
    ClipboardKeyFilter(QObject* parent, EdProfileView& view) : QObject(parent), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isClipboardKey(key->key(), key->modifiers()))
            return QObject::eventFilter(watched, event);
        // Taken from the shortcuts first, so that the key press comes here.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        view_.ClipboardKey(key->key(), key->modifiers());
        return true;
    }
    static bool isClipboardKey(int key, Qt::KeyboardModifiers modifiers)
    {
        return (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier
               && (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V);
    }

private:
    EdProfileView& view_;
};

// What the tree's in-place field says of itself (a key it did not take) goes
// up as a status tip: it stands in the editor's own status line, next to the
// field, rather than in the main window's status bar far below, which the
// next hovered menu entry would empty.
class FieldNoteFilter : public QObject {
public:
    FieldNoteFilter(QObject* parent, EdProfileView& view) : QObject(parent), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::StatusTip)
            return QObject::eventFilter(watched, event);
        view_.FieldNote(static_cast<QStatusTipEvent*>(event)->tip().toStdString());
        return true;
    }

private:
    EdProfileView& view_;
};

// Hands the widget's new client size to the layout.
class ResizeFilter : public QObject {
public:
    ResizeFilter(QObject* parent, std::function<void(int, int)> layout) : QObject(parent), layout_(std::move(layout)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            layout_(size.width(), size.height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int, int)> layout_;
};

} // namespace

ProfileEditorLayout ProfileEditorLayout::of(int width, int height, int initialWidth, int initialHeight,
                                            int statusHeight)
{
    width = std::max(width, initialWidth);
    height = std::max(height, initialHeight);
    ProfileEditorLayout l;
    l.tree = {0, 0, width, height - statusHeight};
    l.status = {0, height - statusHeight, width, statusHeight};
    return l;
}

EdProfileView::EdProfileView(CEdProfileCtl& editor, QWidget* parent) : m_editor(editor)
{
    m_widget = new QWidget(parent);
    // Dialog 104: 140 x 85 dialog units, the status line 10 units high.
    const ui::DialogUnits units = ui::DialogUnits::of(ui::Font::defaultGui());
    m_initialWidth = units.toPixelsX(140);
    m_initialHeight = units.toPixelsY(85);
    com::ComPtr<com::IWidgetControl> control;
    if (com::succeeded(com::createInstance(tree::CLSID_Arbor60, control)) && control) {
        m_tree = control.query<com::IDispatch>();
        m_native = control.query<tree::IArbor60Native>();
        m_treeWidget = control->CreateWidget(m_widget);
        if (m_treeWidget) {
            m_treeWidget->setMouseTracking(true);
            m_treeWidget->installEventFilter(new HoverFilter(m_treeWidget, *this));
            m_treeWidget->installEventFilter(new ClipboardKeyFilter(m_treeWidget, *this));
            m_treeWidget->installEventFilter(new FieldNoteFilter(m_treeWidget, *this));
        }
        m_events.connect(m_tree.get(), *this);
        m_control = control;
        createTypeIcons();
    }
    m_status = new QLabel(m_widget);
    m_status->resize(m_initialWidth, units.toPixelsY(10));
    // The control's natural extent is the size of dialog 104.
    m_widget->resize(m_initialWidth, m_initialHeight);
    LayoutControls(m_initialWidth, m_initialHeight);
    m_widget->installEventFilter(new ResizeFilter(m_widget, [this](int w, int h) { LayoutControls(w, h); }));
    m_timer = new QTimer(m_widget);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kTimerMs);
    QObject::connect(m_timer, &QTimer::timeout, m_widget, [this] { Preview(); });
    StatusChanged();
    Rebuild();
}

EdProfileView::~EdProfileView()
{
    m_events.disconnect();
    if (m_tree)
        Arbor60Proxy(m_tree).RemoveContent();
    m_native = nullptr;
    m_tree = nullptr;
    m_control = nullptr;
    delete m_widget.data();
}

void EdProfileView::createTypeIcons()
{
    if (!m_native)
        return;
    const Handle32 bitmap = m_native->AddBitmap(ProfileItemPainter::TypeIconStrip(), false);
    bool ok = false;
    Arbor60Proxy(m_tree).TypeIconsCreateM(long(bitmap), long(ProfileItemPainter::kTypeIconGrid), &ok);
    // The tree keeps copies of its own.
    m_native->DeleteBitmap(bitmap);
}

void EdProfileView::LayoutControls(int width, int height)
{
    const ProfileEditorLayout l =
        ProfileEditorLayout::of(width, height, m_initialWidth, m_initialHeight, m_status ? m_status->height() : 0);
    if (m_treeWidget)
        m_treeWidget->setGeometry(l.tree.x, l.tree.y, l.tree.width, l.tree.height);
    if (m_status)
        m_status->setGeometry(l.status.x, l.status.y, l.status.width, l.status.height);
}

void EdProfileView::StatusChanged()
{
    // What the editor shows while the mouse rests on a faulty rule (the
    // selected rule's error, a commit's message) stays once the mouse leaves.
    if (m_hovered && !m_showingHover)
        m_statusBeforeHover = m_editor.StatusText();
    if (m_status)
        m_status->setText(QString::fromStdString(m_editor.StatusText()));
}

void EdProfileView::LanguageChanged()
{
    ReloadItemLabels();
    if (m_tree)
        Arbor60Proxy(m_tree).MeasureItems();
}

unsigned EdProfileView::TreeItem(Handle item) const
{
    auto it = m_items.find(item);
    return it == m_items.end() ? 0u : it->second;
}

EdProfileView::Handle EdProfileView::Selected() const
{
    if (!m_tree)
        return 0;
    const Arbor60Proxy tree(m_tree);
    unsigned item = 0;
    tree.GetSelected(&item);
    std::int32_t data = 0;
    if (item)
        tree.GetData(item, &data);
    return static_cast<Handle>(data);
}

void EdProfileView::Rebuild(Handle fallback)
{
    if (!m_tree)
        return;
    Handle selected = Selected();
    if (!m_editor.Model().Object(selected))
        selected = fallback;
    m_items.clear();
    m_drawn.clear();
    Arbor60Proxy(m_tree).RemoveContent();
    const CProfileEditModel& model = m_editor.Model();
    unsigned behindSection = 0;
    for (const ProfileNode& node : model.Tree().TopLevel()) {
        const Handle h = model.SectionHandle(node);
        unsigned item = 0;
        Arbor60Proxy(m_tree).InsertData(long(node.section->GetType()), long(h), behindSection, 0u, 0L, &item);
        m_items[h] = item;
        behindSection = item;
        unsigned behind = 0;
        for (const auto& child : node.children) {
            const Handle c = model.HandleOf(child.get());
            unsigned childItem = 0;
            // Flag 0x01 opens the section, so the profile shows its items.
            Arbor60Proxy(m_tree).InsertData(long(child->GetType()), long(c), behind, item, 1L, &childItem);
            m_items[c] = childItem;
            behind = childItem;
        }
    }
    if (const unsigned item = TreeItem(selected)) {
        bool ok = false;
        Arbor60Proxy(m_tree).SelectItem(item, false, &ok);
        // Emptying the tree put its top row back to the first item; the
        // selection is brought back into view.
        if (ok)
            Arbor60Proxy(m_tree).ShowItem(item, short(2), &ok);
    }
}

bool EdProfileView::EditItem(Handle item, int field, int pos)
{
    const unsigned treeItem = TreeItem(item);
    if (!m_tree || !treeItem)
        return false;
    bool ok = false;
    const Arbor60Proxy tree(m_tree);
    tree.SelectItem(treeItem, true, &ok);
    if (!ok)
        return false;
    tree.ShowItem(treeItem, short(2), &ok);
    tree.InplaceEditField(long(field), long(pos), &ok);
    return ok;
}

EdProfileView::Handle EdProfileView::ItemAt(QPoint pos) const
{
    // Items are found where they were painted last, in the tree's client
    // coordinates (inside its frame); a later paint wins over an older one.
    short style = 0;
    if (m_tree)
        Arbor60Proxy(m_tree).GetFrameCtrl(&style);
    tree::CFrameStyle frame;
    frame.setStyle(style);
    const int x = pos.x() - frame.width(), y = pos.y() - frame.width();
    Handle best = 0;
    unsigned newest = 0;
    for (const auto& [item, drawn] : m_drawn)
        if (y >= drawn.rect.top && y < drawn.rect.bottom && x >= 0 && drawn.paint > newest) {
            best = item;
            newest = drawn.paint;
        }
    return best;
}

std::string EdProfileView::HoverAt(QPoint pos)
{
    const Handle item = pos.x() < 0 ? 0 : ItemAt(pos);
    const std::string error = item ? m_editor.RuleErrorText(item) : std::string();
    const Handle hovered = error.empty() ? 0 : item;
    if (hovered != m_hovered) {
        // The status line shows the hovered rule's error and, once the mouse
        // leaves it, what it showed before.
        if (!m_hovered)
            m_statusBeforeHover = m_editor.StatusText();
        m_hovered = hovered;
        m_showingHover = true;
        m_editor.SetStatusText(hovered ? error : m_statusBeforeHover);
        m_showingHover = false;
    }
    return error;
}

void EdProfileView::ArmTimer() { m_timer->start(); }

bool EdProfileView::TimerRunning() const { return m_timer->isActive(); }

void EdProfileView::Preview()
{
    m_timer->stop();
    com::IDispatch* doc = m_editor.Document().Dispatch();
    const CProfileEditModel& model = m_editor.Model();
    const Handle selected = Selected();
    const CTreeObject* object = model.Object(selected);
    if (!doc || !object)
        return;
    const caddoc::CadDoc60Proxy cad(doc);
    if (dynamic_cast<const COption*>(object)) {
        cad.SelectReset();
        cad.ViewUpdate(0L);
    } else if (dynamic_cast<const CSection*>(object)) {
        cad.ViewLock(1L);
        cad.SelectReset();
        if (const ProfileNode* node = model.NodeOf(selected))
            for (const auto& child : node->children)
                if (auto* rule = dynamic_cast<const CRule*>(child.get())) {
                    const std::string text = rule->GetSelectText();
                    m_editor.CheckRuleOnce(model.HandleOf(rule), text, [&] {
                        long found = 0;
                        cad.Select(text, &found);
                    });
                }
        cad.ViewUpdate(0L);
    } else if (auto* rule = dynamic_cast<const CRule*>(object)) {
        cad.ViewLock(1L);
        cad.SelectReset();
        // Only this rule's message is shown: an empty text selects nothing
        // without one, and an older rule's message must not stand there. A
        // message the unchanged text logged before is not logged again.
        const std::string text = rule->GetSelectText();
        long found = 0;
        com::HRESULT h = com::S_OK;
        const long message = m_editor.CheckRuleOnce(selected, text, [&] { h = cad.Select(text, &found); });
        // A rule marked faulty tells what is wrong with it, not "Ok ...".
        if (std::string error = m_editor.RuleErrorText(selected); !error.empty())
            m_editor.SetStatusText(error);
        else if ((com::failed(h) || found == 0) && message)
            m_editor.ShowLogMessage(message);
        else
            m_editor.SetStatusText(std::nullopt);
        cad.ViewUpdate(0L);
    }
}

// --- Tree events -----------------------------------------------------------------

com::HRESULT EdProfileView::OwnerDrawItem(long lpAr60DI)
{
    Ar60DI di;
    if (!readRecord(m_native.get(), lpAr60DI, di))
        return com::S_OK;
    const CTreeObject* object = m_editor.Model().Object(Handle32(di.lData));
    ui::DeviceContext* dc = m_native->DeviceContextOf(Handle32(di.hDC));
    if (!object || !dc)
        return com::S_OK;
    m_sizes[Handle32(di.lData)] = {di.text.right - di.text.left, di.text.bottom - di.text.top};
    m_drawn[Handle32(di.lData)] = {{di.text.left, di.text.top, di.text.right, di.text.bottom}, ++m_paintCount};
    DcMetrics metrics(dc, di.textHeight);
    const ItemGeometry g{metrics, di.text.right - di.text.left, di.text.bottom - di.text.top};
    ProfileItemPainter::Draw(*object, *dc, {di.text.left, di.text.top}, g);
    return com::S_OK;
}

com::HRESULT EdProfileView::OwnerMeasureItem(long lpAr60MI)
{
    Ar60MI mi;
    if (!readRecord(m_native.get(), lpAr60MI, mi))
        return com::S_OK;
    const CTreeObject* object = m_editor.Model().Object(Handle32(mi.lData));
    if (!object)
        return com::S_OK;
    DcMetrics metrics(m_native->DeviceContextOf(Handle32(mi.hDC)), mi.textHeight);
    mi.itemHeight = items::MeasureItem(*object, metrics);
    writeRecord(m_native.get(), lpAr60MI, mi);
    return com::S_OK;
}

ItemGeometry EdProfileView::geometry(Handle item, const ItemTextMetrics& metrics) const
{
    auto it = m_sizes.find(item);
    if (it != m_sizes.end())
        return {metrics, it->second.first, it->second.second};
    const CTreeObject* object = m_editor.Model().Object(item);
    return {metrics, m_widget ? m_widget->width() - 40 : 200, object ? items::MeasureItem(*object, metrics) : 0};
}

void EdProfileView::markChanged(const CTreeObject& object)
{
    // What a file keeps changed; a section's on/off state is not stored.
    if (!dynamic_cast<const CSection*>(&object))
        m_editor.Model().SetModified(true);
}

com::HRESULT EdProfileView::OwnerLButtonClick(long lpAr60DI, long lpAr60CI)
{
    Ar60DI di;
    Ar60CI ci;
    if (!readRecord(m_native.get(), lpAr60DI, di) || !readRecord(m_native.get(), lpAr60CI, ci))
        return com::S_OK;
    CTreeObject* object = m_editor.Model().Object(Handle32(di.lData));
    if (!object)
        return com::S_OK;
    FontMetrics metrics(m_widget);
    if (items::OnLButtonClick(*object, geometry(Handle32(di.lData), metrics), ci.x, ci.y)) {
        markChanged(*object);
        ci.invalidate = 1;
        writeRecord(m_native.get(), lpAr60CI, ci);
    }
    return com::S_OK;
}

com::HRESULT EdProfileView::OwnerRButtonClick(long lpAr60DI, long)
{
    Ar60DI di;
    if (!readRecord(m_native.get(), lpAr60DI, di))
        return com::S_OK;
    ShowItemMenu(Handle32(di.lData), QCursor::pos());
    return com::S_OK;
}

QPoint EdProfileView::MenuPointOf(Handle item) const
{
    // Below the start of the item's text as it was painted last; the
    // tree's corner when it has not been painted.
    if (!m_treeWidget)
        return QCursor::pos();
    short style = 0;
    if (m_tree)
        Arbor60Proxy(m_tree).GetFrameCtrl(&style);
    tree::CFrameStyle frame;
    frame.setStyle(style);
    QPoint local(frame.width(), frame.width());
    if (auto it = m_drawn.find(item); it != m_drawn.end())
        local += QPoint(it->second.rect.left, it->second.rect.bottom);
    return m_treeWidget->mapToGlobal(local);
}

void EdProfileView::ShowItemMenu(Handle item, QPoint globalPos)
{
    long hMenu = 0, ok = 0;
    m_editor.MenuEditCreate(&hMenu, long(item), &ok);
    const std::vector<ui::MenuItem>* items = m_editor.Menu(hMenu);
    if (!ok || !items)
        return;
    std::unique_ptr<QMenu> menu(ui::buildPopupMenu(*items, m_widget));
    // Hovered entries prompt in the host's status bar, as the menu bar's do: a
    // popup menu is a window of its own, so its tips are handed to the editor's
    // widget, from which they travel up to the main window.
    QList<QMenu*> menus = menu->findChildren<QMenu*>();
    menus.prepend(menu.get());
    for (QMenu* m : menus) {
        for (QAction* action : m->actions())
            if (const int id = ui::commandId(action))
                action->setStatusTip(QString::fromStdString(CEdProfileCtl::CommandPrompt(id)));
        QObject::connect(m, &QMenu::hovered, m_widget, [widget = m_widget](QAction* action) {
            QStatusTipEvent tip(action->statusTip());
            QCoreApplication::sendEvent(widget, &tip);
        });
    }
    QObject::connect(menu.get(), &QMenu::aboutToHide, m_widget, [widget = m_widget] {
        QStatusTipEvent tip{QString()};
        QCoreApplication::sendEvent(widget, &tip);
    });
    const int command = ui::dialogs().trackPopupMenu(menu.get(), globalPos);
    m_editor.ReleaseMenu(hMenu);
    if (command == IDS_CMD_DELETE && !m_editor.ConfirmDelete(item))
        return;
    m_editor.RunCommand(command, item);
}

com::HRESULT EdProfileView::OwnerDeleteItem(long, long)
{
    // The model owns the objects; an item that goes takes nothing with it.
    return com::S_OK;
}

com::HRESULT EdProfileView::OwnerLButtonDblClick(long lpAr60DI, long lpAr60CI)
{
    Ar60DI di;
    Ar60CI ci;
    if (!readRecord(m_native.get(), lpAr60DI, di) || !readRecord(m_native.get(), lpAr60CI, ci))
        return com::S_OK;
    const Handle item = Handle32(di.lData);
    CTreeObject* object = m_editor.Model().Object(item);
    if (!object)
        return com::S_OK;
    FontMetrics metrics(m_widget);
    const ItemGeometry g = geometry(item, metrics);
    if (const std::optional<FieldHit> hit = items::HitTestField(*object, g, ci.x, ci.y)) {
        bool ok = false;
        Arbor60Proxy(m_tree).InplaceEditField(long(hit->field), long(hit->cursor), &ok);
        return com::S_OK;
    }
    ItemAction action = ItemAction::None;
    if (items::OnLButtonDblClick(*object, g, ci.x, ci.y, action)) {
        if (action == ItemAction::MachineOptions)
            OpenMachineOptions(item);
        else
            markChanged(*object);
        ArmTimer();
        ci.invalidate = 1;
        writeRecord(m_native.get(), lpAr60CI, ci);
        Arbor60Proxy(m_tree).Redraw(short(6));
    }
    return com::S_OK;
}

bool EdProfileView::OpenMachineOptions(Handle item)
{
    auto* option = dynamic_cast<COption*>(m_editor.Model().Object(item));
    if (!option || option->Id() != 2)
        return false;
    std::string text = option->Value();
    CMachineOptionsDlg dialog(m_widget, text);
    if (dialog.DoModal() != ui::IDOK || text == option->Value())
        return false;
    option->SetValue(text);
    m_editor.Model().SetModified(true);
    if (m_tree)
        Arbor60Proxy(m_tree).Redraw(short(6));
    return true;
}

com::HRESULT EdProfileView::InplaceEditSetup(long lpAr60IPED)
{
    Ar60IPED iped;
    if (!readRecord(m_native.get(), lpAr60IPED, iped))
        return com::S_OK;
    const CTreeObject* object = m_editor.Model().Object(Handle32(iped.lData));
    if (!object)
        return com::S_OK;
    // A new field: what the status line said of an earlier one's value goes.
    if (m_editor.DropFieldNote())
        ShowSelectedItemStatus();
    FontMetrics metrics(m_widget);
    int field = iped.lField;
    ItemRect rect;
    com::Variant value;
    if (items::InplaceEditSetup(*object, geometry(Handle32(iped.lData), metrics), field, rect, value)) {
        iped.lField = field;
        iped.edit = {rect.left, rect.top, rect.right, rect.bottom};
        iped.value = value;
    } else {
        iped.lField = -1;
    }
    writeRecord(m_native.get(), lpAr60IPED, iped);
    return com::S_OK;
}

com::HRESULT EdProfileView::InplaceEditScrollInto(long lData, long, long lDirection, long* lplField, long* lpbOk)
{
    const CTreeObject* object = m_editor.Model().Object(Handle32(lData));
    if (!object || !lplField || !lpbOk)
        return com::S_OK;
    int field = int(*lplField);
    *lpbOk = items::InplaceEditScrollInto(*object, int(lDirection), field);
    if (*lpbOk)
        *lplField = field;
    return com::S_OK;
}

com::HRESULT EdProfileView::InplaceEditScrollField(long lData, long, long lDirection, long* lplField, long* lpbOk)
{
    const CTreeObject* object = m_editor.Model().Object(Handle32(lData));
    if (!object || !lplField || !lpbOk)
        return com::S_OK;
    int field = int(*lplField);
    *lpbOk = items::InplaceEditScrollField(*object, int(lDirection), field);
    if (*lpbOk)
        *lplField = field;
    return com::S_OK;
}

com::HRESULT EdProfileView::OwnerSelectChanged(long)
{
    // What the status line told of the item left behind does not stand for
    // the one chosen now.
    m_editor.DropFieldNote();
    ShowSelectedItemStatus();
    ArmTimer();
    return com::S_OK;
}

void EdProfileView::ShowSelectedItemStatus()
{
    // A faulty rule shows its error, anything else "Ok ..." until its
    // preview has something to say.
    const std::string error = m_editor.RuleErrorText(Selected());
    m_editor.SetStatusText(error.empty() ? std::nullopt : std::optional<std::string>(error));
}

void EdProfileView::FieldNote(const std::string& note)
{
    if (!note.empty())
        m_editor.ShowFieldNote(note);
    else if (m_editor.DropFieldNote())
        ShowSelectedItemStatus();
}

com::HRESULT EdProfileView::CtrlGotFocus(long)
{
    // The focus back on the tree with no field open: the field was left
    // (Escape), and a refusal of the value it held no longer stands.
    if (m_native && !m_native->InplaceEditOpen() && m_editor.DropFieldNote())
        ShowSelectedItemStatus();
    return com::S_OK;
}

com::HRESULT EdProfileView::InplaceEditChanged(long lpAr60IPED, long)
{
    Ar60IPED iped;
    if (!readRecord(m_native.get(), lpAr60IPED, iped))
        return com::S_OK;
    const EditCommit commit = m_editor.CommitEdit(Handle32(iped.lData), iped.lField, iped.value);
    iped.invalidate = commit.repaint ? 1 : 0;
    // A value refused with its reason keeps the field open with the text as
    // typed; one that was kept (a faulty rule marked as such) closes it.
    if (commit.refused)
        iped.lField = -1;
    writeRecord(m_native.get(), lpAr60IPED, iped);
    if (commit.moved && m_tree) {
        Rebuild();
        Arbor60Proxy(m_tree).Redraw(short(3));
    }
    ArmTimer();
    return com::S_OK;
}

bool EdProfileView::FinishEdit() { return !m_native || m_native->FinishInplaceEdit(); }

bool EdProfileView::ClipboardKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!ClipboardKeyFilter::isClipboardKey(qtKey, modifiers))
        return false;
    const int command = qtKey == Qt::Key_X ? IDS_CMD_CUT : qtKey == Qt::Key_C ? IDS_CMD_COPY : IDS_CMD_PASTE;
    m_editor.RunMenuKey(command, Selected());
    return true;
}

com::HRESULT EdProfileView::OwnerVKeyDown(long lCode, long, long lFlags)
{
    if (!m_tree)
        return com::S_OK;
    if (lCode == 113) {
        bool ok = false;
        Arbor60Proxy(m_tree).InplaceEditItem(&ok);
        if (ok)
            return com::S_OK;
    }
    const Handle item = Selected();
    CTreeObject* object = m_editor.Model().Object(item);
    if (!object)
        return com::S_OK;
    // The keyboard's ways to what the right button offers: the menu key
    // (the tree reports Shift+F10 as one) and Entf for the menu's delete.
    if (lCode == ui::VK_APPS) {
        ShowItemMenu(item, MenuPointOf(item));
        return com::S_OK;
    }
    if (lCode == ui::VK_DELETE) {
        if (EditMenuStateFor(object).remove && m_editor.ConfirmDelete(item))
            m_editor.RunCommand(IDS_CMD_DELETE, item);
        return com::S_OK;
    }
    ItemAction action = ItemAction::None;
    // Strg+S, Strg+N and the like are the window's commands, not the item's keys.
    const bool withControlOrAlt =
        (lFlags & ui::KF_ALTDOWN) || ui::isKeyDown(ui::VK_CONTROL) || ui::isKeyDown(ui::VK_MENU);
    const bool repaint = items::OnVKeyDown(*object, int(lCode), withControlOrAlt, action);
    if (action == ItemAction::MachineOptions)
        OpenMachineOptions(item);
    if (repaint) {
        markChanged(*object);
        Arbor60Proxy(m_tree).Redraw(short(6));
        ArmTimer();
    }
    return com::S_OK;
}

} // namespace mox::postproc
