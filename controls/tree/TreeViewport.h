#pragma once
// The vertical view of a tree control: which visible rows (items whose
// ancestors are all expanded) fill the window, and the scroll bar over them.
// It counts rows, not pixels: the scroll position is the number of visible
// items above the top row, the page the number of rows that fit entirely.

#include "controls/tree/TreeItem.h"

namespace mox::tree {

class TreeStore;

struct TreeScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    friend bool operator==(const TreeScrollInfo&, const TreeScrollInfo&) = default;
};

// The window side: sets the vertical scroll bar (range, page, position,
// shown or hidden) and invalidates the window without erasing.
class TreeViewportHost {
public:
    virtual ~TreeViewportHost() = default;
    virtual void applyScroll(const TreeScrollInfo& info, bool shown) = 0;
};

// Key codes of MoveSelection and scroll codes of Scroll.
enum { kMoveUp = 0, kMoveDown = 1, kMovePageUp = 2, kMovePageDown = 3, kMoveHome = 6, kMoveEnd = 7 };

// Result bits of Locate.
enum { kLocatedPartly = 1, kLocatedFully = 2, kLocatedTop = 4, kLocatedBottom = 8 };

class CTreeViewport {
public:
    CTreeViewport(const TreeStore& store, TreeViewportHost* host);

    const TreeScrollInfo& scroll() const { return info_; }
    TreeItem* top() const { return top_; }
    TreeItem* bottom() const { return bottom_; }
    bool shown() const { return shown_; }
    int clientHeight() const { return clientHeight_; }

    void Reset();
    void ComputePos();
    int ComputePage();
    void ComputeRange();
    void Apply();
    bool Resize(int clientHeight = -1);
    void SetTop(TreeItem* item);
    int SetBottom(TreeItem* item);
    void ScrollToBottomItem(TreeItem* item);
    void Center(TreeItem* item);
    int Locate(const TreeItem* item) const;
    // Scroll by a scroll-bar code; true when the view moved.
    bool Scroll(int code, int thumbPos);
    // The item the keyboard moves the selection to (null for none); scrolled
    // tells whether the view moved.
    TreeItem* MoveSelection(int key, bool& scrolled);
    void OnItemInserted(TreeItem* item, unsigned insertFlags);
    void OnItemRemoved(const TreeItem* item, TreeItem* replacement);
    int CountBetween(const TreeItem* from, const TreeItem* to, bool forward) const;

private:
    TreeItem* lastVisible() const;

    const TreeStore& store_;
    TreeViewportHost* host_;
    TreeScrollInfo info_;
    TreeItem* top_ = nullptr;
    TreeItem* bottom_ = nullptr;
    bool shown_ = false;
    int clientHeight_ = 0;
};

} // namespace mox::tree
