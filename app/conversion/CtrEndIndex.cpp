/*
 * Entries are kept in a hash table keyed by cell, with a running count beside it, and a cell that
 * loses its last entry leaves the table.
 */
#include "app/conversion/CtrEndIndex.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>

std::size_t CCtrEndIndex::Hash::operator()(const CCtrCell& k) const { return boost::hash_range(k.v, k.v + 3); }

void CCtrEndIndex::Add(const CCtrCell& cell, CCtrContour* contour)
{
    if (!contour)
        return;
    cells_[cell].push_back(contour);
    ++size_;
}

bool CCtrEndIndex::Remove(const CCtrCell& cell, CCtrContour* contour)
{
    auto it = cells_.find(cell);
    if (it == cells_.end())
        return false;
    auto& entries = it->second;
    auto at = std::find(entries.begin(), entries.end(), contour);
    if (at == entries.end())
        return false;
    *at = entries.back();
    // The last entry has taken the freed place, so order is not kept.
    entries.pop_back();
    if (entries.empty())
        cells_.erase(it);
    --size_;
    return true;
}
