#pragma once
// The place of each waiting span of a contour macro by its item. One macro
// collects every item of its rule, so this is asked once per item when it
// is attached and once when its elements are known. A flat table of (item,
// place) entries with open addressing and linear probing, grown when half
// full; a taken entry closes its gap by moving the entries behind it back.
// Where a node-based map followed a node and divided by the bucket count for
// every question, this reads one or two neighbouring slots. A large table
// lies in huge pages (it is filled at random).

#include <cstddef>
#include <cstdint>

class CCtrItem;

class CCtrSpanIndex {
public:
    CCtrSpanIndex() = default;
    ~CCtrSpanIndex() { Clear(); }
    CCtrSpanIndex(const CCtrSpanIndex&) = delete;
    CCtrSpanIndex& operator=(const CCtrSpanIndex&) = delete;

    // Notes the item's place; false (and nothing changes) when it has one
    // already; std::bad_alloc when the table cannot grow.
    bool Insert(const CCtrItem* item, std::size_t place);
    // The item's place, which is forgotten; false when it has none.
    bool Take(const CCtrItem* item, std::size_t& place);
    void Clear();
    std::size_t Size() const { return size_; }

private:
    struct Slot {
        const CCtrItem* item = nullptr; // null: free
        std::size_t place = 0;
    };
    static std::size_t HomeIn(const CCtrItem* item, std::size_t mask);
    // The item's slot, or the free slot where its probe run ends.
    std::size_t Probe(const CCtrItem* item) const;
    void Grow();

    Slot* slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};
