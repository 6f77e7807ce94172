/*
 * Keeps a window of rows between top_ and bottom_ and the scroll numbers in info_ that describe
 * it. A movement picks a new top or bottom row, fills the client height from there by adding row
 * heights, corrects the position, and ends in Apply(), which hands the result to the host. The
 * helpers each update only a part: SetBottom() leaves the position alone, and only Resize()
 * recounts the maximum from the list. The store is asked just for its root and selection; the
 * selection is never changed here.
 */
#include "controls/tree/TreeViewport.h"

#include "controls/tree/TreeStore.h"

namespace mox::tree {

CTreeViewport::CTreeViewport(const TreeStore& store, TreeViewportHost* host) : store_(store), host_(host)
{
    info_ = {0, 0, 0, 0};
}

void CTreeViewport::Reset()
{
    // A maximum of -1 stands for an empty list, and it makes Apply() hide the bar. ComputeRange()
    // arrives at the same value when there is no top row.
    top_ = bottom_ = nullptr;
    info_ = {0, -1, 0, 0};
    Apply();
}

void CTreeViewport::ComputePos()
{
    int pos = 0;
    for (TreeItem* t = top_ ? top_->prevVisible() : nullptr; t; t = t->prevVisible())
        ++pos;
    info_.pos = pos;
}

// Returns the pixels left below the last row, or 0 as soon as a row does not fit. With a height of
// 50 and rows of 20, three rows give page 2 and return 0, while two rows give page 2 and return
// 10.
int CTreeViewport::ComputePage()
{
    // Set before the loop so that a top row taller than the window is still the bottom row, with
    // page 0.
    bottom_ = top_;
    info_.page = 0;
    int total = 0;
    for (TreeItem* t = top_; t; t = t->nextVisible()) {
        total += t->rowHeight();
        if (total > clientHeight_)
            return 0;
        ++info_.page;
        bottom_ = t;
    }
    return clientHeight_ - total;
}

// Needs pos, page and bottom_ to be current, so ComputePos() and ComputePage() come first. The
// maximum is the zero-based index of the last row: 3 rows above, 5 on the page and 2 after give 3
// + 5 - 1 + 2 = 9 for ten rows.
void CTreeViewport::ComputeRange()
{
    int after = 0;
    for (TreeItem* t = bottom_ ? bottom_->nextVisible() : nullptr; t; t = t->nextVisible())
        ++after;
    info_.max = info_.pos + info_.page - 1 + after;
}

void CTreeViewport::Apply()
{
    // The maximum is an index, so reaching the page size means one row too many: ten rows have
    // maximum 9, which shows the bar for page 9 and hides it for page 10.
    shown_ = info_.max >= info_.page && info_.max != -1;
    if (host_)
        host_->applyScroll(info_, shown_);
}

bool CTreeViewport::Resize(int clientHeight)
{
    // With -1 the height stays and only the numbers are recounted.
    if (clientHeight != -1)
        clientHeight_ = clientHeight;
    ComputePos();
    int free = ComputePage();
    ComputeRange();
    // Rows that now fit below the list's end pull the view down.
    while (free > 0 && top_) {
        TreeItem* before = top_->prevVisible();
        if (!before || before->rowHeight() > free)
            break;
        free -= before->rowHeight();
        top_ = before;
        // One row moves from above the view onto the page, so the maximum stays right without a
        // recount.
        --info_.pos;
        ++info_.page;
    }
    Apply();
    return shown_;
}

void CTreeViewport::SetTop(TreeItem* item)
{
    top_ = item;
    ComputePos();
    ComputePage();
    Apply();
}

// Fills the window upwards from item, then downwards if the list began before it was full. It
// returns the change in page size; the caller must still correct pos and call Apply().
int CTreeViewport::SetBottom(TreeItem* item)
{
    const int oldPage = info_.page;
    top_ = bottom_ = item;
    info_.page = 0;
    int total = 0;
    for (TreeItem* t = item; t; t = t->prevVisible()) {
        total += t->rowHeight();
        if (total > clientHeight_)
            break;
        ++info_.page;
        top_ = t;
    }
    // If the loop above stopped at a row that did not fit, total already exceeds the height and
    // this loop does not run.
    for (TreeItem* t = bottom_ ? bottom_->nextVisible() : nullptr; t && total <= clientHeight_; t = t->nextVisible()) {
        total += t->rowHeight();
        if (total > clientHeight_)
            break;
        ++info_.page;
        bottom_ = t;
    }
    return info_.page - oldPage;
}

void CTreeViewport::ScrollToBottomItem(TreeItem* item)
{
    SetBottom(item);
    ComputePos();
    Apply();
}

void CTreeViewport::Center(TreeItem* item)
{
    top_ = item;
    // Half of the space that item leaves free. For a height of 100 and rows of 20 this is 40, so
    // two rows go above it.
    int h = (clientHeight_ - rowHeight(item)) / 2;
    for (TreeItem* t = item ? item->prevVisible() : nullptr; t; t = t->prevVisible()) {
        h -= t->rowHeight();
        if (h < 0)
            break;
        top_ = t;
    }
    ComputePos();
    ComputePage();
    Apply();
}

int CTreeViewport::Locate(const TreeItem* item) const
{
    int total = 0;
    for (TreeItem* t = top_; t && total <= clientHeight_; t = t->nextVisible()) {
        if (t == item) {
            // A row that starts exactly at the lower edge still counts as partly located, because
            // the loop admits total equal to the height.
            int r = total + t->rowHeight() <= clientHeight_ ? kLocatedFully : kLocatedPartly;
            if (t == top_)
                r |= kLocatedTop;
            if (t == bottom_)
                r |= kLocatedBottom;
            return r;
        }
        total += t->rowHeight();
    }
    return 0;
}

// Counts the steps from one row to the other, 0 when they are the same. If to is not met, the
// count runs to the end of the list.
int CTreeViewport::CountBetween(const TreeItem* from, const TreeItem* to, bool forward) const
{
    int n = 0;
    for (const TreeItem* t = from; t && t != to; t = forward ? t->nextVisible() : t->prevVisible())
        ++n;
    return n;
}

TreeItem* CTreeViewport::lastVisible() const
{
    // Starting at the selection shortens the walk to the end.
    TreeItem* t = store_.selected() ? store_.selected() : store_.root();
    while (t && t->nextVisible())
        t = t->nextVisible();
    return t;
}

bool CTreeViewport::Scroll(int code, int thumbPos)
{
    switch (code) {
    case 0: { // line up
        TreeItem* before = top_ ? top_->prevVisible() : nullptr;
        if (!before)
            return false;
        top_ = before;
        ComputePage();
        --info_.pos;
        Apply();
        return true;
    }
    case 1: { // line down
        TreeItem* after = bottom_ ? bottom_->nextVisible() : nullptr;
        if (!after)
            return false;
        TreeItem* oldTop = top_;
        SetBottom(after);
        // One tall row can push out several. With a height of 50 and rows of 20, 20 and 40,
        // bringing in the third makes it the top row, and pos grows by 2.
        info_.pos += CountBetween(top_, oldTop, false);
        Apply();
        return true;
    }
    case 2: { // page up
        TreeItem* before = top_ ? top_->prevVisible() : nullptr;
        if (!before)
            return false;
        SetBottom(before);
        ComputePos();
        Apply();
        return true;
    }
    case 3: { // page down
        TreeItem* after = bottom_ ? bottom_->nextVisible() : nullptr;
        if (!after)
            return false;
        top_ = after;
        ComputePos();
        ComputePage();
        Apply();
        return true;
    }
    case 4:
    case 5: { // thumb position and track
        if (!top_ || thumbPos == info_.pos)
            return false;
        TreeItem* oldTop = top_;
        // Stepping row by row keeps pos in line with top_ and stops at the ends of the list,
        // whatever thumbPos asks for.
        while (thumbPos < info_.pos && top_->prevVisible()) {
            top_ = top_->prevVisible();
            --info_.pos;
        }
        while (thumbPos > info_.pos && top_->nextVisible()) {
            top_ = top_->nextVisible();
            ++info_.pos;
        }
        ComputePage();
        Apply();
        return top_ != oldTop;
    }
    case 6: // top
        top_ = store_.root();
        if (!top_)
            return false;
        ComputePage();
        info_.pos = 0;
        Apply();
        return true;
    case 7: { // bottom
        TreeItem* last = lastVisible();
        if (!last)
            return false;
        SetBottom(last);
        // Puts the last row at the end of the page: maximum 9 and page 4 give position 6. This
        // relies on the maximum being current.
        info_.pos = info_.max - info_.page + 1;
        Apply();
        return true;
    }
    default:
        return false;
    }
}

// Only proposes the new item; making it the selection is left to the caller.
TreeItem* CTreeViewport::MoveSelection(int key, bool& scrolled)
{
    scrolled = false;
    TreeItem* s = store_.selected();
    if (!s)
        return nullptr;
    switch (key) {
    case kMoveUp: {
        TreeItem* r = s->prevVisible();
        // At the first row there is nothing to scroll to; the view stays.
        if (!r)
            return nullptr;
        int located = Locate(s);
        if (located & kLocatedTop) {
            top_ = r;
            --info_.pos;
            ComputePage();
            Apply();
            scrolled = true;
        } else if (located == 0) {
            // The selection was out of view, so its distance from the old top is unknown and the
            // position is counted afresh.
            top_ = r;
            ComputePos();
            ComputePage();
            Apply();
            scrolled = true;
        }
        return r;
    }
    case kMoveDown: {
        TreeItem* r = s->nextVisible();
        if (!r)
            return nullptr;
        int located = Locate(s);
        // The mask drops the top and bottom bits, so a partly visible row is recognised even when
        // it is also the top one.
        if ((located & kLocatedBottom) || (located & 3) == kLocatedPartly) {
            TreeItem* oldTop = top_;
            SetBottom(r);
            info_.pos += CountBetween(top_, oldTop, false);
            Apply();
            scrolled = true;
        } else if (located == 0) {
            SetBottom(r);
            ComputePos();
            ComputePage();
            Apply();
            scrolled = true;
        }
        return r;
    }
    case kMovePageUp:
        if (s == store_.root())
            return nullptr;
        SetBottom(s);
        ComputePos();
        Apply();
        scrolled = true;
        return top_;
    case kMovePageDown:
        top_ = s;
        ComputePage();
        // Near the end of the list the page starting at s may not fill the window; filling upwards
        // from its last row brings earlier rows back in.
        SetBottom(bottom_);
        ComputePos();
        Apply();
        scrolled = true;
        return bottom_;
    case kMoveHome:
        scrolled = Scroll(6, 0);
        return top_;
    case kMoveEnd:
        scrolled = Scroll(7, 0);
        return bottom_;
    default:
        return nullptr;
    }
}

void CTreeViewport::OnItemInserted(TreeItem* item, unsigned insertFlags)
{
    if (!item)
        return;
    if (!top_) {
        info_.pos = 0;
        info_.max = 0;
        info_.page = 1;
        top_ = bottom_ = item;
        Apply();
        return;
    }
    if (item->isVisible()) {
        ++info_.max;
    } else if (insertFlags & 0x01) {
        item->expandAncestors();
        ++info_.max;
    }
    // A row below the view raises the maximum: the scroll bar shows it at
    // once, so that a tree filled while it is on the screen has its bar as
    // soon as its rows do not fit.
    switch (Locate(item) & 3) {
    case 0:
        if (insertFlags & 0x08)
            Center(item);
        else
            Apply();
        break;
    case kLocatedPartly:
        if (insertFlags & 0x08)
            ScrollToBottomItem(item);
        else
            Apply();
        break;
    default:
        // The new row pushes others down inside the view, so the page and the bottom row can
        // change.
        ComputePage();
        Apply();
        break;
    }
}

void CTreeViewport::OnItemRemoved(const TreeItem* item, TreeItem* replacement)
{
    // May point to an item about to be freed; ComputePage() or SetBottom() sets it again. The
    // scroll numbers are left as they are until Resize() recounts them.
    bottom_ = nullptr;
    if (item == top_)
        top_ = replacement;
}

} // namespace mox::tree
