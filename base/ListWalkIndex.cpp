#include "base/ListWalkIndex.h"

#include <new>

namespace {

constexpr std::size_t kChunk = 1024;

int sign(std::int32_t r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

} // namespace

// A tree node: one list node, its place in list order given by the tree's
// in-order; heap-ordered by a random priority (a treap), so that its depth
// stays logarithmic whatever the order of the inserts. lo and hi are the
// nodes of lowest and highest key in its subtree.
struct CListWalkIndex::Item {
    CListNode* node = nullptr;
    Item* l = nullptr;
    Item* r = nullptr;
    Item* p = nullptr;
    std::uint64_t priority = 0;
    CListNode* lo = nullptr;
    CListNode* hi = nullptr;
};

CListWalkIndex::CListWalkIndex(CNodeList& list, CListCompareContext& keyContext) : list_(list), keyContext_(keyContext)
{}

CListWalkIndex::~CListWalkIndex() = default;

void CListWalkIndex::reset()
{
    valid_ = false;
    root_ = nullptr;
    count_ = 0;
    items_.clear();
    chunks_.clear();
    used_ = 0;
}

int CListWalkIndex::keyOrder(CListNode* a, CListNode* b)
{
    keyContext_.node = b;
    keyContext_.found = nullptr;
    return sign(a->compare(&keyContext_));
}

void CListWalkIndex::update(Item* t)
{
    t->lo = t->hi = t->node;
    for (Item* c : {t->l, t->r}) {
        if (!c)
            continue;
        if (keyOrder(c->lo, t->lo) < 0)
            t->lo = c->lo;
        if (keyOrder(c->hi, t->hi) > 0)
            t->hi = c->hi;
    }
}

CListWalkIndex::Item* CListWalkIndex::link(CListNode* node, Item* after, Item* before)
{
    if (chunks_.empty() || used_ == kChunk) {
        chunks_.push_back(std::make_unique<Item[]>(kChunk));
        used_ = 0;
    }
    Item* x = &chunks_.back()[used_++];
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    x->node = x->lo = x->hi = node;
    x->priority = seed_;
    // In-order place: right after `after`, else right before `before`.
    if (!root_) {
        root_ = x;
    } else if (after && !after->r) {
        after->r = x;
        x->p = after;
    } else if (after) {
        Item* t = after->r;
        while (t->l)
            t = t->l;
        t->l = x;
        x->p = t;
    } else if (before && !before->l) {
        before->l = x;
        x->p = before;
    } else {
        Item* t = before->l;
        while (t->r)
            t = t->r;
        t->r = x;
        x->p = t;
    }
    for (Item* a = x->p; a; a = a->p) {
        if (keyOrder(node, a->lo) < 0)
            a->lo = node;
        if (keyOrder(node, a->hi) > 0)
            a->hi = node;
    }
    while (x->p && x->p->priority < x->priority) {
        Item* p = x->p;
        Item* g = p->p;
        if (p->l == x) {
            p->l = x->r;
            if (x->r)
                x->r->p = p;
            x->r = p;
        } else {
            p->r = x->l;
            if (x->l)
                x->l->p = p;
            x->l = p;
        }
        p->p = x;
        x->p = g;
        if (!g)
            root_ = x;
        else if (g->l == p)
            g->l = x;
        else
            g->r = x;
        update(p);
        update(x);
    }
    items_[node] = x;
    ++count_;
    return x;
}

void CListWalkIndex::rebuild()
{
    reset();
    Item* last = nullptr;
    for (CListNode* n = list_.getHead(); n; n = n->getNext())
        last = link(n, last, nullptr);
    valid_ = true;
}

CListWalkIndex::Item* CListWalkIndex::lastAtMost(Item* t, CListNode* node)
{
    for (;;) {
        if (t->r && keyOrder(t->r->lo, node) <= 0)
            t = t->r;
        else if (keyOrder(t->node, node) <= 0)
            return t;
        else
            t = t->l;
    }
}

CListWalkIndex::Item* CListWalkIndex::firstAtLeast(Item* t, CListNode* node)
{
    for (;;) {
        if (t->l && keyOrder(t->l->hi, node) >= 0)
            t = t->l;
        else if (keyOrder(t->node, node) >= 0)
            return t;
        else
            t = t->r;
    }
}

CListWalkIndex::Item* CListWalkIndex::lastAtMostBefore(Item* from, CListNode* node)
{
    // Backwards in list order: the left subtree, then each ancestor reached
    // from its right with its own left subtree.
    if (from->l && keyOrder(from->l->lo, node) <= 0)
        return lastAtMost(from->l, node);
    for (Item* c = from; c->p; c = c->p) {
        Item* p = c->p;
        if (p->r != c)
            continue;
        if (keyOrder(p->node, node) <= 0)
            return p;
        if (p->l && keyOrder(p->l->lo, node) <= 0)
            return lastAtMost(p->l, node);
    }
    return nullptr;
}

CListWalkIndex::Item* CListWalkIndex::firstAtLeastAfter(Item* from, CListNode* node)
{
    if (from->r && keyOrder(from->r->hi, node) >= 0)
        return firstAtLeast(from->r, node);
    for (Item* c = from; c->p; c = c->p) {
        Item* p = c->p;
        if (p->l != c)
            continue;
        if (keyOrder(p->node, node) >= 0)
            return p;
        if (p->r && keyOrder(p->r->hi, node) >= 0)
            return firstAtLeast(p->r, node);
    }
    return nullptr;
}

CListNode* CListWalkIndex::append(CListNode* node)
{
    const bool follow = valid_ && count_ == list_.getCount();
    list_.last();
    CListNode* inserted = list_.insert(node, 1);
    if (!inserted || !follow) {
        valid_ = false;
        return inserted;
    }
    CListNode* prev = inserted->getPrev();
    try {
        link(inserted, prev ? items_.at(prev) : nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        valid_ = false; // the list has the node; the index is read again on its next use
    }
    return inserted;
}

CListNode* CListWalkIndex::insertSorted(CListNode* node, CListCompareContext& context)
{
    CListNode* cursor = list_.current();
    if (!node || !cursor || node->isLinked() || node == list_.getHead()) {
        valid_ = false;
        return list_.insertSorted(node, context);
    }
    if (!valid_ || count_ != list_.getCount() || !items_.count(cursor))
        rebuild();
    auto compare = [&](CListNode* listed) {
        context.node = node;
        context.found = nullptr;
        return sign(listed->compare(&context));
    };
    // Where the list's walk from the cursor stops: at an equal node, or
    // between two nodes. Nodes whose key differs from the new node's compare
    // as their keys do; only nodes of an equal key are asked.
    CListNode* equal = nullptr;
    CListNode* after = nullptr;
    CListNode* before = nullptr;
    const int r0 = compare(cursor);
    if (r0 == 0) {
        equal = context.found ? context.found : cursor;
    } else if (r0 == 1) {
        // Toward the head past every node that sorts after the new one.
        for (Item* from = items_.at(cursor);;) {
            Item* m = lastAtMostBefore(from, node);
            if (!m) {
                before = list_.getHead();
                break;
            }
            const int s = keyOrder(m->node, node) < 0 ? -1 : compare(m->node);
            if (s == 1) {
                from = m;
                continue;
            }
            if (s == 0 && context.unique)
                equal = context.found ? context.found : m->node;
            else
                after = m->node; // the walk places the node before m's successor
            break;
        }
    } else {
        // Toward the tail past every node that sorts before the new one.
        for (Item* from = items_.at(cursor);;) {
            Item* m = firstAtLeastAfter(from, node);
            if (!m) {
                after = list_.getTail();
                break;
            }
            const int s = keyOrder(m->node, node) > 0 ? 1 : compare(m->node);
            if (s == -1) {
                from = m;
                continue;
            }
            if (s == 1)
                before = m->node;
            else
                equal = context.found ? context.found : m->node;
            break;
        }
    }
    if (equal) {
        if (context.unique) {
            list_.setCurrent(equal);
            return equal;
        }
        // Past the run of equal nodes, as the list's walk goes.
        after = equal;
        while (after->getNext() && compare(after->getNext()) == 0)
            after = after->getNext();
    }
    const bool placed = after ? list_.insertAt(after, node, 1) != nullptr : list_.insertAt(before, node, 0) != nullptr;
    if (!placed) {
        valid_ = false;
        return nullptr;
    }
    list_.setCurrent(node);
    try {
        if (after)
            link(node, items_.at(after), nullptr);
        else
            link(node, nullptr, items_.at(before));
    } catch (const std::bad_alloc&) {
        valid_ = false; // the list has the node; the index is read again on its next use
    }
    return node;
}
