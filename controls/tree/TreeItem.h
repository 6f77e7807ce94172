#pragma once
// One item of the tree control. All items of a control form one doubly
// linked list in pre-order (an item is directly followed by its first child,
// a subtree is one contiguous run); parent links and flag bits give the
// structure. Items are reached from outside only through 32-bit handles of the
// store (TreeStore), never by address.

#include "platform/handles/HandleTable.h"

#include <cstdint>
#include <string>

namespace mox::tree {

class TreeItem {
public:
    enum Flag : std::uint32_t {
        kExpanded = 0x01,
        kTextItem = 0x02,
        kLaterSibling = 0x04, // another child of the same parent follows this subtree
        kReserved = 0x08, // never set; part of the kind test
        kGrayed = 0x20,
        kLocked = 0x40,
    };

    // A data item with the caller's value.
    TreeItem(std::int32_t type, std::uint32_t data);
    // A text item with its own copy of the text.
    TreeItem(std::int32_t type, std::string text);
    virtual ~TreeItem() = default;
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    std::int32_t height = 0; // content height in pixels; the row is 2 higher
    std::uint32_t flags = 0;
    std::uint32_t data = 0; // a text item's data is the handle of its text
    std::int32_t type = 0;
    TreeItem* parent = nullptr;
    TreeItem* next = nullptr;
    TreeItem* prev = nullptr;
    Handle32 handle = 0; // the item's handle in its store
    std::string text; // text items only (UTF-8)

    bool isTextItem() const { return (flags & (kTextItem | kReserved)) == kTextItem; }
    bool isDataItem() const { return (flags & (kTextItem | kReserved)) == 0; }

    int depth() const;
    bool isDescendantOf(const TreeItem* a) const; // a is an ancestor of this
    bool isAncestorOf(const TreeItem* a) const; // this is an ancestor of a
    TreeItem* topmost();
    TreeItem* firstChild() const;
    bool hasChildren() const { return firstChild() != nullptr; }
    TreeItem* lastChild() const;
    TreeItem* afterSubtree() const;
    TreeItem* lastOfSubtree();
    TreeItem* nextSibling() const;
    TreeItem* prevSibling() const;
    bool isVisible() const;
    TreeItem* nextVisible() const;
    TreeItem* prevVisible() const;
    // Expands every collapsed ancestor; the highest one that changed, or null.
    TreeItem* expandAncestors();

    // Inserts this item with its attached subtree behind `behind` (under its
    // parent) or, without `behind`, as the first child of `parent` (or as the
    // first item of the list). The caller makes sure this is not linked into
    // its own subtree.
    void link(TreeItem* behind, TreeItem* parentItem, TreeItem*& root);
    // Takes this item and its subtree out of the list; returns the item that
    // now follows the gap, or the item before it when nothing follows.
    TreeItem* unlink(TreeItem*& root);
    // Exchanges the places of two sibling subtrees; false when they are not
    // siblings or the same item.
    bool swap(TreeItem* other, TreeItem*& root);

    void setFlag(std::uint32_t f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
    bool hasFlag(std::uint32_t f) const { return (flags & f) != 0; }
    void copyFlag(std::uint32_t f, const TreeItem& from) { setFlag(f, from.hasFlag(f)); }
    bool toggleFlag(std::uint32_t f)
    {
        flags ^= f;
        return hasFlag(f);
    }
    int rowHeight() const { return height + 2; }
};

// Row height of an item, -1 for none.
inline int rowHeight(const TreeItem* item) { return item ? item->rowHeight() : -1; }

} // namespace mox::tree
