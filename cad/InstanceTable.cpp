/*
 * Registers items under ids: add stores id and owner in the item itself, and the handle table
 * leads from the id back to the item.
 */
#include "cad/InstanceTable.h"

#include <vector>

std::uint32_t CInstanceTable::add(CRegisteredItem* item, void* owner)
{
    if (!item || item->id_ != 0)
        return item ? item->id_ : 0;
    item->id_ = items_.add(item);
    item->owner_ = owner;
    return item->id_;
}

void CInstanceTable::remove(CRegisteredItem* item)
{
    // Another table may have given out the same number, so the id alone does not prove that the
    // item is registered here.
    if (!item || item->id_ == 0 || items_.get(item->id_) != item)
        return;
    items_.remove(item->id_);
    item->id_ = 0;
}

void* CInstanceTable::findOwner(std::uint32_t id) const
{
    CRegisteredItem* item = items_.get(id);
    return item ? item->getOwner() : nullptr;
}

void CInstanceTable::broadcast(std::int32_t a, std::int32_t b)
{
    // A listener may leave the table (or another one may) while it is told.
    std::vector<std::pair<std::uint32_t, CRegisteredItem*>> items;
    items.reserve(items_.size());
    items_.forEach([&](std::uint32_t id, CRegisteredItem* item) { items.emplace_back(id, item); });
    for (const auto& [id, item] : items)
        if (items_.get(id) == item)
            item->Notify(a, b);
}
