#pragma once
// The end index of the contour expert: which contours have an open end in
// which cell. One flat table of (cell, contour) entries with open
// addressing and linear probing: a cell with several contours holds one
// entry per contour, all of them in the probe run of the cell, and a removed
// entry closes its gap by moving the entries behind it back. Looking up a
// cell and adding or removing an entry allocate nothing (the table grows
// only when it is half full), where a node-based map allocated a node and a
// list per cell. A grown table is taken as zeroed pages (a free slot is all
// zero bits); a large one in huge pages where the system offers them, so
// that its first touch costs a page fault per 2 MB instead of one per 4 KB.

#include <cstddef>
#include <cstdint>

class CCtrContour;

// A cell of the end index: per axis a grid cell of the coordinate, or the
// parameter value that gives the coordinate.
struct CCtrCell {
    std::int64_t v[3];
    bool operator==(const CCtrCell& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
};

class CCtrEndIndex {
public:
    CCtrEndIndex() = default;
    CCtrEndIndex(const CCtrEndIndex&) = delete;
    CCtrEndIndex& operator=(const CCtrEndIndex&) = delete;
    ~CCtrEndIndex() { Clear(); }

    // Each coordinate mixed into every bit (in unsigned arithmetic: a
    // parameter's key is an address): the cells of a regular grid cancel out
    // under a plain XOR of products and crowd few places.
    static std::uint64_t Hash(const CCtrCell& k);

    void Clear();
    std::size_t Size() const { return size_; }
    // One more entry; the same contour may stand in a cell more than once.
    void Add(const CCtrCell& cell, CCtrContour* contour);
    // Takes out one entry of the contour in the cell; false when it has none.
    bool Remove(const CCtrCell& cell, CCtrContour* contour);
    // Calls f(contour) for every entry of the cell.
    template <class F>
    void ForEach(const CCtrCell& cell, F&& f) const
    {
        if (size_ == 0)
            return;
        ForEachFrom(Home(cell), cell, f);
    }
    // The slot where the cell's probe run starts, and the same walk from
    // there: a caller with several cells to look up works out their homes
    // and asks the memory for them first, so that the table's cache misses
    // overlap instead of coming one after the other.
    std::size_t Home(const CCtrCell& cell) const { return Hash(cell) & mask_; }
    void Prefetch(std::size_t home) const
    {
        if (size_ != 0)
            __builtin_prefetch(&slots_[home]);
    }
    template <class F>
    void ForEachFrom(std::size_t home, const CCtrCell& cell, F&& f) const
    {
        if (size_ == 0)
            return;
        for (std::size_t i = home; slots_[i].contour; i = (i + 1) & mask_)
            if (slots_[i].cell == cell)
                f(slots_[i].contour);
    }

private:
    struct Slot {
        CCtrCell cell;
        CCtrContour* contour = nullptr; // null: free
    };
    void Grow();

    Slot* slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};
