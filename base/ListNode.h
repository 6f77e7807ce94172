#pragma once
// Node of the intrusive doubly linked list CNodeList. The links live in the
// node; derived classes carry the data and may override compare for sorted
// insertion.

#include <cstdint>

class CListNode;

// Argument of CListNode::compare, CNodeList::insertSorted and CNodeList::sort.
// Lists of other libraries derive richer contexts from it; the list operations
// read and write only these three fields.
struct CListCompareContext {
    CListNode* found = nullptr; // a compare may name the node that counts as the equal one
    CListNode* node = nullptr; // the node being placed
    bool unique = false; // refuse a node equal to one already listed
};

class CListNode {
public:
    CListNode() = default;
    // A copy is a new, unlinked node: copying the links would make two nodes
    // claim the same neighbours.
    CListNode(const CListNode&) {}
    CListNode& operator=(const CListNode&) { return *this; }

    // Called on a listed node with context->node the node to place: -1 when this
    // node sorts before it, 1 when after it, 0 when equal.
    virtual std::int32_t compare(CListCompareContext* context);
    // Does not unlink the node.
    virtual ~CListNode() = default;

    CListNode* getPrev() const { return prev_; }
    CListNode* getNext() const { return next_; }
    // prev for 0, next for 1 (any other value: next).
    CListNode* getNeighbour(int direction) const { return direction == 0 ? prev_ : next_; }
    bool isLinked() const { return prev_ != nullptr || next_ != nullptr; }
    void resetLinks() { prev_ = next_ = nullptr; }

    // Nodes reachable in that direction, this one not counted.
    std::uint32_t count(int direction) const;

    // Inserts this node next to other. Null when this node is already linked
    // (or is other itself); a null other links nothing and returns this node.
    CListNode* linkBefore(CListNode* other);
    CListNode* linkAfter(CListNode* other);

    // Links the connected chain first..last after / before this node. True when
    // the chain now ends / starts the list.
    bool linkChainAfter(CListNode* first, CListNode* last);
    bool linkChainBefore(CListNode* first, CListNode* last);

    // Takes this node out and clears its links; returns the former next, or the
    // former prev when there was no next.
    CListNode* unlink();

    // Joins the nodes around first..last and clears the chain's outer links.
    static void unlinkChain(CListNode* first, CListNode* last);

private:
    friend class CNodeList;
    CListNode* prev_ = nullptr;
    CListNode* next_ = nullptr;
};
