/*
 * Exercises a tree kept as one doubly linked list in pre-order, through handles that name its
 * items. Most tests build a small tree with the fixture's add, change it by inserting, moving,
 * swapping or removing, and then check links, flags and the selection. checkInvariants walks the
 * list from the root after many of these changes, so damage shows even where a test does not look
 * for it. The last test mixes all the operations in a long seeded run and compares the store with
 * its own list of live handles.
 */
#include "controls/tree/TreeStore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace mox;
using namespace mox::tree;

namespace {

// Checks every invariant of the list: links both ways, pre-order (a parent is
// the nearest earlier item one level up), and later-sibling bits that tell
// the truth. Returns the number of items reached from the root.
std::size_t checkInvariants(const TreeStore& store)
{
    std::set<const TreeItem*> seen;
    const TreeItem* prev = nullptr;
    for (const TreeItem* t = store.root(); t; prev = t, t = t->next) {
        EXPECT_TRUE(seen.insert(t).second) << "the list loops";
        if (!seen.count(t) || seen.size() > store.size() + 1)
            break;
        EXPECT_EQ(t->prev, prev);
        if (t->parent) {
            EXPECT_TRUE(seen.count(t->parent)) << "parent after child";
            // The parent is the nearest earlier item one level up.
            const TreeItem* p = t->prev;
            // In pre-order the items between a parent and a later child are that child's earlier
            // siblings and their subtrees, all at least as deep as the child. The first item one
            // level up that is met going back must therefore be the parent.
            while (p && p->depth() != t->depth() - 1)
                p = p->prev;
            EXPECT_EQ(p, t->parent);
        }
        // The item behind the whole subtree is a sibling only if it has the same parent. It may
        // also belong to an ancestor's level, and then the bit must be clear.
        const TreeItem* after = t->afterSubtree();
        EXPECT_EQ(t->hasFlag(TreeItem::kLaterSibling), after && after->parent == t->parent)
            << "later-sibling bit of item " << t->handle;
        EXPECT_EQ(store.item(t->handle), t);
    }
    // An item the store still counts but the links no longer reach shows up here as a difference
    // in number.
    EXPECT_EQ(seen.size(), store.size());
    return seen.size();
}

class Store : public ::testing::Test {
protected:
    TreeStore store;
    // With behind left at 0 the new item becomes the first child of parent, so repeated calls give
    // children in reverse order of insertion. A refused insert fails the test and yields 0, a
    // handle that names no item.
    Handle32 add(Handle32 parent, Handle32 behind = 0, std::uint32_t data = 0)
    {
        TreeItem* t = store.insertData(1, data, behind, parent);
        EXPECT_NE(t, nullptr);
        return t ? t->handle : 0;
    }
    TreeItem* at(Handle32 h) { return store.item(h); }
};

TEST_F(Store, InsertBehindTheLastChildMovesTheLaterSiblingBit)
{
    Handle32 p = add(0);
    Handle32 a = add(p);
    // Parent is 0 here, yet the new item lands under p: the item it is put behind decides its
    // parent.
    Handle32 b = add(0, a);
    EXPECT_TRUE(at(a)->hasFlag(TreeItem::kLaterSibling));
    EXPECT_FALSE(at(b)->hasFlag(TreeItem::kLaterSibling));
    EXPECT_EQ(at(b)->parent, at(p));
    checkInvariants(store);
}

TEST_F(Store, InsertAsFirstChildGetsTheLaterSiblingBit)
{
    Handle32 p = add(0);
    Handle32 d = add(p);
    // The list becomes C, D, D's child. D has an item after it that is not a sibling, so a bit
    // derived from the next link alone would be wrong.
    add(d); // D has a child of its own
    Handle32 c = add(p);
    EXPECT_TRUE(at(c)->hasFlag(TreeItem::kLaterSibling));
    EXPECT_FALSE(at(d)->hasFlag(TreeItem::kLaterSibling));
    EXPECT_EQ(at(p)->firstChild(), at(c));
    EXPECT_EQ(at(p)->lastChild(), at(d));
    checkInvariants(store);
}

TEST_F(Store, UnlinkingTheLastChildTakesTheBitFromItsPreviousSibling)
{
    Handle32 p = add(0);
    Handle32 a = add(p);
    Handle32 b = add(0, a);
    ASSERT_TRUE(at(a)->hasFlag(TreeItem::kLaterSibling));
    store.removeSubtree(at(b));
    EXPECT_FALSE(at(a)->hasFlag(TreeItem::kLaterSibling));
    checkInvariants(store);
}

TEST_F(Store, RemovingTheRootMakesTheFollowingItemTheRoot)
{
    Handle32 r = add(0);
    add(r);
    Handle32 second = add(0, r);
    TreeItem* replacement = store.removeSubtree(at(r));
    EXPECT_EQ(store.root(), at(second));
    EXPECT_EQ(replacement, at(second));
    EXPECT_EQ(at(second)->prev, nullptr);
    checkInvariants(store);
}

TEST_F(Store, PrevVisibleSkipsIntoTheTopOfACollapsedSubtree)
{
    Handle32 a = add(0);
    Handle32 child = add(a);
    add(child);
    Handle32 b = add(0, a);
    // A is collapsed: the item before B in the list is A's grandchild.
    EXPECT_EQ(at(b)->prevVisible(), at(a));
    at(a)->setFlag(TreeItem::kExpanded, true);
    EXPECT_EQ(at(b)->prevVisible(), at(child)); // child collapsed: its top
    EXPECT_EQ(at(a)->nextVisible(), at(child));
    EXPECT_EQ(at(child)->nextVisible(), at(b));
}

TEST_F(Store, SwapExchangesSubtreesInEveryArrangement)
{
    struct Case {
        int first, second;
    };
    // Siblings 0..3 under the root level; 0 is the root.
    const Case cases[] = {{0, 1}, {1, 0}, {0, 3}, {3, 0}, {1, 2}, {2, 3}, {1, 3}};
    for (const Case& c : cases) {
        TreeStore s;
        std::vector<Handle32> top;
        for (int i = 0; i < 4; ++i) {
            TreeItem* t = s.insertData(0, std::uint32_t(i), top.empty() ? 0 : top.back(), 0);
            top.push_back(t->handle);
            s.insertData(0, std::uint32_t(10 + i), 0, t->handle); // one child each
        }
        ASSERT_TRUE(s.swapItems(top[std::size_t(c.first)], top[std::size_t(c.second)]));
        std::vector<std::uint32_t> order;
        for (TreeItem* t = s.root(); t; t = t->next)
            order.push_back(t->data);
        std::vector<std::uint32_t> expected{0, 10, 1, 11, 2, 12, 3, 13};
        // Each top-level item and its child take two neighbouring places. For 0 and 3, places 0
        // and 6 and then 1 and 7 change over, giving 3, 13, 1, 11, 2, 12, 0, 10.
        std::swap(expected[std::size_t(2 * c.first)], expected[std::size_t(2 * c.second)]);
        std::swap(expected[std::size_t(2 * c.first + 1)], expected[std::size_t(2 * c.second + 1)]);
        EXPECT_EQ(order, expected) << c.first << "<->" << c.second;
        checkInvariants(s);
    }
}

TEST_F(Store, SwapRefusesNonSiblingsAndTheSameItem)
{
    Handle32 a = add(0);
    Handle32 child = add(a);
    Handle32 b = add(0, a);
    EXPECT_FALSE(store.swapItems(a, child));
    EXPECT_FALSE(store.swapItems(a, a));
    EXPECT_FALSE(store.swapItems(0, b));
    EXPECT_TRUE(store.swapItems(b, a));
    EXPECT_EQ(store.root(), at(b));
    checkInvariants(store);
}

TEST_F(Store, MoveIntoItsOwnSubtreeIsRefusedAndLeavesTheListWhole)
{
    Handle32 a = add(0);
    Handle32 child = add(a);
    Handle32 grandchild = add(child);
    Handle32 b = add(0, a);
    EXPECT_FALSE(store.moveItem(a, child));
    EXPECT_FALSE(store.moveItem(a, grandchild));
    EXPECT_FALSE(store.moveItem(a, a));
    // All four items must still be reachable: a refusal that came after unlinking would lose A's
    // subtree.
    EXPECT_EQ(checkInvariants(store), 4u);
    // A legal move: A with its subtree behind B.
    EXPECT_TRUE(store.moveItem(a, b));
    EXPECT_EQ(store.root(), at(b));
    EXPECT_EQ(at(b)->nextSibling(), at(a));
    EXPECT_EQ(at(grandchild)->topmost(), at(a));
    EXPECT_EQ(checkInvariants(store), 4u);
}

TEST_F(Store, HandlesThatNameNothingAreRefused)
{
    Handle32 a = add(0);
    Handle32 gone = add(0, a);
    store.removeSubtree(at(gone));
    TreeStore other;
    Handle32 foreign = other.insertData(0, 0, 0, 0)->handle + 1000;
    // Three ways to miss: zero, a handle whose item was removed, and a number far from one that
    // another store gave out.
    for (Handle32 bad : {Handle32(0), gone, foreign}) {
        EXPECT_EQ(store.item(bad), nullptr);
        EXPECT_FALSE(store.moveItem(bad, a));
        EXPECT_FALSE(store.moveItem(a, bad));
        EXPECT_FALSE(store.removeChildren(bad));
        EXPECT_EQ(store.nextSubItem(bad, a), nullptr);
    }
    // Zero means not given and is accepted, as the insert into the other store shows. A stale
    // handle must fail instead of being taken for zero, which would put the item at the top level.
    EXPECT_EQ(store.insertData(0, 0, gone, 0), nullptr);
    EXPECT_EQ(store.insertData(0, 0, 0, gone), nullptr);
    EXPECT_EQ(store.countItems(gone, 0), 0);
    EXPECT_EQ(store.removeSubtree(nullptr), nullptr);
    EXPECT_EQ(checkInvariants(store), 1u);
}

TEST_F(Store, RemovalReportsEveryItemInListOrderAndMovesTheSelection)
{
    Handle32 a = add(0, 0, 1);
    Handle32 child = add(a, 0, 2);
    add(child, 0, 3);
    Handle32 b = add(0, a, 4);
    store.setSelected(at(child));
    std::vector<std::uint32_t> removed;
    std::vector<TreeItem*> replacements;
    TreeItem* r = store.removeSubtree(at(a), [&](TreeItem& t, TreeItem* repl) {
        removed.push_back(t.data);
        replacements.push_back(repl);
    });
    EXPECT_EQ(removed, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(r, at(b));
    // The replacement is B for all three items, not the next item in the list, which for A and its
    // child is about to go as well.
    EXPECT_EQ(replacements, (std::vector<TreeItem*>(3, at(b))));
    EXPECT_EQ(store.selected(), at(b));
    EXPECT_EQ(store.item(child), nullptr);
    // The last item goes: the replacement is the one before the gap, or none.
    store.removeAll();
    EXPECT_EQ(store.root(), nullptr);
    EXPECT_EQ(store.selected(), nullptr);
    EXPECT_EQ(store.size(), 0u);
}

TEST_F(Store, FirstItemBecomesTheSelection)
{
    Handle32 a = add(0);
    add(0, a);
    EXPECT_EQ(store.selected(), at(a));
}

TEST_F(Store, TextItemsCarryAHandleOfTheirText)
{
    TreeItem* t = store.insertText(3, "Bohrung Ø8", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isTextItem());
    EXPECT_NE(t->data, 0u);
    EXPECT_EQ(store.textOf(t->data), "Bohrung Ø8");
    EXPECT_EQ(store.findData(t->data), t);
    // The text handle is copied before the removal, since the item must not be read afterwards.
    // The text goes with its item.
    std::uint32_t textHandle = t->data;
    store.removeSubtree(t);
    EXPECT_EQ(store.textOf(textHandle), std::nullopt);
}

TEST_F(Store, CountsByKind)
{
    // Two collapsed top-level items with three children each.
    Handle32 a = add(0);
    for (int i = 0; i < 3; ++i)
        add(a);
    Handle32 b = add(0, a);
    Handle32 newestOfB = 0;
    for (int i = 0; i < 3; ++i)
        newestOfB = add(b);
    add(newestOfB); // a grandchild
    struct Case {
        Handle32 item;
        int what;
        long count;
    };
    // Kind 1 counts direct children, 3 for b, and kind 2 descendants at every depth, 4 with the
    // grandchild. Kind 3 counts visible rows: 2 while both are collapsed, 5 once a shows its three
    // children. An unknown kind gives 0.
    const Case cases[] = {
        {0, 3, 2}, {0, 0, 2}, {b, 0, 1}, {a, 1, 3}, {b, 2, 4}, {b, 1, 3}, {0, 9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.countItems(c.item, c.what), c.count) << c.item << "/" << c.what;
    at(a)->setFlag(TreeItem::kExpanded, true);
    EXPECT_EQ(store.countItems(0, 3), 5);
    EXPECT_EQ(store.nextSubItem(b, b), at(b)->firstChild());
    EXPECT_EQ(store.nextSubItem(newestOfB, a), nullptr);
    EXPECT_EQ(at(newestOfB)->depth(), 1);
    EXPECT_EQ(at(b)->firstChild(), at(newestOfB)); // each insert became the first child
    EXPECT_EQ(at(b)->lastChild(), at(newestOfB)->nextSibling()->nextSibling());
}

TEST_F(Store, ARandomWorkloadKeepsEveryInvariant)
{
    // Deterministic pseudo-random inserts, moves, swaps and removals.
    std::uint32_t state = 12345;
    auto rnd = [&](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out
        // before the remainder is taken. A range of 0 gives 0 and avoids a division by zero.
        return n ? (state >> 8) % n : 0u;
    };
    std::vector<Handle32> live;
    auto pick = [&]() -> Handle32 { return live.empty() ? 0 : live[rnd(std::uint32_t(live.size()))]; };
    for (int step = 0; step < 600; ++step) {
        switch (rnd(5)) {
        case 0:
        case 1: {
            Handle32 parent = rnd(3) ? pick() : 0;
            Handle32 behind = rnd(2) ? pick() : 0;
            // Parent and behind are drawn independently and may not fit together, so only an item
            // that was really inserted is recorded.
            if (TreeItem* t = store.insertData(0, std::uint32_t(step), behind, parent))
                live.push_back(t->handle);
            break;
        }
        case 2:
            store.moveItem(pick(), pick());
            break;
        case 3:
            store.swapItems(pick(), pick());
            break;
        default:
            if (TreeItem* t = store.item(pick())) {
                store.removeSubtree(t);
                // Removal takes the descendants too, so every handle the store no longer knows is
                // dropped, not just the picked one. Otherwise the final comparison of counts would
                // fail.
                std::erase_if(live, [&](Handle32 h) { return store.item(h) == nullptr; });
            }
            break;
        }
        if (step % 50 == 0)
            checkInvariants(store);
    }
    EXPECT_EQ(checkInvariants(store), live.size());
}

} // namespace
