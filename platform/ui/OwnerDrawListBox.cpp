/*
 * Keeps a column of entries with different heights, paints the visible ones through the owner's
 * callbacks and turns mouse, key and scroll bar input into a selection and a first visible entry.
 * Both positions are entry indices; pixel places are summed from the heights, starting at top_,
 * when they are needed. Adding, removing, resizing and scrolling go through updateScroll, which
 * brings top_ back into range and sets the scroll bar. User input and setCurrentIndex meet in
 * select, which also decides whether the owner is told.
 */
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/WindowStyles.h"

#include "platform/ui/SysColors.h"

#include <algorithm>

namespace mox::ui {

OwnerDrawListBox::OwnerDrawListBox(QWidget* parent) : Window(parent) {}

int OwnerDrawListBox::addItem(std::uint32_t data)
{
    if (count() >= capacity_)
        return -1;
    // The owner is asked before the entry is added, so count() does not include it yet; a full
    // list is refused without asking.
    int h = measureItem ? measureItem(data) : 0;
    if (h <= 0)
        h = Font::defaultGui().metrics().height;
    items_.push_back({data, h});
    updateScroll();
    invalidate(nullptr, false);
    return count() - 1;
}

bool OwnerDrawListBox::deleteItem(int index)
{
    if (index < 0 || index >= count())
        return false;
    items_.erase(items_.begin() + index);
    // The selection stays on the same entry: with 5 selected, deleting 2 makes it 4. Deleting the
    // selected entry leaves none, and onSelectionChange is not called.
    if (current_ == index)
        current_ = -1;
    else if (current_ > index)
        --current_;
    top_ = std::clamp(top_, 0, std::max(0, count() - 1));
    updateScroll();
    invalidate(nullptr, true);
    return true;
}

void OwnerDrawListBox::clear()
{
    items_.clear();
    current_ = -1;
    top_ = 0;
    updateScroll();
    invalidate(nullptr, true);
}

std::uint32_t OwnerDrawListBox::itemData(int index) const
{
    return index >= 0 && index < count() ? items_[std::size_t(index)].data : 0;
}

bool OwnerDrawListBox::setItemData(int index, std::uint32_t data)
{
    if (index < 0 || index >= count())
        return false;
    items_[std::size_t(index)].data = data;
    return true;
}

int OwnerDrawListBox::itemHeight(int index) const
{
    return index >= 0 && index < count() ? items_[std::size_t(index)].height : -1;
}

// Counts the entries that fit whole. The result is 0 when the first alone is taller than the
// window, so callers that need a page size take at least 1.
int OwnerDrawListBox::fullyVisibleFrom(int top) const
{
    const int h = clientRect().height();
    int n = 0, y = 0;
    for (int i = std::max(top, 0); i < count(); ++i) {
        y += items_[std::size_t(i)].height;
        if (y > h)
            break;
        ++n;
    }
    return n;
}

void OwnerDrawListBox::updateScroll()
{
    // The last position that still fills the window from the top.
    int lastTop = count() - 1;
    int y = 0;
    // Walks up from the last entry until the window is full. With five entries of 30 in a height
    // of 100, entries 4, 3 and 2 take 90 and entry 1 would make 120, so lastTop is 2.
    for (int i = count() - 1; i >= 0; --i) {
        y += items_[std::size_t(i)].height;
        if (y > clientRect().height())
            break;
        lastTop = i;
    }
    // An empty list gives -1 here, and clamp needs an upper bound not below the lower one.
    lastTop = std::max(lastTop, 0);
    top_ = std::clamp(top_, 0, lastTop);
    const int page = std::max(1, fullyVisibleFrom(top_));
    setScrollInfo({0, count() - 1, page, top_});
    showScrollBar(count() > 0 && (top_ > 0 || fullyVisibleFrom(0) < count()));
}

void OwnerDrawListBox::setTopIndex(int index)
{
    top_ = index;
    updateScroll();
    invalidate(nullptr, true);
}

void OwnerDrawListBox::ensureVisible(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index < top_) {
        top_ = index;
    } else {
        // Scrolls down no further than needed: with entries of 30 in a height of 100, index 4
        // moves top_ from 0 to 2. An entry taller than the window never fits, so the loop also
        // stops once it is at the top.
        while (top_ < index && top_ + fullyVisibleFrom(top_) <= index)
            ++top_;
    }
    updateScroll();
}

// An index of -1 clears the selection and leaves the scroll position alone. The callback comes
// last, when selection and scroll position are already up to date, and is skipped if the entry was
// selected before.
void OwnerDrawListBox::select(int index, bool byUser)
{
    if (index < -1 || index >= count())
        return;
    const bool changed = index != current_;
    current_ = index;
    ensureVisible(index);
    invalidate(nullptr, false);
    if (changed && byUser && onSelectionChange)
        onSelectionChange(index);
}

void OwnerDrawListBox::setCurrentIndex(int index) { select(index, false); }

Rect OwnerDrawListBox::itemRect(int index) const
{
    if (index < top_ || index >= count())
        return {};
    const Rect c = clientRect();
    int y = 0;
    for (int i = top_; i < index; ++i) {
        y += items_[std::size_t(i)].height;
        if (y >= c.height())
            return {};
    }
    return {0, y, c.width(), y + items_[std::size_t(index)].height};
}

int OwnerDrawListBox::indexAt(Point p) const
{
    const Rect c = clientRect();
    if (!c.contains(p))
        return -1;
    int y = 0;
    for (int i = top_; i < count() && y < c.height(); ++i) {
        const int h = items_[std::size_t(i)].height;
        if (p.y >= y && p.y < y + h)
            return i;
        y += h;
    }
    return -1;
}

void OwnerDrawListBox::onPaint(DeviceContext& dc, const Rect& invalid)
{
    const Rect c = clientRect();
    int y = 0;
    for (int i = top_; i < count() && y < c.height(); ++i) {
        const Entry& e = items_[std::size_t(i)];
        ListDrawItem item{
            i, e.data, {0, y, c.width(), y + e.height}, i == current_, i == current_ && hasFocus(), !isEnabled()};
        // Advanced before the test, so that skipped entries still take up their space.
        y += e.height;
        if (!item.rect.intersects(invalid))
            continue;
        dc.fillRect(item.rect, Brush::sys(COLOR_WINDOW));
        if (drawItem) {
            // Restored afterwards, so that state the owner sets for one entry does not carry over
            // to the next.
            int saved = dc.save();
            drawItem(dc, item);
            dc.restore(saved);
        }
    }
    // Background erasing is answered without painting, so the area below the last entry is filled
    // here.
    if (y < c.height())
        dc.fillRect({0, y, c.width(), c.height()}, Brush::sys(COLOR_WINDOW));
}

void OwnerDrawListBox::setBorder(bool on) { setFrameWidth(on ? 2 : 0); }

void OwnerDrawListBox::onNcPaint(DeviceContext& dc, const Rect& windowRect)
{
    Rect edge = windowRect;
    dc.drawEdge(edge, EDGE_SUNKEN, BF_RECT);
}

bool OwnerDrawListBox::onEraseBackground(DeviceContext&) { return true; } // painting covers everything

void OwnerDrawListBox::onLButtonDown(Point p, unsigned)
{
    takeFocus();
    int i = indexAt(p);
    if (i >= 0)
        select(i, true);
}

void OwnerDrawListBox::onLButtonDblClk(Point p, unsigned)
{
    int i = indexAt(p);
    if (i >= 0)
        select(i, true);
    // A double click below the entries reports the current selection, which can be -1.
    if (onDoubleClick)
        onDoubleClick(i >= 0 ? i : current_);
}

bool OwnerDrawListBox::onKeyDown(const KeyInfo& key)
{
    if (count() == 0)
        return false;
    // With no selection (-1), Up and Down both lead to entry 0.
    int i = current_;
    switch (key.vk) {
    case VK_UP:
        i = std::max(0, current_ - 1);
        break;
    case VK_DOWN:
        i = std::min(count() - 1, current_ + 1);
        break;
    case VK_HOME:
        i = 0;
        break;
    case VK_END:
        i = count() - 1;
        break;
    case VK_PRIOR:
        // A page key moves one entry less than fits whole, 2 when 3 fit, and at least 1 so that it
        // still moves when entries are tall.
        i = std::max(0, current_ - std::max(1, fullyVisibleFrom(top_) - 1));
        break;
    case VK_NEXT:
        i = std::min(count() - 1, current_ + std::max(1, fullyVisibleFrom(top_) - 1));
        break;
    default:
        return false;
    }
    select(i, true);
    return true;
}

void OwnerDrawListBox::onSetFocus() { invalidate(nullptr, false); }
void OwnerDrawListBox::onKillFocus() { invalidate(nullptr, false); }

void OwnerDrawListBox::onSize(int, int)
{
    updateScroll();
    invalidate(nullptr, false);
}

void OwnerDrawListBox::onVScroll(int code, int thumbPos)
{
    int top = top_;
    const int page = std::max(1, fullyVisibleFrom(top_));
    switch (code) {
    case SB_LINEUP:
        --top;
        break;
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        top = thumbPos;
        break;
    case SB_TOP:
        top = 0;
        break;
    case SB_BOTTOM:
        top = count();
        break;
    default:
        return;
    }
    // Steps may leave the range, such as -1 or count(); updateScroll clamps them.
    setTopIndex(top);
}

OwnerDrawListBox* makeTemplateListBox(const DialogItem& item, QWidget* parent)
{
    auto* list = new OwnerDrawListBox(parent);
    list->setBorder((item.style & WS_BORDER) || (item.exStyle & WS_EX_CLIENTEDGE));
    return list;
}

} // namespace mox::ui

// The class's meta-object code, generated from its header.
#include "moc_OwnerDrawListBox.cpp"
