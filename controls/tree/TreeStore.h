#pragma once
// The items of one tree control: the pre-order list with its root, the
// selection, and the table that gives every item its 32-bit handle. Every
// operation that takes a handle checks it: 0, a removed item's handle or a
// handle of another store names nothing and the operation is refused.
//
// A text item's value (what the control's GetData reports and FindItem
// compares) is a handle of its text from a table of its own, since an
// address does not fit into 32 bits.

#include "controls/tree/TreeItem.h"
#include "platform/handles/HandleTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace mox::tree {

// Item handles of every store of the module from one counter, so that the
// handle of another control's item never names an item of this one.
using ItemHandleTable = HandleTable<TreeItem, ModuleWideHandles<TreeItem>>;

class TreeStore {
public:
    TreeStore() = default;
    ~TreeStore();
    TreeStore(const TreeStore&) = delete;
    TreeStore& operator=(const TreeStore&) = delete;

    // The item a handle names, or null.
    TreeItem* item(Handle32 h) const { return items_.get(h); }
    Handle32 handleOf(const TreeItem* item) const { return item ? item->handle : 0; }

    TreeItem* root() const { return root_; }
    TreeItem* selected() const { return selected_; }
    void setSelected(TreeItem* item) { selected_ = item; }
    std::size_t size() const { return items_.size(); }

    // Creates an item and links it behind `behind` (when not 0) or as the
    // first child of `parent` (or as the first item when that is 0 too). The
    // first item of an empty selection becomes the selection. Returns the new
    // item, or null when a handle given names no item of this store.
    TreeItem* insertData(std::int32_t type, std::uint32_t data, Handle32 behind, Handle32 parent);
    TreeItem* insertText(std::int32_t type, const std::string& text, Handle32 behind, Handle32 parent);

    // Called for every removed item, in list order, before it is freed.
    using RemoveCallback = std::function<void(TreeItem& removed, TreeItem* replacement)>;
    // Removes an item with its subtree; a selection inside it moves to the
    // item that took the subtree's place. Returns that replacement.
    TreeItem* removeSubtree(TreeItem* item, const RemoveCallback& onRemove = {});
    // Removes every child subtree; false for a handle that names nothing.
    bool removeChildren(Handle32 h, const RemoveCallback& onRemove = {});
    // Removes everything and clears the selection.
    void removeAll(const RemoveCallback& onRemove = {});

    // Moves an item with its subtree behind another item, under that item's
    // parent. Refused (false) for unknown handles, for the same item, and for
    // a target inside the moved subtree, which would make the list a loop.
    bool moveItem(Handle32 h, Handle32 behind);
    // Swaps two sibling subtrees; false when refused.
    bool swapItems(Handle32 a, Handle32 b);

    // The first item in list order with this value, or null.
    TreeItem* findData(std::uint32_t data) const;
    // The text of a text item by its value (the text handle).
    std::optional<std::string> textOf(std::uint32_t textHandle) const;

    // Counts (0 for the root): 0 the item and its later siblings, 1 its
    // children, 2 its descendants, 3 the visible items from it on; other
    // kinds and unknown handles give 0.
    long countItems(Handle32 h, int what) const;
    // The item after `step` in list order when it lies below `below`, else null.
    TreeItem* nextSubItem(Handle32 step, Handle32 below) const;

private:
    TreeItem* attach(std::unique_ptr<TreeItem> item, Handle32 behind, Handle32 parent);

    ItemHandleTable items_;
    HandleTable<TreeItem> texts_; // text handle -> text item
    std::unordered_map<TreeItem*, std::unique_ptr<TreeItem>> owned_;
    TreeItem* root_ = nullptr;
    TreeItem* selected_ = nullptr;
};

} // namespace mox::tree
