#include "caddoc/document/CoordSysStore.h"

#include "platform/handles/HandleTable.h"

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace mox::caddoc::CoordSysStore {

namespace {

// The cells of one unit that a record's origin lies in, X first.
using Cell = std::pair<std::int64_t, std::int64_t>;

struct Record {
    int references = 0;
    std::uint64_t sequence = 0; // store order: the first equal record is shared
    Cell cell{};
    Handle32 handle = 0;
    CCoordSystem system;
};

// Records are found through the X and Y of their origin in cells of one unit:
// an equal system's origin lies within the tolerance, so only the cells that
// the tolerance reaches are looked at, never every record (also where many
// systems share one X, as the rows of an array insert do).
constexpr double kCell = 1.0;
constexpr std::int64_t kNoCell = INT64_MIN;
// A tolerance wider than this many cells is looked up by walking all records.
constexpr double kMaxCells = 64.0;

std::int64_t CellOf(double x)
{
    if (!std::isfinite(x) || std::fabs(x / kCell) > 1e15)
        return kNoCell;
    return std::int64_t(std::floor(x / kCell));
}

struct Store_ {
    std::multimap<Cell, std::unique_ptr<Record>> byCell;
    HandleTable<Record> handles;
    std::uint64_t sequence = 0;
    // The record found last: a contour's segments are read one after the
    // other in the same stored system. Forgotten when a record goes.
    Handle32 lastHandle = 0;
    Record* last = nullptr;
};

Store_& store()
{
    static Store_ s;
    return s;
}

} // namespace

std::uint32_t Store(const CCoordSystem& system, double tolerance)
{
    Store_& s = store();
    const double x = system.Origin().x, y = system.Origin().y;
    const double reach = std::fabs(tolerance);
    Record* best = nullptr;
    auto consider = [&](Record* r) {
        if ((!best || r->sequence < best->sequence) && r->system.IsEqual(system, tolerance))
            best = r;
    };
    const std::int64_t fromX = CellOf(x - reach), toX = CellOf(x + reach);
    const std::int64_t fromY = CellOf(y - reach), toY = CellOf(y + reach);
    const auto fits = [](std::int64_t from, std::int64_t to) {
        return from != kNoCell && to != kNoCell && double(to - from) <= kMaxCells;
    };
    if (fits(fromX, toX) && fits(fromY, toY)) {
        for (std::int64_t cx = fromX; cx <= toX; ++cx)
            for (auto it = s.byCell.lower_bound({cx, fromY}); it != s.byCell.end() && it->first <= Cell{cx, toY}; ++it)
                consider(it->second.get());
    } else {
        for (auto& [cell, r] : s.byCell)
            consider(r.get());
    }
    if (best) {
        ++best->references;
        return best->handle;
    }
    auto record = std::make_unique<Record>();
    record->references = 1;
    record->sequence = ++s.sequence;
    record->cell = {CellOf(x), CellOf(y)};
    record->system = system;
    record->handle = s.handles.add(record.get());
    const Handle32 h = record->handle;
    s.byCell.emplace(record->cell, std::move(record));
    return h;
}

void Remove(std::uint32_t handle)
{
    Store_& s = store();
    Record* r = s.handles.get(handle);
    if (!r)
        return;
    if (r->references >= 2) {
        --r->references;
        return;
    }
    s.handles.remove(handle);
    s.lastHandle = 0;
    s.last = nullptr;
    for (auto [it, end] = s.byCell.equal_range(r->cell); it != end; ++it)
        if (it->second.get() == r) {
            s.byCell.erase(it);
            break;
        }
}

CCoordSystem* Find(std::uint32_t handle)
{
    Store_& s = store();
    if (handle != 0 && handle == s.lastHandle)
        return &s.last->system;
    Record* r = s.handles.get(handle);
    if (!r)
        return nullptr;
    s.lastHandle = handle;
    s.last = r;
    return &r->system;
}

int References(std::uint32_t handle)
{
    Record* r = store().handles.get(handle);
    return r ? r->references : 0;
}

std::size_t Count() { return store().byCell.size(); }

} // namespace mox::caddoc::CoordSysStore
