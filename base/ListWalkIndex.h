#pragma once
// An index beside a CNodeList that is not sorted as a whole (nodes were also
// appended at its end), for the list's own insertSorted from its cursor: that
// walks from the cursor node by node until the compare changes its sign,
// which costs the whole list when the place lies far from the cursor. The
// index keeps the nodes in list order in a balanced tree that knows the
// lowest and highest key of every subtree, so the node where the walk stops
// is found in log n key compares; only where a node's key equals the new
// one's is the list's compare asked (it may look at the node's neighbours).
// The result, refused nodes and the cursor included, is the list's own.
//
// The key context orders the nodes by key alone: wherever the list's compare
// of a listed node and the new one is not 0, the key compare gives the same
// sign. Nodes reach the list only through this index (insertSorted, append)
// while it is in use; otherwise the caller calls reset, and the index is
// read from the list again on its next use.

#include "base/NodeList.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CListWalkIndex {
public:
    CListWalkIndex(CNodeList& list, CListCompareContext& keyContext);
    ~CListWalkIndex();
    CListWalkIndex(const CListWalkIndex&) = delete;
    CListWalkIndex& operator=(const CListWalkIndex&) = delete;

    // What list.insertSorted(node, context) returns, with the same effect on
    // the list (the cursor included).
    CListNode* insertSorted(CListNode* node, CListCompareContext& context);
    // list.last(); list.insert(node, 1): the node at the end, as the cursor.
    CListNode* append(CListNode* node);
    void reset();

private:
    struct Item;
    void rebuild();
    Item* link(CListNode* node, Item* after, Item* before);
    // Key compare of two nodes: below 0 when a sorts before b.
    int keyOrder(CListNode* a, CListNode* b);
    void update(Item* t);
    // The last node before (first node after) `from` whose key is at most
    // (at least) the new node's; null when none is.
    Item* lastAtMostBefore(Item* from, CListNode* node);
    Item* firstAtLeastAfter(Item* from, CListNode* node);
    Item* lastAtMost(Item* t, CListNode* node);
    Item* firstAtLeast(Item* t, CListNode* node);

    CNodeList& list_;
    CListCompareContext& keyContext_;
    std::vector<std::unique_ptr<Item[]>> chunks_;
    std::size_t used_ = 0; // items taken from the last chunk
    std::unordered_map<CListNode*, Item*> items_;
    Item* root_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint64_t seed_ = 0x2545F4914F6CDD1Dull;
    bool valid_ = false;
};
