/*
 * Walks and rearranges a tree kept as one pre-order list. The queries rest on a subtree being one
 * unbroken run: lastOfSubtree and afterSubtree find its end through the parent links, and sibling
 * and visibility steps build on them. link, unlink and swap move whole runs and must keep next,
 * prev, parent, the caller's root pointer and kLaterSibling in step, since painting reads that
 * flag instead of searching for siblings.
 */
#include "controls/tree/TreeItem.h"

#include <utility>

namespace mox::tree {

TreeItem::TreeItem(std::int32_t t, std::uint32_t d) : data(d), type(t) {}

// data stays 0 here; only the flag makes this a text item.
TreeItem::TreeItem(std::int32_t t, std::string s) : flags(kTextItem), type(t), text(std::move(s)) {}

int TreeItem::depth() const
{
    int d = 0;
    for (const TreeItem* p = parent; p; p = p->parent)
        ++d;
    return d;
}

bool TreeItem::isDescendantOf(const TreeItem* a) const
{
    if (!a)
        return false;
    for (const TreeItem* p = parent; p; p = p->parent)
        if (p == a)
            return true;
    return false;
}

bool TreeItem::isAncestorOf(const TreeItem* a) const { return a && a->isDescendantOf(this); }

TreeItem* TreeItem::topmost()
{
    TreeItem* t = this;
    while (t->parent)
        t = t->parent;
    return t;
}

// In pre-order a first child can only be the very next item.
TreeItem* TreeItem::firstChild() const { return next && next->parent == this ? next : nullptr; }

TreeItem* TreeItem::lastChild() const
{
    TreeItem* last = nullptr;
    // Walks the entire subtree, grandchildren included, as there is no direct link between
    // siblings.
    for (TreeItem* n = next; n && n->isDescendantOf(this); n = n->next)
        if (n->parent == this)
            last = n;
    return last;
}

TreeItem* TreeItem::afterSubtree() const
{
    TreeItem* n = next;
    while (n && n->isDescendantOf(this))
        n = n->next;
    return n;
}

TreeItem* TreeItem::lastOfSubtree()
{
    TreeItem* last = this;
    while (last->next && last->next->isDescendantOf(this))
        last = last->next;
    return last;
}

TreeItem* TreeItem::nextSibling() const
{
    TreeItem* a = afterSubtree();
    return a && a->parent == parent ? a : nullptr;
}

TreeItem* TreeItem::prevSibling() const
{
    TreeItem* p = prev;
    if (!p || p == parent)
        return nullptr;
    // prev may lie deep inside the previous sibling's subtree, so climb until the level matches.
    // With A holding B, B holding C, and D after A, D goes from C over B to A.
    while (p && p->parent != parent)
        p = p->parent;
    return p;
}

bool TreeItem::isVisible() const
{
    for (const TreeItem* p = parent; p; p = p->parent)
        if (!p->hasFlag(kExpanded))
            return false;
    return true;
}

TreeItem* TreeItem::nextVisible() const
{
    if (!next)
        return nullptr;
    // A collapsed item's children are passed over as one run. The result is visible only if this
    // item is.
    return hasFlag(kExpanded) ? next : afterSubtree();
}

TreeItem* TreeItem::prevVisible() const
{
    TreeItem* p = prev;
    if (!p)
        return nullptr;
    if (p->parent == parent)
        return p;
    // prev may be hidden in a collapsed subtree; the first visible item on the way up is the row
    // shown above this one.
    while (p && !p->isVisible())
        p = p->parent;
    return p;
}

TreeItem* TreeItem::expandAncestors()
{
    TreeItem* highest = nullptr;
    for (TreeItem* p = parent; p; p = p->parent)
        if (!p->hasFlag(kExpanded)) {
            p->setFlag(kExpanded, true);
            // The climb goes upwards, so the last one recorded is the highest.
            highest = p;
        }
    return highest;
}

void TreeItem::link(TreeItem* behind, TreeItem* parentItem, TreeItem*& root)
{
    // Taken before the links change: from here on the whole run is spliced in by its first and
    // last item.
    TreeItem* last = lastOfSubtree();
    if (behind) {
        behind->setFlag(kLaterSibling, true);
        parent = behind->parent;
        // The new run goes after everything below `behind`, not directly after it, or it would
        // split that subtree.
        TreeItem* l = behind->lastOfSubtree();
        last->next = l->next;
        prev = l;
        l->next = this;
    } else {
        parent = parentItem;
        prev = parentItem;
        if (parentItem) {
            last->next = parentItem->next;
            parentItem->next = this;
        } else {
            last->next = root;
            root = this;
        }
    }
    // With nothing following, kLaterSibling is left alone, so the item must arrive with it clear,
    // as unlink leaves it.
    if (TreeItem* n = last->next) {
        n->prev = last;
        setFlag(kLaterSibling, n->parent == parent);
    }
}

TreeItem* TreeItem::unlink(TreeItem*& root)
{
    // All three are found through the old links and must be read before any of them changes.
    TreeItem* before = prevSibling();
    TreeItem* q = afterSubtree();
    TreeItem* last = lastOfSubtree();
    if (root == this)
        root = q;
    TreeItem* result;
    if (q) {
        last->next = nullptr;
        q->prev = prev;
        result = q;
    } else {
        result = prev;
    }
    if (TreeItem* r = prev) {
        r->next = q;
        // The previous sibling inherits this item's flag: removing the last of three siblings
        // clears it on the second.
        if (r != parent && before)
            before->copyFlag(kLaterSibling, *this);
        prev = nullptr;
    }
    // parent is not reset here; link sets it anew.
    setFlag(kLaterSibling, false);
    return result;
}

bool TreeItem::swap(TreeItem* other, TreeItem*& root)
{
    if (!other || other == this || other->parent != parent)
        return false;
    // Order the two runs: x comes first in the list.
    TreeItem* x = this;
    TreeItem* y = other;
    // Siblings carry no order of their own, so search forwards from y; finding x there means the
    // two are reversed.
    for (TreeItem* n = y->next; n; n = n->next)
        if (n == x) {
            std::swap(x, y);
            break;
        }
    // The run ends and neighbours are gathered before the joins, which would make them
    // unreachable.
    TreeItem* xLast = x->lastOfSubtree();
    TreeItem* yLast = y->lastOfSubtree();
    TreeItem* before = x->prev;
    TreeItem* after = yLast->next;
    const bool adjacent = xLast->next == y;
    TreeItem* midFirst = adjacent ? nullptr : xLast->next;
    TreeItem* midLast = adjacent ? nullptr : y->prev;

    // New order: before, y-run, [middle], x-run, after.
    auto join = [](TreeItem* a, TreeItem* b) {
        if (a)
            a->next = b;
        if (b)
            b->prev = a;
    };
    join(before, y);
    if (adjacent) {
        join(yLast, x);
    } else {
        join(yLast, midFirst);
        join(midLast, x);
    }
    xLast->next = nullptr;
    join(xLast, after);
    // x was the first item of the list, so the caller's root moves to y.
    if (!before) {
        y->prev = nullptr;
        root = y;
    }
    // Only these two flags can change: any sibling before or between the runs still has one after
    // it. The new links must be in place, as afterSubtree follows them.
    for (TreeItem* t : {x, y}) {
        TreeItem* a = t->afterSubtree();
        t->setFlag(kLaterSibling, a && a->parent == parent);
    }
    return true;
}

} // namespace mox::tree
