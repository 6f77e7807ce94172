#pragma once
// An ordered index beside a sorted CNodeList: the list's nodes in list order,
// in blocks, so that the place of a new node is found by binary search. The
// node is then placed by the list's own insertSorted, started at that place:
// its walk from there is a step or two (or the run of equal nodes that it
// reads anyway), and the result is the list's own. Many nodes that arrive in
// any order are so placed in n log n instead of n^2 compares.
//
// The compare must order the list: "sorts after the new node" holds for a
// tail of the list and for nothing before it. The index follows the list's
// count; a caller that changes the list otherwise (removes and adds as many
// nodes, links nodes unsorted) calls reset, and the index is read from the
// list again on the next insert.
//
// Nodes that arrive in order (a list sorted again by the keys it has, a
// drawing drawn along a row) each belong right after the node placed before:
// while they do, the place is checked there with a compare or two instead of
// searched.

#include "base/NodeList.h"

#include <cstdint>
#include <vector>

class CSortedListIndex {
public:
    explicit CSortedListIndex(CNodeList& list) : list_(list) {}
    CSortedListIndex(const CSortedListIndex&) = delete;
    CSortedListIndex& operator=(const CSortedListIndex&) = delete;

    // What list.insertSorted(node, context) returns, with the same effect on
    // the list (the cursor included).
    CListNode* insertSorted(CListNode* node, CListCompareContext& context);
    // Its memory goes too: a list that is done with inserts (sorted again,
    // handed on) keeps no index of its old order.
    void reset()
    {
        valid_ = false;
        std::vector<std::vector<CListNode*>>().swap(blocks_);
    }

private:
    void rebuild();
    // The first listed node that sorts after node, as block and place; the
    // block count when none does.
    void findAfter(CListNode* node, CListCompareContext& context, std::size_t& block, std::size_t& place);
    // The same answer when the node placed last does not sort after node and
    // the one following it does (or none follows); false otherwise.
    bool findAfterLast(CListNode* node, CListCompareContext& context, std::size_t& block, std::size_t& place);

    CNodeList& list_;
    std::vector<std::vector<CListNode*>> blocks_;
    std::uint32_t count_ = 0;
    bool valid_ = false;
    // Where the node placed last stands (haveLast_); followLast_ while nodes arrive in order.
    std::size_t lastBlock_ = 0, lastPlace_ = 0;
    bool haveLast_ = false;
    bool followLast_ = false;
};
