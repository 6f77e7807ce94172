#pragma once
// Intrusive doubly linked list with a cursor (the current node). Callers
// allocate the nodes; the list never allocates and deletes nodes only through
// deleteNode, deleteAll and sort. Most operations work relative to the cursor.
// Not thread-safe: each list belongs to one thread.

#include "base/ListNode.h"

#include <cstdint>

class CNodeList {
public:
    CNodeList() = default;
    CNodeList(const CNodeList&) = delete;
    CNodeList& operator=(const CNodeList&) = delete;
    // Deletes no nodes; derived lists call deleteAll in their own destructors.
    virtual ~CNodeList() = default;

    // Removes the node (the cursor when null) and deletes it; returns the cursor
    // after the removal.
    virtual CListNode* deleteNode(CListNode* node = nullptr);
    // Deletes from the cursor to the tail, then back to the head. A list
    // without a cursor deletes nothing.
    virtual void deleteAll();

    std::uint32_t getCount() const { return count_; }
    bool isEmpty() const { return head_ == nullptr; }
    CListNode* getHead() const { return head_; }
    CListNode* getTail() const { return tail_; }

    CListNode* first() { return cursor_ = head_; }
    CListNode* last() { return cursor_ = tail_; }
    CListNode* current() const { return cursor_; }

    bool contains(const CListNode* node) const;
    CListNode* setCurrent(CListNode* node, bool checkMembership = false);
    // Zero-based; null past the end. getAt leaves the cursor alone.
    CListNode* getAt(std::uint32_t index) const;
    CListNode* setCurrentAt(std::uint32_t index);
    // Position of node (the cursor when null); index counts the nodes walked.
    bool getIndex(std::uint32_t& index, const CListNode* node = nullptr) const;

    // One step; null at the end or without a cursor, the cursor then stays.
    CListNode* next();
    CListNode* prev();
    // |steps| forward (>= 0) or backward; null and no move when the list ends first.
    CListNode* move(std::int32_t steps);

    // where 1: after the cursor, 0: before it; an empty list takes the node
    // whatever where is. The node becomes the cursor.
    CListNode* insert(CListNode* node, int where);
    // Cursor to the tail (where 1) or the head (else), then insert: 1 appends,
    // 0 prepends.
    CListNode* add(CListNode* node, int where);
    // Links node after (1) or before (0) target; the cursor stays.
    CListNode* insertAt(CListNode* target, CListNode* node, int where);

    // The search step of insertSorted: the node next to which node belongs;
    // direction says on which side (1 after, 0 before), equalNode is set to the
    // equal node when the context asks for unique nodes.
    CListNode* findPosition(CListNode* node, CListCompareContext& context, int& direction, CListNode*& equalNode);
    // Inserts in order, after any run of equal nodes. With context.unique an
    // equal node is returned instead and the list keeps its nodes.
    CListNode* insertSorted(CListNode* node, CListCompareContext& context);
    // Stable sort, as re-inserting every node by insertSorted orders them;
    // nodes refused as duplicates are deleted. prepare, when given, is called
    // on each node right before it is placed, before any compare reads it: a
    // caller that must bring what the compare reads up to date saves a walk
    // over the list of its own.
    void sort(CListCompareContext& context, void (*prepare)(CListNode*) = nullptr);

    // Unlinks node (the cursor when null) without deleting it. A removed cursor
    // moves to the next node, or to the previous one at the tail.
    CListNode* remove(CListNode* node = nullptr);

    // Cuts first..last (nodes of this list, first not after last) out as a
    // connected chain that the caller owns; the cursor goes to the head.
    // Returns the node before first.
    CListNode* cut(CListNode* first, CListNode* last, bool adjustCount);
    // Links the chain after (1) or before (0) target (the cursor when null);
    // without any target an empty list takes the chain as its nodes. The cursor
    // never changes. Returns first, or null when nothing was linked.
    CListNode* paste(CListNode* target, CListNode* first, CListNode* last, int where, bool adjustCount);
    // Hands every node to other, after (1) or before (else) other's cursor;
    // this list is empty afterwards.
    CNodeList* moveAllTo(CNodeList& other, int where);
    // Takes every node out at once, without a step per node: the head of the
    // chain the caller now owns (its nodes keep their links to each other),
    // or null. The list is empty afterwards.
    CListNode* takeAll();

private:
    static std::uint32_t chainLength(const CListNode* first, const CListNode* last);

    std::uint32_t count_ = 0;
    CListNode* head_ = nullptr;
    CListNode* cursor_ = nullptr;
    CListNode* tail_ = nullptr;
};
