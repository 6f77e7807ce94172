/*
 * Splices nodes and chains by changing only the nodes' own links; a list's head, tail and count
 * are left to the caller.
 */
#include "base/ListNode.h"

std::int32_t CListNode::compare(CListCompareContext*) { return 0; }

std::uint32_t CListNode::count(int direction) const
{
    std::uint32_t n = 0;
    for (const CListNode* p = getNeighbour(direction); p != nullptr; p = p->getNeighbour(direction))
        ++n;
    return n;
}

CListNode* CListNode::linkBefore(CListNode* other)
{
    // A list's only node has two null links and so counts as unlinked here.
    if (isLinked() || other == this)
        return nullptr;
    if (other == nullptr)
        return this;
    // Reads other's old prev before it is overwritten below: B put before C in A-C gets prev A and
    // next C, then A and C point to B.
    prev_ = other->prev_;
    next_ = other;
    if (prev_ != nullptr)
        prev_->next_ = this;
    other->prev_ = this;
    return this;
}

CListNode* CListNode::linkAfter(CListNode* other)
{
    if (isLinked() || other == this)
        return nullptr;
    if (other == nullptr)
        return this;
    next_ = other->next_;
    prev_ = other;
    if (next_ != nullptr)
        next_->prev_ = this;
    other->next_ = this;
    return this;
}

bool CListNode::linkChainAfter(CListNode* first, CListNode* last)
{
    // The chain's old outer links are overwritten, so it must already be detached; neither end may
    // be null.
    last->next_ = next_;
    if (next_ != nullptr)
        next_->prev_ = last;
    next_ = first;
    first->prev_ = this;
    return last->next_ == nullptr;
}

bool CListNode::linkChainBefore(CListNode* first, CListNode* last)
{
    first->prev_ = prev_;
    if (prev_ != nullptr)
        prev_->next_ = first;
    prev_ = last;
    last->next_ = this;
    return first->prev_ == nullptr;
}

CListNode* CListNode::unlink()
{
    // Saved because resetLinks clears them; a null result means the node had no neighbours.
    CListNode* prev = prev_;
    CListNode* next = next_;
    if (prev != nullptr)
        prev->next_ = next;
    if (next != nullptr)
        next->prev_ = prev;
    resetLinks();
    return next != nullptr ? next : prev;
}

void CListNode::unlinkChain(CListNode* first, CListNode* last)
{
    // Links inside the chain stay intact, so linkChainAfter or linkChainBefore can take it as it
    // is.
    CListNode* before = first->prev_;
    CListNode* after = last->next_;
    if (before != nullptr)
        before->next_ = after;
    if (after != nullptr)
        after->prev_ = before;
    first->prev_ = nullptr;
    last->next_ = nullptr;
}
