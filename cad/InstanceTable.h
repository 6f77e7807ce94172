#pragma once
// Hands out small ids for objects that must be found again from a number
// passed across a component boundary, finds the owner of an id and passes
// notifications to every registered object. A freed id is handed out again
// (the handle table's ReusedHandles policy); items are visited in ascending
// id order.

#include "cad/RegisteredItem.h"
#include "platform/handles/HandleTable.h"

#include <cstdint>

class CInstanceTable {
public:
    CInstanceTable() = default;
    // Deletes no items: they belong to their owners.
    virtual ~CInstanceTable() = default;
    CInstanceTable(const CInstanceTable&) = delete;
    CInstanceTable& operator=(const CInstanceTable&) = delete;

    // Assigns the next free id; returns it. An item already registered keeps its id.
    std::uint32_t add(CRegisteredItem* item, void* owner);
    // Id 0 and forgotten; the item is not deleted. An item of another table is left alone.
    void remove(CRegisteredItem* item);
    void* findOwner(std::uint32_t id) const;
    // Calls Notify(a, b) of every item registered when the broadcast starts
    // and still registered when its turn comes.
    virtual void broadcast(std::int32_t a, std::int32_t b);

    std::size_t size() const { return items_.size(); }
    // Visits (id, item) in ascending id order; the table must not change meanwhile.
    template <class F>
    void forEach(F&& f) const
    {
        items_.forEach(f);
    }

private:
    mox::HandleTable<CRegisteredItem, mox::ReusedHandles> items_;
};
