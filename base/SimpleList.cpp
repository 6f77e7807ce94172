/*
 * Keeps a chain of caller-allocated nodes by rewriting their next pointers, with the first node as
 * its only state. Searches leave the comparison to each listed node's match, and the unique insert
 * and the duplicate-dropping move build on them. Reaching the end means walking the chain, so
 * appending costs time in proportion to its length.
 */
#include "base/SimpleList.h"

CSimpleNode* CSimpleList::last() const
{
    CSimpleNode* p = first_;
    if (p == nullptr)
        return nullptr;
    while (p->next_ != nullptr)
        p = p->next_;
    return p;
}

CSimpleNode* CSimpleList::find(CSimpleNode* node) const
{
    for (CSimpleNode* p = first_; p != nullptr; p = p->next_)
        if (p->match(node, 0) == 0)
            return p;
    return nullptr;
}

CSimpleNode* CSimpleList::findKey(std::int32_t key) const
{
    for (CSimpleNode* p = first_; p != nullptr; p = p->next_)
        if (p->match(nullptr, key) == 0)
            return p;
    return nullptr;
}

void CSimpleList::link(CSimpleNode* node, bool atEnd)
{
    // Linking the first node again would make the chain run back into itself.
    if (node == nullptr || node == first_)
        return;
    if (atEnd) {
        if (first_ == nullptr) {
            first_ = node;
            return;
        }
        CSimpleNode* p = first_;
        for (;;) {
            if (p == node)
                return; // already in the chain: linking it again would make a loop
            if (p->next_ == nullptr)
                break;
            p = p->next_;
        }
        p->next_ = node;
        return;
    }
    // Finds the end of the chain that node brings: X, Y put before A, B gives X, Y, A, B. Node
    // must not already stand further back in this list, or the chain would close into a loop.
    CSimpleNode* end = node;
    while (end->next_ != nullptr)
        end = end->next_;
    end->next_ = first_;
    first_ = node;
}

CSimpleNode* CSimpleList::addUnique(CSimpleNode* node, bool atEnd)
{
    if (CSimpleNode* found = find(node))
        return found;
    link(node, atEnd);
    return node;
}

bool CSimpleList::add(CSimpleNode* node, bool unique, bool atEnd)
{
    if (node == nullptr)
        return false;
    if (unique)
        return addUnique(node, atEnd) == node;
    link(node, atEnd);
    return true;
}

void CSimpleList::deleteAll()
{
    CSimpleNode* p = first_;
    // Emptied first, so the list no longer leads to nodes being deleted.
    first_ = nullptr;
    while (p != nullptr) {
        CSimpleNode* following = p->next_;
        delete p;
        p = following;
    }
}

// Null can mean a refused call, which changes nothing, or that node was the last one.
CSimpleNode* CSimpleList::unlink(CSimpleNode* node, CSimpleNode* predecessor)
{
    if (node == nullptr)
        return nullptr;
    if (predecessor != nullptr) {
        if (predecessor->next_ != node)
            return nullptr;
        predecessor->next_ = node->next_;
        node->next_ = nullptr;
        return predecessor->next_;
    }
    if (node != first_)
        return nullptr;
    first_ = node->next_;
    node->next_ = nullptr;
    return first_;
}

CSimpleNode* CSimpleList::remove(CSimpleNode* node, bool successorFlag)
{
    if (node == nullptr)
        node = first_;
    if (node == nullptr)
        return nullptr;
    if (successorFlag)
        return node->unlinkNext();
    // A temporary node ahead of the first lets the first be removed like any other; first_ is then
    // read back from it.
    CSimpleNode sentinel;
    sentinel.next_ = first_;
    for (CSimpleNode* p = &sentinel; p->next_ != nullptr; p = p->next_) {
        if (p->next_ == node) {
            p->next_ = node->next_;
            first_ = sentinel.next_;
            node->next_ = nullptr;
            return node;
        }
    }
    return nullptr;
}

void CSimpleList::moveAllTo(CSimpleList& other, bool dropDuplicates, bool oneByOne)
{
    if (first_ == nullptr || &other == this)
        return;
    if (dropDuplicates) {
        // Leading duplicates go separately, because the loop below deletes only nodes that have a
        // predecessor.
        while (first_ != nullptr && other.find(first_) != nullptr) {
            CSimpleNode* dropped = first_;
            first_ = dropped->next_;
            delete dropped;
        }
        // After a deletion p stays, as its new follower is still unchecked. Nodes are compared
        // with other only, so duplicates within this list all move.
        for (CSimpleNode* p = first_; p != nullptr && p->next_ != nullptr;) {
            if (other.find(p->next_) != nullptr)
                delete p->unlinkNext();
            else
                p = p->next_;
        }
    }
    // Moving 1, 2, 3 to a list holding 9 gives 3, 2, 1, 9 one by one, and 1, 2, 3, 9 as a block.
    if (oneByOne) {
        while (first_ != nullptr) {
            CSimpleNode* moved = first_;
            first_ = moved->next_;
            moved->next_ = nullptr;
            other.add(moved, false, false);
        }
    } else if (first_ != nullptr) {
        last()->next_ = other.first_;
        other.first_ = first_;
    }
    first_ = nullptr;
}
