#pragma once
// The end index of the contour expert: which contours have an open end in
// which cell. A cell holds one entry per open end that stands in it (the
// same contour twice when both its ends do); most cells hold one or two, so
// they stand beside the cell in the table without an allocation of their own.

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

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
    // Empties the index and gives its memory back.
    void Clear()
    {
        cells_.clear();
        cells_.rehash(0);
        size_ = 0;
    }
    std::size_t Size() const { return size_; }
    // One more entry; the same contour may stand in a cell more than once.
    void Add(const CCtrCell& cell, CCtrContour* contour);
    // Takes out one entry of the contour in the cell; false when it has none.
    bool Remove(const CCtrCell& cell, CCtrContour* contour);
    // Calls f(contour) for every entry of the cell.
    template <class F>
    void ForEach(const CCtrCell& cell, F&& f) const
    {
        if (auto it = cells_.find(cell); it != cells_.end())
            for (CCtrContour* c : it->second)
                f(c);
    }

private:
    struct Hash {
        std::size_t operator()(const CCtrCell& k) const;
    };
    boost::unordered_flat_map<CCtrCell, boost::container::small_vector<CCtrContour*, 2>, Hash> cells_;
    std::size_t size_ = 0;
};
