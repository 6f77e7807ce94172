#include "controls/tree/TreeViewport.h"
#include "controls/tree/TreeStore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mox;
using namespace mox::tree;

namespace {

struct RecordingHost : TreeViewportHost {
    TreeScrollInfo last;
    bool shown = false;
    int applied = 0;
    void applyScroll(const TreeScrollInfo& info, bool s) override
    {
        last = info;
        shown = s;
        ++applied;
    }
};

// Rows of 16 pixels (content 14) unless told otherwise.
class Viewport : public ::testing::Test {
protected:
    TreeStore store;
    RecordingHost host;
    CTreeViewport view{store, &host};
    std::vector<TreeItem*> rows;

    TreeItem* add(TreeItem* parent = nullptr, int height = 14)
    {
        TreeItem* behind = nullptr;
        if (parent)
            behind = parent->lastChild();
        else if (store.root())
            for (behind = store.root(); behind->nextSibling(); behind = behind->nextSibling()) {}
        TreeItem* t = store.insertData(0, 0, behind ? behind->handle : 0, parent ? parent->handle : 0);
        t->height = height;
        return t;
    }
    void flat(int n, int clientHeight)
    {
        view.Resize(clientHeight);
        for (int i = 0; i < n; ++i) {
            rows.push_back(add());
            view.OnItemInserted(rows.back(), 0);
        }
        view.Resize(clientHeight);
    }
};

TEST_F(Viewport, NoScrollBarWhenEverythingFits)
{
    view.Reset();
    EXPECT_FALSE(host.shown);
    EXPECT_EQ(view.scroll(), (TreeScrollInfo{0, -1, 0, 0}));
    TreeItem* first = add();
    view.OnItemInserted(first, 0);
    EXPECT_FALSE(host.shown);
    EXPECT_EQ(view.scroll(), (TreeScrollInfo{0, 0, 1, 0}));
    flat(3, 100);
    EXPECT_FALSE(view.shown());
    EXPECT_EQ(view.scroll().max, 3);
    EXPECT_EQ(view.scroll().page, 4);
}

TEST_F(Viewport, ResizeCountsWholeRowsAndTheRange)
{
    flat(10, 50); // 3 whole rows of 16 fit into 50
    EXPECT_TRUE(host.shown);
    EXPECT_EQ(view.scroll(), (TreeScrollInfo{0, 9, 3, 0}));
    EXPECT_EQ(view.top(), rows[0]);
    EXPECT_EQ(view.bottom(), rows[2]);
    EXPECT_EQ(view.Locate(rows[0]), kLocatedFully | kLocatedTop);
    EXPECT_EQ(view.Locate(rows[2]), kLocatedFully | kLocatedBottom);
    EXPECT_EQ(view.Locate(rows[3]), kLocatedPartly);
    EXPECT_EQ(view.Locate(rows[5]), 0);
}

TEST_F(Viewport, ScrollCodesMoveTheTopRow)
{
    flat(10, 50);
    struct Step {
        int code;
        int thumb;
        bool changed;
        int top;
        int pos;
    };
    const Step steps[] = {
        {0, 0, false, 0, 0}, // line up at the start
        {1, 0, true, 1, 1}, // line down
        {3, 0, true, 4, 4}, // page down: the row after the bottom
        {2, 0, true, 1, 1}, // page up: the row before the top becomes the bottom
        {5, 6, true, 6, 6}, // thumb track
        {5, 6, false, 6, 6}, // same position
        {7, 0, true, 7, 7}, // bottom
        {1, 0, false, 7, 7}, // line down at the end: no change
        {6, 0, true, 0, 0}, // top
        {8, 0, false, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(view.Scroll(s.code, s.thumb), s.changed) << "code " << s.code;
        EXPECT_EQ(view.top(), rows[std::size_t(s.top)]) << "code " << s.code;
        EXPECT_EQ(view.scroll().pos, s.pos) << "code " << s.code;
        EXPECT_EQ(host.last.pos, s.pos);
    }
}

TEST_F(Viewport, ResizePullsTheViewDownWhenRowsFitBelowTheEnd)
{
    flat(10, 50);
    view.Scroll(7, 0);
    ASSERT_EQ(view.top(), rows[7]);
    view.Resize(100); // 6 rows fit now: the top moves up to keep the window full
    EXPECT_EQ(view.top(), rows[4]);
    EXPECT_EQ(view.scroll().pos, 4);
    EXPECT_EQ(view.scroll().page, 6);
    EXPECT_EQ(view.scroll().max, 9);
}

TEST_F(Viewport, CenterOfATallItemMakesItTheTop)
{
    flat(5, 50);
    TreeItem* tall = add(nullptr, 200);
    view.Resize(-1);
    view.Center(tall);
    EXPECT_EQ(view.top(), tall);
    view.Center(rows[3]); // (50 - 16) / 2 = 17: one row above fits
    EXPECT_EQ(view.top(), rows[2]);
    EXPECT_EQ(view.scroll().pos, 2);
}

TEST_F(Viewport, KeyboardMovesScrollOnlyAtTheEdges)
{
    flat(10, 50);
    store.setSelected(rows[2]); // the bottom row
    bool scrolled = false;
    EXPECT_EQ(view.MoveSelection(kMoveDown, scrolled), rows[3]);
    EXPECT_TRUE(scrolled);
    EXPECT_EQ(view.top(), rows[1]);
    EXPECT_EQ(view.scroll().pos, 1);
    store.setSelected(rows[2]); // a middle row now
    EXPECT_EQ(view.MoveSelection(kMoveUp, scrolled), rows[1]);
    EXPECT_FALSE(scrolled);
    store.setSelected(rows[1]); // the top row
    EXPECT_EQ(view.MoveSelection(kMoveUp, scrolled), rows[0]);
    EXPECT_TRUE(scrolled);
    EXPECT_EQ(view.top(), rows[0]);
    store.setSelected(rows[0]); // nothing above the first row: no move, the view stays
    EXPECT_EQ(view.MoveSelection(kMoveUp, scrolled), nullptr);
    EXPECT_EQ(view.top(), rows[0]);
    EXPECT_EQ(view.MoveSelection(kMovePageDown, scrolled), rows[2]);
    EXPECT_EQ(view.MoveSelection(kMoveEnd, scrolled), rows[9]);
    EXPECT_EQ(view.scroll().pos, 7);
    store.setSelected(rows[9]);
    EXPECT_EQ(view.MoveSelection(kMoveHome, scrolled), rows[0]);
    store.setSelected(nullptr);
    EXPECT_EQ(view.MoveSelection(kMoveDown, scrolled), nullptr);
}

TEST_F(Viewport, InsertedItemsRaiseTheRangeAndScrollIntoViewWhenAsked)
{
    flat(3, 50);
    EXPECT_FALSE(view.shown());
    TreeItem* folder = add();
    view.OnItemInserted(folder, 0);
    EXPECT_EQ(view.scroll().max, 3);
    // A child of a collapsed item, expanded into view and centred.
    TreeItem* hidden = add(folder);
    view.OnItemInserted(hidden, 0x08 | 0x01);
    EXPECT_TRUE(folder->hasFlag(TreeItem::kExpanded));
    EXPECT_EQ(view.scroll().max, 4);
    EXPECT_EQ(view.Locate(hidden) & 3, kLocatedFully);
    EXPECT_TRUE(view.shown());
    // Without the flags nothing below the view moves it.
    TreeItem* quiet = add(folder);
    TreeItem* oldTop = view.top();
    view.OnItemInserted(quiet, 0);
    EXPECT_EQ(view.top(), oldTop);
}

// A tree filled while its window is on the screen: the rows that go below
// the view show the bar at once, with the range they make.
TEST_F(Viewport, RowsInsertedBelowTheViewShowTheBarAtOnce)
{
    view.Resize(50); // 3 whole rows of 16
    for (int i = 0; i < 5; ++i) {
        rows.push_back(add());
        view.OnItemInserted(rows.back(), 0);
    }
    EXPECT_TRUE(host.shown);
    EXPECT_EQ(host.last, (TreeScrollInfo{0, 4, 3, 0}));
}

TEST_F(Viewport, RemovedTopIsReplaced)
{
    flat(10, 50);
    view.Scroll(3, 0);
    TreeItem* oldTop = view.top();
    TreeItem* r = store.removeSubtree(oldTop, [&](TreeItem& t, TreeItem* repl) { view.OnItemRemoved(&t, repl); });
    EXPECT_EQ(view.top(), r);
    view.Resize(-1);
    EXPECT_EQ(view.scroll().max, 8);
    EXPECT_EQ(view.CountBetween(store.root(), view.top(), true), view.scroll().pos);
}

} // namespace
