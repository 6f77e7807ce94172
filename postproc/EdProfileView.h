#pragma once
// The profile editor's window: the hosted tree control (created by its class
// id) above a status line. It mirrors the editor's model into the tree (item
// data = the model's handle of the object), forwards the tree's events to the
// item rules and the editor, and runs the one-shot preview timer.

#include "controls/tree/DArbor60.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/Gdi.h"
#include "postproc/ProfileEditModel.h"
#include "postproc/ProfileItems.h"

#include <QPoint>
#include <QPointer>

#include <optional>
#include <string>
#include <unordered_map>

class QLabel;
class QTimer;
class QWidget;

namespace mox::postproc {

class CEdProfileCtl;

// The layout of dialog 104 (140 x 85 dialog units: the tree, control 213,
// above the status line, control 227, 10 units high). A client smaller than
// the initial client size is laid out at that size (its children are then
// clipped); the status line keeps its height at the bottom.
struct ProfileEditorLayout {
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    Rect tree;
    Rect status;
    static ProfileEditorLayout of(int width, int height, int initialWidth, int initialHeight, int statusHeight);
};

class EdProfileView {
public:
    using Handle = CProfileEditModel::Handle;

    EdProfileView(CEdProfileCtl& editor, QWidget* parent);
    ~EdProfileView();

    QWidget* Widget() const { return m_widget; }
    bool HasTree() const { return m_tree.get() != nullptr; }
    com::IDispatch* Tree() const { return m_tree.get(); }

    // Builds the tree anew from the model; the selection stays on its object,
    // or, when that is gone, goes to `fallback` (a removed item's neighbour).
    void Rebuild(Handle fallback = 0);
    // Selects the item, shows it centred and opens field `field` (-1: the
    // item's first) at character `pos`.
    bool EditItem(Handle item, int field, int pos);
    // The model handle of the selected item, 0 for none.
    Handle Selected() const;
    unsigned TreeItem(Handle item) const;

    void StatusChanged();
    void TitleChanged() {}
    void LanguageChanged();
    // Lays the tree and the status line out in a client of that size (WM_SIZE).
    void LayoutControls(int width, int height);
    // The client size of dialog 104 in pixels of the dialog font.
    int InitialWidth() const { return m_initialWidth; }
    int InitialHeight() const { return m_initialHeight; }

    // The one-shot preview: arming restarts the 500 ms timer.
    void ArmTimer();
    bool TimerRunning() const;
    void Preview();

    // _DArbor60Events
    com::HRESULT OwnerDrawItem(long lpAr60DI);
    com::HRESULT OwnerMeasureItem(long lpAr60MI);
    com::HRESULT OwnerLButtonClick(long lpAr60DI, long lpAr60CI);
    com::HRESULT OwnerRButtonClick(long lpAr60DI, long lpAr60CI);
    com::HRESULT OwnerDeleteItem(long lData, long lId);
    com::HRESULT OwnerLButtonDblClick(long lpAr60DI, long lpAr60CI);
    com::HRESULT InplaceEditSetup(long lpAr60IPED);
    com::HRESULT InplaceEditScrollInto(long lData, long lId, long lDirection, long* lplField, long* lpbOk);
    com::HRESULT InplaceEditScrollField(long lData, long lId, long lDirection, long* lplField, long* lpbOk);
    com::HRESULT OwnerSelectChanged(long lpAr60SC);
    com::HRESULT InplaceEditChanged(long lpAr60IPED, long bStayOnItem);
    com::HRESULT OwnerVKeyDown(long lCode, long lRepCnt, long lFlags);
    com::HRESULT CtrlGotFocus(long);
    com::HRESULT CtrlLostFocus(long) { return com::S_OK; }

    // The item painted at the point of the tree's window, 0 for none.
    Handle ItemAt(QPoint pos) const;
    // The mouse over the tree at pos (x < 0: it left): the error text of a
    // faulty rule there, also shown in the status line while it is hovered.
    std::string HoverAt(QPoint pos);

    // The item's edit menu, as the right button opens it, at a global point;
    // the command chosen is run on the item.
    void ShowItemMenu(Handle item, QPoint globalPos);
    // Where the keyboard opens the item's menu, in global coordinates.
    QPoint MenuPointOf(Handle item) const;

    // Option 2: the machine options dialog on its value; true when it changed.
    bool OpenMachineOptions(Handle item);

    // What the open field says of itself, from the tree; empty: it has no
    // more to say (it closed).
    void FieldNote(const std::string& note);
    // The selected item's state in the status line: a faulty rule's error, else "Ok ...".
    void ShowSelectedItemStatus();

    // Commits a field still open in the tree as Enter does; false when its
    // value was refused and the field stays open.
    bool FinishEdit();
    // Strg+X, Strg+C and Strg+V on the tree: the edit menu's Ausschneiden,
    // Kopieren and Einfügen for the selected item; true when the key is one of them.
    bool ClipboardKey(int qtKey, Qt::KeyboardModifiers modifiers);

private:
    ItemGeometry geometry(Handle item, const ItemTextMetrics& metrics) const;
    void markChanged(const CTreeObject& object);
    void createTypeIcons();

    CEdProfileCtl& m_editor;
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_treeWidget;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
    QLabel* m_status = nullptr;
    QTimer* m_timer = nullptr;
    com::ComPtr<com::IWidgetControl> m_control;
    com::ComPtr<com::IDispatch> m_tree;
    com::ComPtr<tree::IArbor60Native> m_native;
    std::unordered_map<Handle, unsigned> m_items;
    // The text rectangle's size of each item at its last paint.
    std::unordered_map<Handle, std::pair<int, int>> m_sizes;
    // The text rectangle of each item at its last paint and that paint's number.
    struct Drawn {
        ui::Rect rect;
        unsigned paint = 0;
    };
    std::unordered_map<Handle, Drawn> m_drawn;
    unsigned m_paintCount = 0;
    Handle m_hovered = 0;
    // What the status line shows once the mouse leaves the hovered rule.
    std::optional<std::string> m_statusBeforeHover;
    bool m_showingHover = false;
    com::EventConnection<EdProfileView, tree::DArbor60Events> m_events;
};

} // namespace mox::postproc
