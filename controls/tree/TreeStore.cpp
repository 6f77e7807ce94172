/*
 * Keeps the items alive and findable while TreeItem does the linking: owned_ holds the memory,
 * items_ maps handles to items, and root_ starts the list. Insertions go through attach(), which
 * registers the item, takes ownership and then links it; removals go through removeSubtree(),
 * which unlinks before it frees. Handles are resolved before the list changes, so an insertion or
 * move refused for an unknown handle leaves the tree as it was.
 */
#include "controls/tree/TreeStore.h"

#include <vector>

namespace mox::tree {

TreeStore::~TreeStore() = default;

// An unknown handle returns before anything is registered, and the unique_ptr frees the new item.
// When both handles are given, behind wins and parent is not even looked up.
TreeItem* TreeStore::attach(std::unique_ptr<TreeItem> item, Handle32 behind, Handle32 parent)
{
    TreeItem* behindItem = nullptr;
    TreeItem* parentItem = nullptr;
    if (behind != 0) {
        behindItem = items_.get(behind);
        if (!behindItem)
            return nullptr;
    } else if (parent != 0) {
        parentItem = items_.get(parent);
        if (!parentItem)
            return nullptr;
    }
    TreeItem* raw = item.get();
    raw->handle = items_.add(raw);
    if (raw->hasFlag(TreeItem::kTextItem))
        raw->data = texts_.add(raw);
    owned_.emplace(raw, std::move(item));
    raw->link(behindItem, parentItem, root_);
    if (!selected_)
        selected_ = raw;
    return raw;
}

TreeItem* TreeStore::insertData(std::int32_t type, std::uint32_t data, Handle32 behind, Handle32 parent)
{
    return attach(std::make_unique<TreeItem>(type, data), behind, parent);
}

TreeItem* TreeStore::insertText(std::int32_t type, const std::string& text, Handle32 behind, Handle32 parent)
{
    return attach(std::make_unique<TreeItem>(type, text), behind, parent);
}

TreeItem* TreeStore::removeSubtree(TreeItem* item, const RemoveCallback& onRemove)
{
    if (!item || items_.get(item->handle) != item)
        return nullptr;
    TreeItem* replacement = item->unlink(root_);
    // The selection may lie deep inside the subtree and would dangle once the items are freed
    // below.
    if (selected_ && (selected_ == item || selected_->isDescendantOf(item)))
        selected_ = replacement;
    // The taken-out subtree ends with a null next link.
    std::vector<TreeItem*> removed;
    // Collected first, because the next loop frees each item and its next link could not be read
    // afterwards.
    for (TreeItem* t = item; t; t = t->next)
        removed.push_back(t);
    for (TreeItem* t : removed) {
        // The item's handle still works during the callback, but items earlier in the subtree, its
        // parent among them, are already freed.
        if (onRemove)
            onRemove(*t, replacement);
        items_.remove(t->handle);
        if (t->hasFlag(TreeItem::kTextItem))
            texts_.remove(t->data);
        owned_.erase(t);
    }
    return replacement;
}

bool TreeStore::removeChildren(Handle32 h, const RemoveCallback& onRemove)
{
    TreeItem* parent = items_.get(h);
    if (!parent)
        return false;
    while (TreeItem* child = parent->firstChild())
        removeSubtree(child, onRemove);
    return true;
}

void TreeStore::removeAll(const RemoveCallback& onRemove)
{
    while (root_)
        removeSubtree(root_, onRemove);
    selected_ = nullptr;
}

bool TreeStore::moveItem(Handle32 h, Handle32 behind)
{
    TreeItem* item = items_.get(h);
    TreeItem* target = items_.get(behind);
    if (!item || !target || item == target)
        return false;
    // Linking behind an item of its own subtree would close the list into a loop.
    if (target->isDescendantOf(item))
        return false;
    item->unlink(root_);
    item->link(target, nullptr, root_);
    return true;
}

bool TreeStore::swapItems(Handle32 a, Handle32 b)
{
    TreeItem* first = items_.get(a);
    TreeItem* second = items_.get(b);
    if (!first || !second)
        return false;
    return first->swap(second, root_);
}

TreeItem* TreeStore::findData(std::uint32_t data) const
{
    for (TreeItem* t = root_; t; t = t->next)
        if (t->data == data)
            return t;
    return nullptr;
}

std::optional<std::string> TreeStore::textOf(std::uint32_t textHandle) const
{
    if (TreeItem* t = texts_.get(textHandle))
        return t->text;
    return std::nullopt;
}

long TreeStore::countItems(Handle32 h, int what) const
{
    TreeItem* item = h == 0 ? root_ : items_.get(h);
    if (h != 0 && !item)
        return 0;
    long n = 0;
    // Example: the list A, B, D, C, E, where B and C are children of A, D is a child of B, and E
    // is A's sibling. From A, kinds 0 and 1 give 2, kind 2 gives 3, and kind 3 gives 2 while A is
    // collapsed.
    switch (what) {
    case 0:
        for (TreeItem* t = item; t; t = t->nextSibling())
            ++n;
        break;
    case 1:
        for (TreeItem* t = item ? item->firstChild() : nullptr; t; t = t->nextSibling())
            ++n;
        break;
    case 2:
        // Descendants follow their item without a gap in list order, so the first outsider ends
        // the count.
        for (TreeItem* t = item ? item->next : nullptr; t && t->isDescendantOf(item); t = t->next)
            ++n;
        break;
    case 3:
        for (TreeItem* t = item; t; t = t->nextVisible())
            ++n;
        break;
    default:
        break;
    }
    return n;
}

// Walks a subtree when each result is passed back as step, starting with step equal to below.
TreeItem* TreeStore::nextSubItem(Handle32 step, Handle32 below) const
{
    TreeItem* s = items_.get(step);
    TreeItem* b = items_.get(below);
    if (!s || !b || !s->next)
        return nullptr;
    return s->next->isDescendantOf(b) ? s->next : nullptr;
}

} // namespace mox::tree
