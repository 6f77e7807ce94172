#pragma once
// CContourTracer: chains entities into contours. Every entity added becomes a
// trace item; an item whose end meets the start or end of an existing chain
// (within the contour-trace precision) is attached there, reversed when
// necessary, and two chains that an item joins are merged. The chains are read
// back segment by segment. Tracers are module-wide and named by a number the
// caller chooses; items are named by 32-bit handles.

#include "caddoc/document/TraceItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCoordSystem;

namespace mox::caddoc {

class CContourTracer {
public:
    explicit CContourTracer(long number) : number_(number) {}
    ~CContourTracer();
    CContourTracer(const CContourTracer&) = delete;
    CContourTracer& operator=(const CContourTracer&) = delete;

    static CContourTracer* Find(long number);
    static CContourTracer* FindOrCreate(long number);
    // Deletes the tracer of that number with its items; nothing for an unknown number.
    static void Destroy(long number);
    // The item a handle names, or null (0, a removed item, a foreign number).
    static CTraceItem* Item(std::uint32_t handle);

    // Adds an entity at its placement (stored as a coordinate system). With
    // doubles, an item of the same entity, stored system and caller properties
    // is returned instead. search: 0 links nothing, n > 0 looks at the first n
    // items, n < 0 at all. Result: the item's handle.
    std::uint32_t AddSelected(CTraceValues& values, std::uint32_t entity, const CCoordSystem& placement,
                              long properties, bool doubles, long search, long extraData);
    // Reading: the first item's first segment (RuleValue::kFirstSegment) and its flags & 0x3000;
    // 0 and flags 0 for an empty tracer.
    std::uint32_t First(CTraceValues& values, com::Variant* segment, long* flags);
    // The current item's next segment (RuleValue::kNextSegment, flags lose 4096) or the next
    // item's first one; 0 and flags 0 at the end.
    std::uint32_t Next(CTraceValues& values, com::Variant* segment, long* flags);

    long Number() const { return number_; }
    // Item handles in list order (chains one after another).
    std::vector<std::uint32_t> ItemHandles() const;

private:
    struct Chain {
        std::size_t first;
        std::size_t last;
    };
    enum class Joined { None, Appended, Prepended };
    struct Entry {
        std::unique_ptr<CTraceItem> item;
        std::uint32_t handle = 0;
    };

    bool Start(CTraceValues& values, const CTraceItem& item, com::Variant& out) const;
    bool End(CTraceValues& values, const CTraceItem& item, com::Variant& out) const;
    bool Closed(CTraceValues& values, const CTraceItem& item) const;
    bool ChainEnd(CTraceValues& values, std::size_t index) const;
    bool Meets(const com::Variant& a, const com::Variant& b) const;
    // The chains among the first `search` items (all for a negative count).
    std::vector<Chain> Chains(CTraceValues& values, long search) const;
    // Attaches the new item to the first chain that takes it; `at` receives its index.
    Joined Link(CTraceValues& values, Entry& entry, long search, std::size_t& at);
    void Merge(CTraceValues& values, std::size_t at, Joined how, long search);
    // Moves items [first, last] to stand before `target` (an index outside the range), reversed when asked.
    void MoveChain(Chain chain, std::size_t target, bool reversed);

    long number_;
    std::vector<Entry> items_;
    std::size_t reading_ = 0; // index of the item being read
    bool readingValid_ = false;
};

} // namespace mox::caddoc
