#include "base/NodeList.h"

#include "base/SortedListIndex.h"

namespace {

// Compares are meant to give -1, 0 or 1; any other sign counts as its unit so
// that a compare written like strcmp still walks the right way.
int compareSign(CListNode* listed, CListCompareContext& context)
{
    std::int32_t r = listed->compare(&context);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

std::uint32_t CNodeList::chainLength(const CListNode* first, const CListNode* last)
{
    std::uint32_t n = 0;
    for (const CListNode* p = first; p != nullptr; p = p->getNext()) {
        ++n;
        if (p == last)
            break;
    }
    return n;
}

bool CNodeList::contains(const CListNode* node) const
{
    for (const CListNode* p = head_; p != nullptr; p = p->getNext())
        if (p == node)
            return true;
    return false;
}

CListNode* CNodeList::setCurrent(CListNode* node, bool checkMembership)
{
    if (node == nullptr || (checkMembership && !contains(node)))
        return nullptr;
    return cursor_ = node;
}

CListNode* CNodeList::getAt(std::uint32_t index) const
{
    if (head_ == nullptr || index >= count_)
        return nullptr;
    CListNode* p = head_;
    for (std::uint32_t i = 0; i < index && p != nullptr; ++i)
        p = p->getNext();
    return p;
}

CListNode* CNodeList::setCurrentAt(std::uint32_t index)
{
    CListNode* p = getAt(index);
    if (p != nullptr)
        cursor_ = p;
    return p;
}

bool CNodeList::getIndex(std::uint32_t& index, const CListNode* node) const
{
    if (node == nullptr)
        node = cursor_;
    index = 0;
    for (const CListNode* p = head_; p != nullptr; p = p->getNext()) {
        if (p == node)
            return true;
        ++index;
    }
    return false;
}

CListNode* CNodeList::next()
{
    if (cursor_ == nullptr || cursor_->getNext() == nullptr)
        return nullptr;
    return cursor_ = cursor_->getNext();
}

CListNode* CNodeList::prev()
{
    if (cursor_ == nullptr || cursor_->getPrev() == nullptr)
        return nullptr;
    return cursor_ = cursor_->getPrev();
}

CListNode* CNodeList::move(std::int32_t steps)
{
    int direction = steps >= 0 ? 1 : 0;
    // Widened so that the most negative step count has a magnitude.
    std::int64_t left = steps >= 0 ? std::int64_t(steps) : -std::int64_t(steps);
    CListNode* p = cursor_;
    while (left > 0 && p != nullptr) {
        p = p->getNeighbour(direction);
        --left;
    }
    if (p == nullptr)
        return nullptr;
    return cursor_ = p;
}

CListNode* CNodeList::insert(CListNode* node, int where)
{
    // A non-empty list without cursor (after paste) has no place to insert.
    CListNode* inserted = insertAt(cursor_, node, where);
    if (inserted != nullptr)
        cursor_ = inserted;
    return inserted;
}

CListNode* CNodeList::add(CListNode* node, int where)
{
    cursor_ = where == 1 ? tail_ : head_;
    return insert(node, where);
}

CListNode* CNodeList::insertAt(CListNode* target, CListNode* node, int where)
{
    if (node == nullptr || node->isLinked())
        return nullptr;
    if (head_ == nullptr) {
        head_ = tail_ = cursor_ = node;
        count_ = 1;
        return node;
    }
    // A sole listed node has no links; inserting it next to itself would make a loop.
    if (target == nullptr || node == head_ || (where != 0 && where != 1))
        return nullptr;
    if (where == 1) {
        node->linkAfter(target);
        if (target == tail_)
            tail_ = node;
    } else {
        node->linkBefore(target);
        if (target == head_)
            head_ = node;
    }
    ++count_;
    return node;
}

CListNode* CNodeList::findPosition(CListNode* node, CListCompareContext& context, int& direction, CListNode*& equalNode)
{
    direction = 1;
    if (cursor_ == nullptr || node == nullptr)
        return nullptr;
    context.node = node;
    context.found = nullptr;
    const int r0 = compareSign(cursor_, context);
    CListNode* cur = cursor_;
    CListNode* cand = nullptr;
    int last = r0;
    if (r0 != 0) {
        // The cursor sorts after the new node: walk toward the head; else toward the tail.
        if (r0 == 1)
            direction = 0;
        for (;;) {
            cand = cur->getNeighbour(direction);
            if (cand == nullptr)
                break;
            last = compareSign(cand, context);
            if (last != r0)
                break;
            cur = cand;
        }
        if (cand == nullptr)
            last = r0;
    }
    if (last != 0)
        return cur;

    CListNode* equal = r0 == 0 ? cursor_ : cand;
    if (context.found != nullptr)
        equal = context.found;
    if (context.unique) {
        equalNode = equal;
        return equal;
    }
    if (r0 == 1)
        return cur; // the node after the equal one; the new node goes before it
    // Go past the run of equal nodes so that equal nodes keep their arrival order.
    CListNode* pos = equal;
    while (pos->getNext() != nullptr && compareSign(pos->getNext(), context) == 0)
        pos = pos->getNext();
    return pos;
}

CListNode* CNodeList::insertSorted(CListNode* node, CListCompareContext& context)
{
    if (node == nullptr)
        return nullptr;
    int direction = 1;
    CListNode* equalNode = nullptr;
    CListNode* pos = findPosition(node, context, direction, equalNode);
    if (pos != nullptr || head_ == nullptr)
        cursor_ = pos;
    if (equalNode != nullptr && context.unique)
        return equalNode;
    return insert(node, direction);
}

void CNodeList::sort(CListCompareContext& context, void (*prepare)(CListNode*))
{
    CNodeList sorted;
    // Each node is placed by the sorted list's own insertSorted, started next
    // to its place, so that unsorted input costs n log n compares, not n^2.
    CSortedListIndex index(sorted);
    CListNode* p = head_;
    CListNode* following = nullptr;
    try {
        while (p != nullptr) {
            following = p->getNext();
            p->resetLinks();
            if (following != nullptr)
                following->prev_ = nullptr;
            if (prepare)
                prepare(p);
            CListNode* placed = index.insertSorted(p, context);
            CListNode* refused = placed != p ? p : nullptr;
            p = following;
            delete refused;
        }
    } catch (...) {
        // The index could not grow (no memory): the list keeps every node,
        // those placed so far in their new order, then the node at hand and
        // the rest as they stood, and the caller learns why.
        if (p != nullptr && !p->isLinked() && sorted.head_ != p)
            sorted.add(p, 1);
        if (following != nullptr) {
            CListNode* last = following;
            while (last->getNext() != nullptr)
                last = last->getNext();
            sorted.last();
            sorted.paste(nullptr, following, last, 1, true);
        }
        head_ = sorted.head_;
        tail_ = sorted.tail_;
        cursor_ = head_;
        count_ = sorted.count_;
        sorted.head_ = sorted.tail_ = sorted.cursor_ = nullptr;
        sorted.count_ = 0;
        throw;
    }
    head_ = sorted.head_;
    tail_ = sorted.tail_;
    cursor_ = sorted.cursor_;
    count_ = sorted.count_;
    sorted.head_ = sorted.tail_ = sorted.cursor_ = nullptr;
    sorted.count_ = 0;
}

CListNode* CNodeList::remove(CListNode* node)
{
    if (cursor_ == nullptr)
        return nullptr;
    if (node == nullptr)
        node = cursor_;
    // An unlinked node other than the sole node cannot be in this list; taking
    // it would only break the count.
    if (!node->isLinked() && node != head_)
        return nullptr;
    CListNode* prev = node->getPrev();
    CListNode* next = node->getNext();
    if (head_ == node)
        head_ = next;
    if (tail_ == node)
        tail_ = prev;
    node->unlink();
    if (cursor_ == node)
        cursor_ = next != nullptr ? next : prev;
    --count_;
    return node;
}

CListNode* CNodeList::deleteNode(CListNode* node)
{
    CListNode* removed = remove(node);
    if (removed != nullptr)
        delete removed;
    return cursor_;
}

void CNodeList::deleteAll()
{
    if (cursor_ == nullptr)
        return;
    while (deleteNode(cursor_) != nullptr) {}
}

CListNode* CNodeList::cut(CListNode* first, CListNode* last, bool adjustCount)
{
    if (first == nullptr || last == nullptr)
        return nullptr;
    CListNode* before = first->getPrev();
    CListNode* after = last->getNext();
    const std::uint32_t n = adjustCount ? chainLength(first, last) : 0;
    CListNode::unlinkChain(first, last);
    if (head_ == first)
        head_ = after;
    if (tail_ == last)
        tail_ = before;
    cursor_ = head_;
    count_ -= n;
    return before;
}

CListNode* CNodeList::paste(CListNode* target, CListNode* first, CListNode* last, int where, bool adjustCount)
{
    if (first == nullptr || last == nullptr)
        return nullptr;
    if (target == nullptr)
        target = cursor_;
    if (target != nullptr) {
        if (where == 1) {
            if (target->linkChainAfter(first, last))
                tail_ = last;
        } else if (where == 0) {
            if (target->linkChainBefore(first, last))
                head_ = first;
        } else {
            return nullptr;
        }
    } else if (head_ == nullptr) {
        head_ = first;
        tail_ = last;
    } else {
        // Nodes but no cursor: taking the chain as the whole list would lose them.
        return nullptr;
    }
    if (adjustCount)
        count_ += chainLength(first, last);
    return first;
}

CListNode* CNodeList::takeAll()
{
    CListNode* head = head_;
    head_ = tail_ = cursor_ = nullptr;
    count_ = 0;
    return head;
}

CNodeList* CNodeList::moveAllTo(CNodeList& other, int where)
{
    if (head_ == nullptr || &other == this)
        return this;
    CListNode* anchor = other.cursor_;
    // A list that holds nodes without a cursor (after paste) is joined at its
    // end rather than overwritten.
    if (anchor == nullptr && other.head_ != nullptr)
        anchor = where == 1 ? other.tail_ : other.head_;
    if (anchor == nullptr) {
        other.head_ = head_;
        other.tail_ = tail_;
        other.cursor_ = cursor_;
    } else if (where == 1) {
        if (anchor->linkChainAfter(head_, tail_))
            other.tail_ = tail_;
    } else {
        if (anchor->linkChainBefore(head_, tail_))
            other.head_ = head_;
    }
    other.count_ += count_;
    head_ = cursor_ = tail_ = nullptr;
    count_ = 0;
    return this;
}
