#include "cad/InstanceTable.h"

std::uint32_t CInstanceTable::NextFreeId(CListNode** before) const
{
    CListNode* n = getHead();
    *before = nullptr;
    if (!n) return 1;
    // Walk the first run of consecutive ids; a gap before the first id is not filled.
    for (;;) {
        CListNode* next = n->getNext();
        const std::uint32_t id = static_cast<CRegisteredItem*>(n)->id_;
        if (!next || static_cast<CRegisteredItem*>(next)->id_ > id + 1) {
            *before = n;
            return id + 1;
        }
        n = next;
    }
}

std::uint32_t CInstanceTable::add(CRegisteredItem* item, void* owner)
{
    // An item already registered keeps its id.
    if (!item || item->id_ != 0) return item ? item->id_ : 0;
    CListNode* before = nullptr;
    item->id_ = NextFreeId(&before);
    item->owner_ = owner;
    if (before) insertAt(before, item, 1);
    else CNodeList::add(item, 1);
    return item->id_;
}

void CInstanceTable::remove(CRegisteredItem* item)
{
    if (!item || !contains(item)) return;
    item->id_ = 0;
    CNodeList::remove(item);
}

void* CInstanceTable::findOwner(std::uint32_t id) const
{
    if (id == 0) return nullptr;
    for (CListNode* n = getHead(); n; n = n->getNext()) {
        auto* item = static_cast<CRegisteredItem*>(n);
        if (item->id_ == id) return item->getOwner();
    }
    return nullptr;
}

void CInstanceTable::broadcast(std::int32_t a, std::int32_t b)
{
    for (CListNode* n = getHead(); n; n = n->getNext()) static_cast<CRegisteredItem*>(n)->Notify(a, b);
}
