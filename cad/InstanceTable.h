#pragma once
// Hands out small ids for objects that must be found again from a number
// passed across a component boundary, finds the owner of an id and passes
// notifications to every registered object. Items stay in ascending id
// order; a freed id is handed out again (the first gap after the first run).

#include "base/NodeList.h"
#include "cad/RegisteredItem.h"

#include <cstdint>

class CInstanceTable : public CNodeList {
public:
    CInstanceTable() = default;
    // Deletes no items: they belong to their owners.
    ~CInstanceTable() override = default;

    // Assigns the next free id; returns it.
    std::uint32_t add(CRegisteredItem* item, void* owner);
    // Id 0 and unlinked; the item is not deleted.
    void remove(CRegisteredItem* item);
    void* findOwner(std::uint32_t id) const;
    virtual void broadcast(std::int32_t a, std::int32_t b);

private:
    std::uint32_t NextFreeId(CListNode** before) const;
};
