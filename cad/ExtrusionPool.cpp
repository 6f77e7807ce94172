#include "cad/ExtrusionPool.h"

#include "cad/CoordSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kTolerance = 1e-6;
// Grid cells are four times the tolerance wide: a direction within the
// tolerance of another lies in the same cell on each axis, or in the next one
// where it is near the cell's edge, so a look-up visits one to eight cells and
// a cell holds at most a few dozen entries that differ beyond the tolerance.
constexpr double kCell = 4 * kTolerance;
// The share of a cell near either edge where the neighbour is visited too:
// the tolerance with a margin for the rounding of the division.
constexpr double kEdge = kTolerance / kCell + 0.01;
// Beyond this many cells a double's spacing is far above the tolerance, so
// only equal components can match; their cell is taken from the bits.
constexpr double kMaxCell = 1152921504606846976.0; // 2^60

using CellKey = std::array<std::int64_t, 3>;

struct CellHash {
    std::size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = 0;
        for (std::int64_t v : k) {
            h = (h ^ std::uint64_t(v)) + 0x9E3779B97F4A7C15ull;
            h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
            h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
            h ^= h >> 31;
        }
        return std::size_t(h);
    }
};

// The cell of one component, and which neighbours (-1, +1) a look-up visits.
std::int64_t CellOf(double v, int& low, int& high)
{
    const double scaled = v / kCell;
    const double c = std::floor(scaled);
    if (std::fabs(c) < kMaxCell) {
        const double f = scaled - c;
        low = f <= kEdge ? -1 : 0;
        high = f >= 1.0 - kEdge ? 1 : 0;
        return std::int64_t(c);
    }
    low = high = 0;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Outside the range of the small cells, so the two never meet.
    return std::int64_t((std::uint64_t(1) << 61) | (bits & ((std::uint64_t(1) << 60) - 1)));
}

struct Pool {
    std::unordered_map<CellKey, std::vector<CExtrusionEntry*>, CellHash> cells;
    int count = 0;
    unsigned long long serial = 0;
};

// Never destroyed: entities released after the module's static objects are
// gone must still find their entries.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

bool IsFinite(const CPoint3D& d) { return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z); }

CellKey KeyOf(const CPoint3D& d)
{
    int low, high;
    return {CellOf(d.x, low, high), CellOf(d.y, low, high), CellOf(d.z, low, high)};
}

} // namespace

const CPoint3D& CExtrusionPool::Default()
{
    static const CPoint3D direction(0, 0, 1);
    return direction;
}

CExtrusionEntry* CExtrusionPool::Acquire(const CPoint3D& direction)
{
    if (direction.IsEqual(Default(), kTolerance))
        return nullptr;
    Pool& pool = ThePool();
    // A direction that is not finite equals nothing, not even itself: it
    // gets an entry of its own that no look-up needs to find.
    const bool finite = IsFinite(direction);
    if (finite) {
        int low[3], high[3];
        const std::int64_t c[3] = {CellOf(direction.x, low[0], high[0]), CellOf(direction.y, low[1], high[1]),
                                   CellOf(direction.z, low[2], high[2])};
        CExtrusionEntry* best = nullptr;
        for (int dx = low[0]; dx <= high[0]; ++dx) {
            for (int dy = low[1]; dy <= high[1]; ++dy) {
                for (int dz = low[2]; dz <= high[2]; ++dz) {
                    const auto it = pool.cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == pool.cells.end())
                        continue;
                    for (CExtrusionEntry* e : it->second) {
                        if (e->direction_.IsEqual(direction, kTolerance) && (!best || e->serial_ > best->serial_)) {
                            best = e;
                        }
                    }
                }
            }
        }
        if (best) {
            ++best->references_;
            return best;
        }
    }
    auto* e = new (std::nothrow) CExtrusionEntry(direction);
    if (!e)
        return nullptr;
    e->serial_ = ++pool.serial;
    if (finite) {
        try {
            pool.cells[KeyOf(direction)].push_back(e);
        } catch (const std::bad_alloc&) {
            delete e;
            return nullptr;
        }
    }
    ++pool.count;
    return e;
}

void CExtrusionPool::Release(CExtrusionEntry* entry)
{
    if (!entry)
        return;
    if (entry->references_ > 1) {
        --entry->references_;
        return;
    }
    Pool& pool = ThePool();
    if (IsFinite(entry->direction_)) {
        const auto it = pool.cells.find(KeyOf(entry->direction_));
        if (it == pool.cells.end())
            return; // not one of the pool's entries
        auto& list = it->second;
        const auto at = std::find(list.begin(), list.end(), entry);
        if (at == list.end())
            return;
        list.erase(at);
        if (list.empty())
            pool.cells.erase(it);
    }
    --pool.count;
    delete entry;
}

void CExtrusionPool::SetupOcs(CCoordSystem& system, const CExtrusionEntry* entry)
{
    if (entry)
        system.SetOcs(entry->Direction());
    else
        system.ClearOcs();
}

int CExtrusionPool::Count() { return ThePool().count; }
