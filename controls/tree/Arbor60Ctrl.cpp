/*
 * Runs a tree control for a host program: items live in store_, viewport_ works out which rows are
 * on screen, and the window hands paint, mouse and key input to this class. The host is asked and
 * told by events, many of which carry handles of records that it reads and writes through
 * ReadRecord() and WriteRecord() while the event runs. A handler may remove items, so code that
 * goes on with an item after an event has to look up its handle again. One edit field, described
 * by iped_, can be open over the selected row.
 */
#include "controls/tree/Arbor60Ctrl.h"

#include "controls/tree/Arbor60Proxy.h"
#include "controls/tree/Arbor60Resources.h"
#include "controls/tree/Arbor60Window.h"
#include "controls/tree/InplaceValue.h"
#include "controls/tree/TreePainter.h"
#include "platform/automation/OutParam.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QStatusTipEvent>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace mox::tree {

// Clients call through Arbor60Proxy: its members travel as this class's do.
static_assert(com::proxyMatches<DArbor60, CArbor60Ctrl, Arbor60Proxy>);

namespace {

// Module-wide state shared by every tree control of the process.
struct ModuleState {
    // 0 means not measured yet. textHeight() and charWidth() both test this one value, since
    // readMetrics() fills the two together.
    int textHeight = 0;
    int charWidth = 0;
    HandleTable<std::pair<Ar60Kind, void*>> records; // live only during an event call
    HandleTable<ui::DeviceContext> contexts;
    // Owned here, so erasing an entry destroys the bitmap.
    std::map<Handle32, std::unique_ptr<ui::Bitmap>> bitmaps;
    Handle32 nextBitmap = 0;
    HandleTable<QMenu> menus;
    HandleTable<QWidget> windows;
};

ModuleState& module()
{
    static ModuleState s;
    return s;
}

// Called again for each new window, so the sizes follow the default GUI font of that moment.
void readMetrics()
{
    const ui::TextMetrics tm = ui::Font::defaultGui().metrics();
    // A row holds the whole font: descenders and underscores must not be cut off.
    module().textHeight = tm.height;
    module().charWidth = tm.aveCharWidth;
}

// A record (or device context) named by a handle for the length of one event call.
class ScopedRecord {
public:
    // The table holds the address of slot_, a member of this object. A copy would leave two
    // objects removing one handle, hence the deleted copy operations.
    ScopedRecord(Ar60Kind kind, void* record) : slot_(kind, record), handle_(module().records.add(&slot_)) {}
    ~ScopedRecord() { module().records.remove(handle_); }
    ScopedRecord(const ScopedRecord&) = delete;
    ScopedRecord& operator=(const ScopedRecord&) = delete;
    std::int32_t handle() const { return static_cast<std::int32_t>(handle_); }

private:
    std::pair<Ar60Kind, void*> slot_;
    Handle32 handle_;
};

// Lends a device context a handle for one event; the context itself stays the caller's.
class ScopedContext {
public:
    explicit ScopedContext(ui::DeviceContext* dc) : handle_(module().contexts.add(dc)) {}
    ~ScopedContext() { module().contexts.remove(handle_); }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;
    std::int32_t handle() const { return static_cast<std::int32_t>(handle_); }

private:
    Handle32 handle_;
};

unsigned handleOf(const TreeItem* item) { return item ? item->handle : 0; }

// Some bits imply others; insert() adds those before it acts on them.
constexpr unsigned kInsertExpand = 0x01, kInsertSelect = 0x02, kInsertScroll = 0x08, kInsertEdit = 0x10,
                   kInsertGray = 0x20, kInsertLock = 0x40;

} // namespace

int CArbor60Ctrl::textHeight()
{
    if (module().textHeight == 0)
        readMetrics();
    return module().textHeight;
}

int CArbor60Ctrl::charWidth()
{
    if (module().textHeight == 0)
        readMetrics();
    return module().charWidth;
}

CArbor60Ctrl::CArbor60Ctrl() : viewport_(store_, this) {}

CArbor60Ctrl::~CArbor60Ctrl()
{
    // The window goes first: its destruction removes every item with its event.
    delete window_.data();
    // Reached with items when the control never had a window. They go without passing through
    // removeSubtree(), which is where OwnerDeleteItem is fired.
    if (!store_.root())
        return;
    store_.removeAll();
}

// ---- window side -------------------------------------------------------

QWidget* CArbor60Ctrl::CreateWidget(QWidget* parent)
{
    // A control has one window at a time: a further call moves it to the new parent instead of
    // making another. Qt hides a widget in setParent(), so the caller has to show it again.
    if (!window_) {
        window_ = new CArbor60Window(*this, parent);
        windowCreated();
    } else {
        window_->setParent(parent);
    }
    return window_.data();
}

void CArbor60Ctrl::windowCreated()
{
    readMetrics();
    module().windows.add(window_.data());
    window_->setFrameWidth(frame_.width());
    viewport_.Resize(window_->clientRect().height());
}

// window_ is cleared before RemoveContent(), so the repaints which that asks for do nothing, while
// the host still hears OwnerDeleteItem for the items removed.
void CArbor60Ctrl::windowDestroyed()
{
    QWidget* w = window_.data();
    closeEditor();
    if (Handle32 h = module().windows.find(w))
        module().windows.remove(h);
    window_ = nullptr;
    edit_ = nullptr; // a child of the window, gone with it
    editOpen_ = false;
    RemoveContent();
}

void CArbor60Ctrl::applyScroll(const TreeScrollInfo& info, bool shown)
{
    if (!window_)
        return;
    window_->setScrollInfo({info.min, info.max, info.page, info.pos});
    window_->showScrollBar(shown);
    window_->invalidate(nullptr, false);
}

ui::Rect CArbor60Ctrl::client() const { return window_ ? window_->clientRect() : ui::Rect{}; }

int CArbor60Ctrl::shift() const { return window_ ? window_->horizontalPos() : 0; }

void CArbor60Ctrl::invalidate(const ui::Rect* r, bool erase)
{
    if (window_)
        window_->invalidate(r, erase);
}

void CArbor60Ctrl::invalidateFrom(int y, bool erase)
{
    const ui::Rect c = client();
    const ui::Rect r{0, y, c.right, c.bottom};
    invalidate(&r, erase);
}

// A row that is not on screen has no top and needs no repaint.
void CArbor60Ctrl::invalidateRow(const TreeItem* item, bool erase)
{
    if (auto top = rowTop(item)) {
        const ui::Rect r{0, *top, client().right, *top + item->rowHeight()};
        invalidate(&r, erase);
    }
}

// Adds up row heights from the viewport's top item: with heights 16 and 20 the third row starts at
// 36. Items above the top row, below the client area or inside a collapsed parent give nothing.
// The walk stops at the bottom edge, so its cost depends on the rows shown and not on the size of
// the tree.
std::optional<int> CArbor60Ctrl::rowTop(const TreeItem* item) const
{
    if (!item)
        return std::nullopt;
    const int bottom = viewport_.clientHeight();
    int y = 0;
    for (const TreeItem* t = viewport_.top(); t && y <= bottom; t = t->nextVisible()) {
        if (t == item)
            return y;
        y += t->rowHeight();
    }
    return std::nullopt;
}

// Uses the same indent, icons, metrics and shift that paint() hands to the painter, so that clicks
// and the edit field go by the drawn positions.
Ar60DI CArbor60Ctrl::layout(const TreeItem& item, int top) const
{
    ui::Rect row{0, top, client().right, top};
    return layoutRow(item, row, indent_, icons_, textHeight(), charWidth(), -shift());
}

void CArbor60Ctrl::paint(ui::DeviceContext& dc, const ui::Rect& invalid)
{
    if (!window_)
        return;
    TreePaintState s;
    s.store = &store_;
    s.top = viewport_.top();
    s.indent = indent_;
    // While a field is open the edit window has the focus and the tree has not, yet the selection
    // keeps its focused colours.
    s.focused = window_->hasFocus() || editOpen_;
    s.icons = &icons_;
    s.textHeight = textHeight();
    s.charWidth = charWidth();
    // The handles end with this function, so the host has to finish its drawing inside
    // OwnerDrawItem.
    s.ownerDraw = [this](Ar60DI& di, ui::DeviceContext& d, ui::DeviceContext& mem) {
        ScopedContext hdc(&d), hmem(&mem);
        di.hDC = hdc.handle();
        di.hMemDC = hmem.handle();
        ScopedRecord record(Ar60Kind::DI, &di);
        events_.fire(DArbor60Events::OwnerDrawItem, record.handle());
    };
    // The rows start left of the window by the horizontal scroll position; the
    // width they need sets the horizontal scroll bar. A paint of the whole
    // client area measures anew, a partial one can only widen.
    const ui::Rect c = client();
    ui::Rect bounds = c;
    // With a scroll position of 40 the rows start at x = -40.
    bounds.left = -shift();
    int extent = 0;
    s.extent = &extent;
    paintTree(dc, bounds, invalid, s);
    const bool whole =
        invalid.left <= c.left && invalid.top <= c.top && invalid.right >= c.right && invalid.bottom >= c.bottom;
    // If 500 is known and a partial paint measures 300, the extent stays 500, since wider rows may
    // lie outside the painted part. A whole paint sets it to 300.
    window_->setHorizontalExtent(whole ? extent : std::max(extent, window_->horizontalExtent()));
}

void CArbor60Ctrl::paintFrame(ui::DeviceContext& dc, const ui::Rect& windowRect)
{
    frame_.paint(dc, windowRect.left, windowRect.top, windowRect.width(), windowRect.height());
}

// Closing drops what was typed without asking the host. hscroll() and vscroll() do the same, as
// the field would otherwise stay behind while its row moves.
void CArbor60Ctrl::sized(int clientHeight)
{
    closeEditor();
    viewport_.Resize(clientHeight);
}

void CArbor60Ctrl::hscroll()
{
    closeEditor();
    invalidate(nullptr, true);
}

void CArbor60Ctrl::vscroll(int code, int thumbPos)
{
    closeEditor();
    if (viewport_.Scroll(code, thumbPos))
        invalidate(nullptr, true);
}

void CArbor60Ctrl::gotFocus()
{
    invalidate(nullptr, false);
    TreeItem* s = store_.selected();
    // Without a selection the record goes out with zeros. The last member, which select() uses for
    // the data of the former selection, stays 0 here.
    Ar60SC sc{s ? std::int32_t(s->data) : 0, std::int32_t(handleOf(s)), 0};
    ScopedRecord record(Ar60Kind::SC, &sc);
    events_.fire(DArbor60Events::CtrlGotFocus, record.handle());
}

void CArbor60Ctrl::lostFocus()
{
    invalidate(nullptr, false); // the selection loses its focused colours
    TreeItem* s = store_.selected();
    Ar60SC sc{s ? std::int32_t(s->data) : 0, std::int32_t(handleOf(s)), 0};
    ScopedRecord record(Ar60Kind::SC, &sc);
    events_.fire(DArbor60Events::CtrlLostFocus, record.handle());
}

// The order is: finish an open field, take the focus, find the row, select it, and then fire the
// click event with the position inside the item's text.
void CArbor60Ctrl::mouseDown(ui::Point p, Button button)
{
    if (!window_)
        return;
    // A click leaves the open field: a refused value keeps it open and the
    // click goes nowhere else.
    if (editOpen_ && !leaveField()) {
        if (edit_)
            edit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    window_->takeFocus();
    const int bottom = viewport_.clientHeight();
    TreeItem* hit = nullptr;
    Ar60DI di;
    int y = 0;
    for (TreeItem* t = viewport_.top(); t && y < bottom; t = t->nextVisible()) {
        Ar60DI row = layout(*t, y);
        // The expand mark answers to the left button within 4 pixels of its centre, for example x
        // 16 to 24 around 20. Such a click opens or closes the item and returns before the click
        // event.
        if (button == Button::Left && t->hasChildren() && !t->hasFlag(TreeItem::kLocked)
            && std::abs(p.x - row.lineX) <= 4 && std::abs(p.y - row.lineY) <= 4) {
            toggle(t);
            return;
        }
        if (p.y >= y && p.y < y + t->rowHeight()) {
            hit = t;
            di = row;
            break;
        }
        y += t->rowHeight();
    }
    if (!hit)
        return;
    // The row after the viewport's bottom item may be cut off at the edge, so the viewport is
    // moved down before the row is selected.
    if (viewport_.bottom() && hit == viewport_.bottom()->next) {
        bool scrolled = false;
        viewport_.MoveSelection(kMoveDown, scrolled);
        if (scrolled)
            invalidate(nullptr, false);
    }
    // Taken before select(), whose event may remove the item. After that, hit must not be read
    // until the lookup has confirmed it.
    const Handle32 h = hit->handle;
    select(hit, false);
    if (store_.item(h) != hit)
        return; // the selection event removed the item
    di.lData = std::int32_t(hit->data);
    di.lType = hit->type;
    Ar60CI ci;
    ci.hWnd = std::int32_t(module().windows.find(window_.data()));
    ci.hItem = std::int32_t(hit->handle);
    // Measured from the top left corner of the text: a click at x 130 on a text that starts at 100
    // gives 30.
    ci.x = p.x - di.text.left;
    ci.y = p.y - di.text.top;
    const ui::Rect text{di.text.left, di.text.top, di.text.right, di.text.bottom};
    {
        ScopedRecord rdi(Ar60Kind::DI, &di), rci(Ar60Kind::CI, &ci);
        const com::DispId id = button == Button::Left    ? DArbor60Events::OwnerLButtonClick
                               : button == Button::Right ? DArbor60Events::OwnerRButtonClick
                                                         : DArbor60Events::OwnerLButtonDblClick;
        events_.fire(id, rdi.handle(), rci.handle());
    }
    // The host sets this through WriteRecord() during the event.
    if (ci.invalidate)
        invalidate(&text, true);
}

// Returns true when the key is used up. Up, down, page, Home and End only choose a move, which is
// carried out after the switch; left and right act at once, and other keys go to the host as
// OwnerVKeyDown.
bool CArbor60Ctrl::keyDown(const ui::KeyInfo& key)
{
    TreeItem* s = store_.selected();
    int move = -1;
    switch (key.vk) {
    case ui::VK_PRIOR:
        move = kMovePageUp;
        break;
    case ui::VK_NEXT:
        move = kMovePageDown;
        break;
    case ui::VK_END:
        move = kMoveEnd;
        break;
    case ui::VK_HOME:
        move = kMoveHome;
        break;
    case ui::VK_UP:
        move = kMoveUp;
        break;
    case ui::VK_DOWN:
        move = kMoveDown;
        break;
    case ui::VK_LEFT:
        if (!s)
            return true;
        // The first press collapses the item, the next one goes to its parent.
        if (s->hasFlag(TreeItem::kExpanded)) {
            toggle(s);
        } else if (TreeItem* parent = s->parent) {
            // A top-level item has no parent to go to; taking "none" as the new
            // top row would blank the view, so the key does nothing there.
            select(parent, false);
            if (!(viewport_.Locate(parent) & kLocatedFully)) {
                viewport_.SetTop(parent);
                invalidate(nullptr, true);
            }
        }
        return true;
    case ui::VK_RIGHT:
        if (!s)
            return true;
        if (s->hasFlag(TreeItem::kExpanded)) {
            // An expanded item without children (ShowItem 5 on a leaf) has no
            // child to go to: nothing happens instead of scrolling to none.
            if (TreeItem* child = s->firstChild()) {
                select(child, false);
                if (!(viewport_.Locate(child) & kLocatedFully)) {
                    viewport_.ScrollToBottomItem(child);
                    invalidate(nullptr, true);
                }
            }
        } else if (s->hasChildren() && !s->hasFlag(TreeItem::kLocked)) {
            toggle(s);
        }
        return true;
    default: {
        // Shift+F10 is the keyboard's other way to an item's context menu: the
        // host hears it as the menu key.
        const int vk = key.vk == ui::VK_F10 && key.shift && !key.control && !key.alt ? int(ui::VK_APPS) : key.vk;
        events_.fire(DArbor60Events::OwnerVKeyDown, std::int32_t(vk), std::int32_t(key.repeatCount),
                     std::int32_t(key.flags));
        // Of the keys passed to the host, only the menu key counts as used up.
        return vk == ui::VK_APPS;
    }
    }
    bool scrolled = false;
    // select() ignores an item that is already selected, so holding a key down at the end of the
    // tree fires no further selection events.
    if (TreeItem* to = viewport_.MoveSelection(move, scrolled))
        select(to, false);
    if (scrolled)
        invalidate(nullptr, false);
    return true;
}

// ---- items -------------------------------------------------------------

int CArbor60Ctrl::measure(std::int32_t type, std::uint32_t data)
{
    // A 1 by 1 bitmap gives the host a device context with the GUI font to measure text in, so
    // this works before a window exists.
    ui::Bitmap screen(1, 1);
    ui::DeviceContext dc(&screen);
    dc.selectFont(ui::Font::defaultGui());
    ScopedContext hdc(&dc);
    Ar60MI mi;
    mi.hDC = hdc.handle();
    mi.lData = std::int32_t(data);
    mi.lType = type;
    mi.iconCellHeight = icons_.cellHeight();
    mi.textHeight = textHeight();
    // A proposal that the host may overwrite. The result is at least the icon height of the type:
    // with text 16 and icons 20 the proposal is 20, an answer of 12 still gives 20, and one of 40
    // gives 40.
    mi.itemHeight = std::max(textHeight(), icons_.cellHeight(type));
    mi.charWidth = charWidth();
    {
        ScopedRecord record(Ar60Kind::MI, &mi);
        events_.fire(DArbor60Events::OwnerMeasureItem, record.handle());
    }
    return std::max(icons_.cellHeight(type), int(mi.itemHeight));
}

// Completes a new item for InsertData() and InsertText(). The result is null if an event removed
// the item meanwhile, and the caller then answers handle 0.
TreeItem* CArbor60Ctrl::insert(TreeItem* item, long lFlags)
{
    if (!item)
        return nullptr;
    // The order of these tests matters, as later ones work on bits added by earlier ones. 0x10
    // (edit) becomes 0x1A with select and scroll, then 0x1B with expand. Together with gray, 0x30
    // ends as 0x2B: a grayed item can be selected on insertion but is not edited.
    unsigned f = static_cast<unsigned>(lFlags);
    if (f & kInsertEdit)
        f |= kInsertSelect | kInsertScroll;
    if (f & kInsertGray) {
        item->setFlag(TreeItem::kGrayed, true);
        f &= ~kInsertEdit;
    }
    if (f & kInsertScroll)
        f |= kInsertExpand;
    if (f & kInsertLock)
        item->setFlag(TreeItem::kLocked, true);
    // The viewport has to know of the item before select() asks it where the item is.
    viewport_.OnItemInserted(item, f);
    const Handle32 h = item->handle;
    if (f & kInsertSelect)
        select(item, false);
    if ((f & kInsertEdit) && store_.item(h)) {
        bool opened = false;
        InplaceEditItem(&opened);
    }
    invalidate(nullptr, true);
    return store_.item(h);
}

com::HRESULT CArbor60Ctrl::InsertData(long lType, long lData, unsigned hBehind, unsigned hParent, long lFlags,
                                      unsigned* result)
{
    *result = 0;
    // Checked before measuring, so the host is not asked about an item that cannot be placed. The
    // parent is looked at only when hBehind is 0.
    if ((hBehind && !item(hBehind)) || (!hBehind && hParent && !item(hParent)))
        return com::S_OK;
    const int height = measure(std::int32_t(lType), std::uint32_t(lData));
    // The host may have removed the item to insert behind during the event.
    TreeItem* t = store_.insertData(std::int32_t(lType), std::uint32_t(lData), hBehind, hParent);
    if (!t)
        return com::S_OK;
    t->height = height;
    *result = handleOf(insert(t, lFlags));
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::InsertText(long lType, const std::string& szText, unsigned hBehind, unsigned hParent,
                                      long lFlags, unsigned* result)
{
    *result = 0;
    TreeItem* t = store_.insertText(std::int32_t(lType), szText, hBehind, hParent);
    if (!t)
        return com::S_OK;
    // Text items get no OwnerMeasureItem: the font and the icons of their type set the height.
    t->height = std::max(icons_.cellHeight(t->type), textHeight());
    *result = handleOf(insert(t, lFlags));
    return com::S_OK;
}

// The place where OwnerDeleteItem is fired. For each item the store reports, the host hears of it
// first, and then the viewport learns of the item and its replacement. An open field goes first if
// its item is part of the subtree.
TreeItem* CArbor60Ctrl::removeSubtree(TreeItem* item)
{
    if (editOpen_ && store_.selected() && (store_.selected() == item || store_.selected()->isDescendantOf(item)))
        closeEditor();
    return store_.removeSubtree(item, [this](TreeItem& removed, TreeItem* replacement) {
        events_.fire(DArbor60Events::OwnerDeleteItem, std::int32_t(removed.data), std::int32_t(removed.type));
        viewport_.OnItemRemoved(&removed, replacement);
    });
}

// The root is read afresh in each round, since the old one is gone by then and the events may have
// changed the tree.
com::HRESULT CArbor60Ctrl::RemoveContent()
{
    closeEditor();
    viewport_.Reset();
    while (TreeItem* root = store_.root())
        removeSubtree(root);
    store_.setSelected(nullptr);
    invalidate(nullptr, false);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::RemoveItem(unsigned hItem, bool* result)
{
    TreeItem* t = item(hItem);
    *result = t != nullptr;
    if (!t)
        return com::S_OK;
    // The place to repaint from has to be found while the item still exists. The previous sibling,
    // or else the parent, is included because its lines or expand mark may change. If that row is
    // off screen, the item's own row serves, and failing that the whole window is repainted.
    TreeItem* prev = t->prevSibling();
    std::optional<int> from;
    if (!prev && t->parent)
        from = rowTop(t->parent);
    else if (prev)
        from = rowTop(prev);
    if (!from)
        from = rowTop(t);
    removeSubtree(t);
    // -1 is passed where the rows have changed but the height of the window has not.
    viewport_.Resize(-1);
    if (from)
        invalidateFrom(*from, false);
    else
        invalidate(nullptr, false);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::RemoveAllChilds(unsigned hItem, bool* result)
{
    TreeItem* t = item(hItem);
    *result = t != nullptr;
    if (!t)
        return com::S_OK;
    while (TreeItem* child = t->firstChild())
        removeSubtree(child);
    viewport_.Resize(-1);
    invalidate(nullptr, false);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::MoveItem(unsigned hItem, unsigned hBehind, bool* result)
{
    // Refused for handles that name nothing and for a target inside the
    // moved subtree, which would close the list into a loop. The same item
    // is left where it is, as a move onto itself.
    if (hItem != 0 && hItem == hBehind && item(hItem)) {
        *result = true;
        return com::S_OK;
    }
    *result = store_.moveItem(hItem, hBehind);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::SwapItem(unsigned hItem1, unsigned hItem2, bool* result)
{
    return com::answer(result, store_.swapItems(hItem1, hItem2));
}

// The result tells how the item was found: 3 fully on screen, 2 partly, 1 off screen, 0 for no
// item or one already selected, -1 if validation failed. Scrolling is left to the callers. The
// event comes last, and target is not read after it.
int CArbor60Ctrl::select(TreeItem* target, bool validate)
{
    TreeItem* old = store_.selected();
    if (!target || target == old)
        return 0;
    int res;
    const int located = viewport_.Locate(target);
    if (located != 0) {
        invalidateRow(target, true);
        res = (located & kLocatedFully) ? 3 : 2;
    } else {
        if (validate && store_.item(target->handle) != target)
            return -1;
        res = 1;
    }
    if (old)
        invalidateRow(old, true);
    store_.setSelected(target);
    // The last member carries the data of the item selected before, or 0 if there was none.
    Ar60SC sc{std::int32_t(target->data), std::int32_t(target->handle), old ? std::int32_t(old->data) : 0};
    ScopedRecord record(Ar60Kind::SC, &sc);
    events_.fire(DArbor60Events::OwnerSelectChanged, record.handle());
    return res;
}

// Handle 0 answers true and leaves the selection as it is. Without bValidate an unknown handle
// answers true as well, though nothing gets selected.
com::HRESULT CArbor60Ctrl::SelectItem(unsigned hItem, bool bValidate, bool* result)
{
    *result = true;
    if (hItem == 0)
        return com::S_OK;
    TreeItem* t = item(hItem);
    // Every handle is checked: one that names no item of this control is
    // never followed, with or without validation.
    if (!t) {
        *result = !bValidate;
        return com::S_OK;
    }
    *result = select(t, bValidate) != -1;
    return com::S_OK;
}

void CArbor60Ctrl::toggle(TreeItem* t)
{
    // toggleFlag() gives the new state: true means the item has just been opened.
    if (t->toggleFlag(TreeItem::kExpanded)) {
        viewport_.Resize(-1);
        if (auto y = rowTop(t))
            invalidateFrom(*y, false);
    } else {
        TreeItem* s = store_.selected();
        // A selection inside the closed part would have no row, so it moves up to the item. The
        // event fired by this may remove t, which is not used afterwards.
        if (s && s->isDescendantOf(t))
            select(t, false);
        viewport_.Resize(-1);
        invalidate(nullptr, true);
    }
}

// Answers true in every case, also for an unknown handle or command.
com::HRESULT CArbor60Ctrl::ShowItem(unsigned hItem, short nCommand, bool* result)
{
    *result = true;
    TreeItem* t = item(hItem);
    if (!t)
        return com::S_OK;
    // Sets the flag to the opposite first, so that toggle() ends in the wanted state whatever it
    // was before, and does its work on viewport, selection and repaint as well.
    auto setThenToggle = [this](TreeItem* i, bool expanded) {
        i->setFlag(TreeItem::kExpanded, !expanded);
        toggle(i);
    };
    // Negative commands become large numbers and end in the default branch: -1 turns into 65535.
    switch (static_cast<std::uint16_t>(nCommand)) {
    case 0:
        if (t->parent)
            setThenToggle(t->parent, false);
        break;
    case 1:
    case 2: {
        // The repaint starts at the ancestor given back, or at the item itself if there is none.
        // Command 2 also centres the item, command 1 does not.
        TreeItem* highest = t->expandAncestors();
        if (nCommand == 1)
            viewport_.Resize(-1);
        else
            viewport_.Center(t);
        if (auto y = rowTop(highest ? highest : t))
            invalidateFrom(*y, false);
        break;
    }
    case 3:
    case 4:
        t->setFlag(TreeItem::kLocked, nCommand == 3);
        invalidateRow(t, false);
        break;
    case 5:
    case 6:
        setThenToggle(t, nCommand == 5);
        break;
    case 7:
    case 8:
        // Both commands take off the lock as well.
        t->setFlag(TreeItem::kGrayed, nCommand == 7);
        t->setFlag(TreeItem::kLocked, false);
        invalidateRow(t, false);
        break;
    default:
        break;
    }
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::CountItems(unsigned hItem, short nWhat, long* result)
{
    return com::answer(result, store_.countItems(hItem, nWhat));
}

com::HRESULT CArbor60Ctrl::Redraw(short nMode)
{
    // nMode is a set of bits. 8 comes first, so that the repaint works with updated rows. 1 covers
    // the whole client area, so 4 (the selected row) counts only without it. 2 adds the frame and
    // paints before the call returns. For example, 12 updates the rows and repaints the selected
    // one.
    if (nMode & 8)
        viewport_.Resize(-1);
    if (nMode & 1)
        invalidate(nullptr, false);
    else if (nMode & 4)
        invalidateRow(store_.selected(), false);
    if ((nMode & 2) && window_) {
        window_->invalidateFrame();
        window_->invalidate(nullptr, false);
        window_->updateNow();
    }
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::MeasureItems()
{
    // Follows the next links, so items under collapsed parents are measured too. Text items keep
    // their height.
    for (TreeItem* t = store_.root(); t; t = t->next)
        if (t->isDataItem()) {
            const Handle32 h = t->handle;
            const int height = measure(t->type, t->data);
            // The host may remove items while measuring: start over from what is left.
            if (store_.item(h) != t)
                break;
            t->height = height;
        }
    // Row heights may differ now, so the viewport is worked out again for the same client height.
    viewport_.Resize(viewport_.clientHeight());
    invalidate(nullptr, false);
    return com::S_OK;
}

// ---- navigation --------------------------------------------------------

com::HRESULT CArbor60Ctrl::GetData(unsigned hItem, long* result)
{
    // This and the following lookups answer 0 for a handle that names nothing. For data and type,
    // a stored 0 looks the same.
    TreeItem* t = item(hItem);
    return com::answer(result, t ? std::int32_t(t->data) : 0);
}

com::HRESULT CArbor60Ctrl::GetType(unsigned hItem, long* result)
{
    TreeItem* t = item(hItem);
    return com::answer(result, t ? t->type : 0);
}

com::HRESULT CArbor60Ctrl::GetLastChild(unsigned hParent, unsigned* result)
{
    TreeItem* t = item(hParent);
    return com::answer(result, t ? handleOf(t->lastChild()) : 0);
}

com::HRESULT CArbor60Ctrl::GetFirstChild(unsigned hParent, unsigned* result)
{
    TreeItem* t = item(hParent);
    return com::answer(result, t ? handleOf(t->firstChild()) : 0);
}

com::HRESULT CArbor60Ctrl::GetNextSameParent(unsigned hItem, unsigned* result)
{
    TreeItem* t = item(hItem);
    return com::answer(result, t ? handleOf(t->nextSibling()) : 0);
}

com::HRESULT CArbor60Ctrl::GetPrevSameParent(unsigned hItem, unsigned* result)
{
    TreeItem* t = item(hItem);
    return com::answer(result, t ? handleOf(t->prevSibling()) : 0);
}

com::HRESULT CArbor60Ctrl::GetRoot(unsigned* result) { return com::answer(result, handleOf(store_.root())); }

com::HRESULT CArbor60Ctrl::GetSelected(unsigned* result) { return com::answer(result, handleOf(store_.selected())); }

com::HRESULT CArbor60Ctrl::GetParent(unsigned hItem, unsigned* result)
{
    TreeItem* t = item(hItem);
    return com::answer(result, t ? handleOf(t->parent) : 0);
}

com::HRESULT CArbor60Ctrl::FindItem(long lData, unsigned* result)
{
    return com::answer(result, handleOf(store_.findData(std::uint32_t(lData))));
}

// Follows the link that MeasureItems() walks, so the result may be a child or belong to another
// parent, while GetNextSameParent() stays among siblings.
com::HRESULT CArbor60Ctrl::GetNext(unsigned hItem, unsigned* result)
{
    TreeItem* t = item(hItem);
    return com::answer(result, t ? handleOf(t->next) : 0);
}

com::HRESULT CArbor60Ctrl::GetNextSubItem(unsigned hStep, unsigned hBelowParent, unsigned* result)
{
    return com::answer(result, handleOf(store_.nextSubItem(hStep, hBelowParent)));
}

com::HRESULT CArbor60Ctrl::GetTopmost(unsigned hItem, unsigned* result)
{
    TreeItem* t = item(hItem);
    return com::answer(result, t ? handleOf(t->topmost()) : 0);
}

com::HRESULT CArbor60Ctrl::GetModuleHandles(com::Variant* result)
{
    return com::answer(result, com::Variant(modules::ownModuleHandle()));
}

// ---- properties --------------------------------------------------------

com::HRESULT CArbor60Ctrl::GetFont(com::Variant* font)
{
    return com::answer(font, com::Variant(static_cast<com::IDispatch*>(font_.get())));
}

com::HRESULT CArbor60Ctrl::PutFont(com::IDispatch* font)
{
    if (!font)
        return com::E_INVALIDARG;
    // Builds a new font from the description, so the control does not share the caller's object.
    // Row heights stay as they are, because readMetrics() goes by the default GUI font.
    font_ = com::StdFont::create(com::StdFont::DescOf(font));
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::GetIndent(short* value) { return com::answer(value, static_cast<short>(indent_)); }

com::HRESULT CArbor60Ctrl::PutIndent(short value)
{
    // 13 is the least: 12 becomes 13, 20 stays 20. Creating an icon list sets the indent anew.
    indent_ = value > 12 ? value : 13;
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::GetFrameCtrl(short* value) { return com::answer(value, frame_.style()); }

com::HRESULT CArbor60Ctrl::PutFrameCtrl(short value)
{
    frame_.setStyle(value);
    if (window_)
        window_->setFrameWidth(frame_.width());
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::GetFrameTypeIcons(short* value) { return com::answer(value, icons_.frame().style()); }

com::HRESULT CArbor60Ctrl::PutFrameTypeIcons(short value)
{
    icons_.frame().setStyle(value);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::GetFrameCtrlColor(long* value) { return com::answer(value, std::int32_t(frame_.colour())); }

com::HRESULT CArbor60Ctrl::PutFrameCtrlColor(long value)
{
    // The colour is translated before it is stored, so GetFrameCtrlColor() may give back another
    // number than the one passed in.
    frame_.setColour(ui::translateColor(std::uint32_t(value)));
    if (window_)
        window_->invalidateFrame();
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::GetFrameTypeIconsColor(long* value)
{
    return com::answer(value, std::int32_t(icons_.frame().colour()));
}

com::HRESULT CArbor60Ctrl::PutFrameTypeIconsColor(long value)
{
    icons_.frame().setColour(ui::translateColor(std::uint32_t(value)));
    return com::S_OK;
}

// ---- type icons --------------------------------------------------------

const ui::Bitmap* CArbor60Ctrl::bitmap(long handle) const
{
    auto it = module().bitmaps.find(Handle32(handle));
    return it == module().bitmaps.end() ? nullptr : it->second.get();
}

void CArbor60Ctrl::afterIconList(bool ok)
{
    const int cell = icons_.cellWidth();
    // From 16 on, the indent follows the icon width: 24 gives 24, while 12 or a failed creation
    // gives 15. This replaces a value set by PutIndent().
    indent_ = ok && cell >= 16 ? cell : 15;
}

com::HRESULT CArbor60Ctrl::TypeIconsCreateM(long hBitmap, long lGridHeight, bool* result)
{
    return TypeIconsCreate(hBitmap, lGridHeight, true, false, 0, result);
}

com::HRESULT CArbor60Ctrl::TypeIconsCreate(long hBitmap, long lGridHeight, bool bMask, bool bShadow, long colShadow,
                                           bool* result)
{
    *result = icons_.createFromStrip(bitmap(hBitmap), int(lGridHeight), bMask, bShadow, ui::ColorRef(colShadow));
    afterIconList(*result);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::TypeIconsCreateME(long nImages, long nWidth, long nHeight, bool* result)
{
    // The first argument is the image width, the second the initial room.
    (void)nWidth;
    *result = icons_.createEmpty(int(nImages), int(nHeight));
    afterIconList(*result);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::TypeIconReplaceM(long hInstance, long nImage, long lPictureId, long lMaskId, bool* result)
{
    *result = false;
    // A missing image is the only case answered with false. If the module or its resources cannot
    // be found, the answer is true and the icon stays as it was.
    if (!icons_.hasIcon(int(nImage)))
        return com::S_OK;
    *result = true;
    const std::string path = modules::modulePathOfHandle(std::int32_t(hInstance));
    res::ResourceFile file;
    if (path.empty() || !res::loadResourcesOfFile(path, file))
        return com::S_OK;
    // Resource numbers have 16 bits, so only the low half of id counts. A missing resource gives a
    // null bitmap, which is handed on as a null pointer below.
    auto load = [&file](long id) {
        const res::ResourceEntry* e = file.find(res::ResType::Bitmap, res::ResId(std::uint16_t(id)));
        return e ? ui::Bitmap::fromDib(e->data.data(), e->data.size()) : ui::Bitmap();
    };
    const ui::Bitmap picture = load(lPictureId);
    const ui::Bitmap mask = load(lMaskId);
    icons_.replace(int(nImage), picture.isNull() ? nullptr : &picture, mask.isNull() ? nullptr : &mask);
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::TrackPopupMenu(long hMenu, long, long* result)
{
    *result = 0;
    // An unknown menu handle leaves the result at 0. The unnamed argument has no effect, since the
    // menu opens at the mouse pointer.
    QMenu* menu = module().menus.get(Handle32(hMenu));
    if (menu)
        *result = ui::dialogs().trackPopupMenu(menu, QCursor::pos());
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::AboutBox()
{
    showAboutBox(window_.data());
    return com::S_OK;
}

// ---- IArbor60Native ----------------------------------------------------

com::HRESULT CArbor60Ctrl::ReadRecord(Handle32 record, Ar60Kind kind, void* out)
{
    // Works only while the event that carries the handle is running. The kind has to match because
    // the copies below cast untyped pointers, and out must point to a structure of that same kind.
    auto* slot = module().records.get(record);
    if (!slot || slot->first != kind || !out)
        return com::E_INVALIDARG;
    switch (kind) {
    case Ar60Kind::DI:
        *static_cast<Ar60DI*>(out) = *static_cast<Ar60DI*>(slot->second);
        break;
    case Ar60Kind::MI:
        *static_cast<Ar60MI*>(out) = *static_cast<Ar60MI*>(slot->second);
        break;
    case Ar60Kind::CI:
        *static_cast<Ar60CI*>(out) = *static_cast<Ar60CI*>(slot->second);
        break;
    case Ar60Kind::SC:
        *static_cast<Ar60SC*>(out) = *static_cast<Ar60SC*>(slot->second);
        break;
    case Ar60Kind::IPED:
        *static_cast<Ar60IPED*>(out) = *static_cast<Ar60IPED*>(slot->second);
        break;
    }
    return com::S_OK;
}

com::HRESULT CArbor60Ctrl::WriteRecord(Handle32 record, Ar60Kind kind, const void* in)
{
    // Copies single fields instead of the whole record, so the host can change what it is asked
    // for but not, say, the item's data. Writing to a DI or SC record succeeds and changes
    // nothing.
    auto* slot = module().records.get(record);
    if (!slot || slot->first != kind || !in)
        return com::E_INVALIDARG;
    switch (kind) {
    case Ar60Kind::MI:
        static_cast<Ar60MI*>(slot->second)->itemHeight = static_cast<const Ar60MI*>(in)->itemHeight;
        break;
    case Ar60Kind::CI:
        static_cast<Ar60CI*>(slot->second)->invalidate = static_cast<const Ar60CI*>(in)->invalidate;
        break;
    case Ar60Kind::IPED: {
        auto* to = static_cast<Ar60IPED*>(slot->second);
        const auto* from = static_cast<const Ar60IPED*>(in);
        // With -1 here the host says no: there is no field to edit in setupField(), or the value
        // is refused in finishField().
        to->lField = from->lField;
        to->edit = from->edit;
        to->value = from->value;
        to->invalidate = from->invalidate;
        break;
    }
    case Ar60Kind::DI:
    case Ar60Kind::SC:
        break; // nothing of these is the host's to write
    }
    return com::S_OK;
}

ui::DeviceContext* CArbor60Ctrl::DeviceContextOf(Handle32 hDC) { return module().contexts.get(hDC); }

Handle32 CArbor60Ctrl::AddBitmap(const QImage& image, bool monochrome)
{
    auto b = std::make_unique<ui::Bitmap>(ui::Bitmap::fromImage(image));
    if (monochrome && !b->isNull()) {
        auto mono = std::make_unique<ui::Bitmap>(b->width(), b->height(), true);
        for (int y = 0; y < b->height(); ++y)
            for (int x = 0; x < b->width(); ++x)
                mono->setPixel(x, y, b->pixel(x, y));
        b = std::move(mono);
    }
    ModuleState& m = module();
    // Passes over 0 and, once the counter has wrapped, over numbers that are still in use.
    do
        ++m.nextBitmap;
    while (m.nextBitmap == 0 || m.bitmaps.count(m.nextBitmap));
    m.bitmaps.emplace(m.nextBitmap, std::move(b));
    return m.nextBitmap;
}

bool CArbor60Ctrl::DeleteBitmap(Handle32 hBitmap) { return module().bitmaps.erase(hBitmap) != 0; }

Handle32 CArbor60Ctrl::AddMenu(QMenu* menu) { return menu ? module().menus.add(menu) : 0; }

bool CArbor60Ctrl::RemoveMenu(Handle32 hMenu) { return module().menus.remove(hMenu); }

// ---- in-place field editor ---------------------------------------------

com::HRESULT CArbor60Ctrl::InplaceEditItem(bool* result) { return InplaceEditField(-1, 0, result); }

bool CArbor60Ctrl::setupField()
{
    TreeItem* s = store_.selected();
    if (!s || s->hasFlag(TreeItem::kGrayed))
        return false;
    const auto top = rowTop(s);
    if (!top) {
        closeEditor();
        return false;
    }
    const Handle32 h = s->handle;
    const Ar60DI di = layout(*s, *top);
    iped_.invalidate = 0;
    // Kept for finishField(), which may have to repaint the text after the host has changed
    // iped_.edit.
    editTextRect_ = {di.text.left, di.text.top, di.text.right, di.text.bottom};
    iped_.textHeight = textHeight();
    iped_.charWidth = charWidth();
    iped_.edit = di.text;
    iped_.lData = std::int32_t(s->data);
    iped_.lType = s->type;
    {
        ScopedRecord record(Ar60Kind::IPED, &iped_);
        events_.fire(DArbor60Events::InplaceEditSetup, record.handle());
    }
    if (iped_.lField == -1 || store_.item(h) != s) {
        closeEditor();
        return false;
    }
    // The rectangle is taken as relative to the corner of the text: a left of 5 on a text that
    // starts at 100 puts the field at 105.
    iped_.edit = {iped_.edit.left + editTextRect_.left, iped_.edit.top + editTextRect_.top,
                  iped_.edit.right + editTextRect_.left, iped_.edit.bottom + editTextRect_.top};
    // Our texts have no null form: an empty text stands for the null BSTR.
    const std::string* text = iped_.value.text();
    if (text && text->empty() && s->isTextItem())
        iped_.value = com::Variant(s->text);
    return true;
}

com::HRESULT CArbor60Ctrl::InplaceEditField(long lField, long lCursorPos, bool* result)
{
    *result = false;
    if (editOpen_)
        closeEditor();
    // -1, as passed by InplaceEditItem(), leaves the choice of the field to the host.
    iped_.lField = std::int32_t(lField);
    iped_.value.clear();
    if (!setupField() || !window_)
        return com::S_OK;
    // The edit window is made once, then hidden and shown again. Its callbacks read iped_ when a
    // key arrives, so they go by the value type of the current field.
    if (!edit_) {
        edit_ = new ui::EditWindow(window_.data());
        edit_->onKeyDown = [this](const ui::KeyInfo& key) { return editorKey(key); };
        edit_->acceptChar = [this](char32_t ch) { return acceptsChar(iped_.value.vt(), ch); };
        edit_->onCharRefused = [this](char32_t ch) { tellRefusedChar(ch); };
        // Losing the focus commits the value as Return does, but does not call the focus back to
        // the tree.
        edit_->onFocusLost = [this] { leaveField(); };
        QObject::connect(edit_.data(), &QLineEdit::textChanged, edit_.data(), [this](const QString& now) {
            std::string text = now.toStdString();
            // Gets the text before and after the change, so that the remembered signs can move
            // along with it.
            swallowedSigns_.follow(editText_, text);
            editText_ = std::move(text);
        });
    }
    // Must come before fillEdit(), which does nothing while no field is open.
    editOpen_ = true;
    fillEdit(int(lCursorPos));
    *result = true;
    return com::S_OK;
}

void CArbor60Ctrl::fillEdit(int caret)
{
    if (!edit_ || !editOpen_ || !window_)
        return;
    // The field's rectangle is in client coordinates, so the origin of the client area is added to
    // place the edit window within its parent.
    const ui::Point o = window_->clientOrigin();
    edit_->setGeometry(iped_.edit.left + o.x, iped_.edit.top + o.y, iped_.edit.right - iped_.edit.left,
                       iped_.edit.bottom - iped_.edit.top);
    edit_->setModified(false);
    edit_->setTextUtf8(editTextOf(iped_.value));
    // Has to follow setTextUtf8(): its textChanged handler still works with the signs and the text
    // of the former field.
    swallowedSigns_.clear();
    editText_ = edit_->textUtf8();
    edit_->setCaret(caret);
    edit_->show();
    edit_->setFocus(Qt::OtherFocusReason);
}

// Reads the typed text into iped_ and offers it to the host. False means that the host refused and
// the field is still open; on true, closing or refilling it is up to the caller.
bool CArbor60Ctrl::finishField(bool stayOnItem)
{
    // The event may show a dialog and so take the focus from the edit window. With finishing_ set,
    // leaveField() then does not start a second commit. The former value is put back at the end,
    // so nested calls do not clear it too early.
    const bool wasFinishing = std::exchange(finishing_, true);
    const Ar60IPED before = iped_;
    bool refused = false;
    if (editOpen_ && edit_) {
        iped_.modified = edit_->isModified() ? 1 : 0;
        iped_.value = valueFromEditText(iped_.value.vt(), edit_->textUtf8(), swallowedSigns_);
    }
    // An unchanged text is not reported, so it cannot be refused either.
    if (iped_.modified) {
        ScopedRecord record(Ar60Kind::IPED, &iped_);
        events_.fire(DArbor60Events::InplaceEditChanged, record.handle(), stayOnItem);
        // The host refused the value: the field, its type and the text as
        // typed stay for the correction.
        refused = iped_.lField == -1 && editOpen_;
    }
    if (iped_.invalidate) {
        invalidate(&editTextRect_, true);
        iped_.invalidate = 0;
    }
    // Undoes the host's -1 and the converted value, so the field keeps its number and its value
    // type for the next try.
    if (refused) {
        iped_.lField = before.lField;
        iped_.value = before.value;
    }
    finishing_ = wasFinishing;
    return !refused;
}

// True lets the caller go on: nothing was open, a commit is already running, or the host took the
// value and the field is closed.
bool CArbor60Ctrl::leaveField()
{
    if (!editOpen_ || finishing_)
        return true;
    if (!finishField(true))
        return false;
    closeEditor();
    return true;
}

bool CArbor60Ctrl::FinishInplaceEdit() { return leaveField(); }

// With "125" in an integer field and the caret at 2, a typed comma is noted at position 2 and the
// text stays "125"; finishField() hands the note to valueFromEditText(). With text selected the
// start of the selection counts, as that is where the sign would have gone.
void CArbor60Ctrl::tellRefusedChar(char32_t ch)
{
    // A number field never changes the number silently: a status tip goes
    // up from the field saying which key it did not take and what it takes;
    // the host shows it (the profile editor next to the field), else the
    // window's status bar does.
    const bool integer = iped_.value.vt() == com::VT_I4 || iped_.value.vt() == com::VT_I2;
    // A decimal sign is kept aside, so that the host learns what was typed.
    if (integer && (ch == '.' || ch == ',') && edit_)
        swallowedSigns_.add(std::size_t(edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition()),
                            char(ch));
    const auto format = loadArbor60String(integer ? IDS_CHAR_REFUSED_INTEGER : IDS_CHAR_REFUSED_DECIMAL);
    if (!format || !edit_)
        return;
    QStatusTipEvent tip(QString::fromStdString(refusedCharText(*format, ch)));
    // sendEvent() delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(edit_.data(), &tip);
    toldRefusedChar_ = true;
}

// Drops the typed text; callers that want to keep it run finishField() first.
void CArbor60Ctrl::closeEditor()
{
    if (!editOpen_)
        return;
    // Cleared before hide(), which takes the focus from the edit window and so runs leaveField().
    // That then finds no open field and does not commit the dropped text.
    editOpen_ = false;
    // An empty tip takes the message down again; it is sent only if a refused key has put one up.
    if (std::exchange(toldRefusedChar_, false) && edit_) {
        QStatusTipEvent tip{QString()};
        QCoreApplication::sendEvent(edit_.data(), &tip);
    }
    if (edit_) {
        edit_->setModified(false);
        edit_->hide();
    }
    invalidate(nullptr, false);
}

void CArbor60Ctrl::focusControl()
{
    if (window_)
        window_->takeFocus();
}

// Return commits, Escape drops the text, Tab and Down go forward, Shift+Tab and Up go back. These
// keys count as used up even when the host refuses the value and the field stays open.
bool CArbor60Ctrl::editorKey(const ui::KeyInfo& key)
{
    switch (key.vk) {
    case ui::VK_RETURN:
        if (finishField(true)) {
            closeEditor();
            focusControl();
        }
        return true;
    case ui::VK_ESCAPE:
        closeEditor();
        focusControl();
        return true;
    case ui::VK_TAB:
        step(key.shift ? -1 : 1);
        return true;
    case ui::VK_DOWN:
        step(1);
        return true;
    case ui::VK_UP:
        step(-1);
        return true;
    default:
        return false;
    }
}

// Asks the host first for another field of the same item, then for one in the neighbouring visible
// row. If neither works out, the editor closes and the tree takes the focus.
void CArbor60Ctrl::step(int direction)
{
    TreeItem* s = store_.selected();
    if (!s)
        return;
    if (iped_.lField != -1) {
        // Both go out by reference: the host puts in the field to go to and sets ok to a nonzero
        // value to agree.
        std::int32_t field = iped_.lField, ok = 0;
        events_.fire(DArbor60Events::InplaceEditScrollField, std::int32_t(s->data), std::int32_t(s->type),
                     std::int32_t(direction), com::Variant::byRef(&field), com::Variant::byRef(&ok));
        if (ok) {
            if (!finishField(true))
                return;
            // Set only after finishField(), whose event still has to name the field being left.
            iped_.lField = field;
            if (setupField())
                fillEdit(0);
            return;
        }
        if (!finishField(false))
            return;
        iped_.lField = field;
        // Read again, because the event in finishField() may have changed the selection.
        s = store_.selected();
    }
    TreeItem* target = s ? (direction < 0 ? s->prevVisible() : s->nextVisible()) : nullptr;
    if (target) {
        const Handle32 h = target->handle;
        std::int32_t field = iped_.lField, ok = 0;
        events_.fire(DArbor60Events::InplaceEditScrollInto, std::int32_t(target->data), std::int32_t(target->type),
                     std::int32_t(direction), com::Variant::byRef(&field), com::Variant::byRef(&ok));
        // The tests run from left to right, so the value is committed only if the host agreed and
        // the target still exists.
        if (ok && store_.item(h) == target && finishField(true)) {
            iped_.lField = field;
            bool scrolled = false;
            viewport_.MoveSelection(direction < 0 ? kMoveUp : kMoveDown, scrolled);
            if (scrolled && window_) {
                window_->invalidate(nullptr, false);
                // Painted at once, so that the scrolled rows are in place before the field opens
                // over them.
                window_->updateNow();
            }
            select(target, false);
            // select() has fired an event as well, so the target is looked up again. Its row must
            // be fully on screen, or no field is opened over it.
            if (store_.item(h) == target && (viewport_.Locate(target) & kLocatedFully) && setupField()) {
                fillEdit(0);
                return;
            }
        }
    }
    closeEditor();
    focusControl();
}

} // namespace mox::tree
