#pragma once
// An entry of an instance table: the id handed across a component boundary
// (0 while not registered) and the object it stands for.

#include <cstdint>

class CInstanceTable;

class CRegisteredItem {
public:
    CRegisteredItem() = default;
    virtual ~CRegisteredItem() = default;
    // Broadcasts of the table; nothing by default.
    virtual void Notify(std::int32_t /*a*/, std::int32_t /*b*/) {}

    std::uint32_t getId() const { return id_; }
    // The owner; the item itself until it is registered.
    void* getOwner() const { return owner_ ? owner_ : const_cast<CRegisteredItem*>(this); }

private:
    friend class CInstanceTable;
    std::uint32_t id_ = 0;
    void* owner_ = nullptr;
};
