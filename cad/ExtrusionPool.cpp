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
// Grid cells are twice the tolerance wide: directions within the tolerance lie
// in the same or a neighbouring cell on every axis, also after rounding.
constexpr double kCell = 2 * kTolerance;
// Beyond this many cells a double's spacing is far above the tolerance, so
// only equal components can match; their cell is taken from the bits.
constexpr double kMaxCell = 1152921504606846976.0;  // 2^60

using CellKey = std::array<std::int64_t, 3>;

struct CellHash {
    std::size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (std::int64_t v : k) h = (h ^ std::uint64_t(v)) * 0x100000001b3ull;
        return std::size_t(h ^ (h >> 29));
    }
};

// The cell of one component and whether its neighbours can hold matches.
std::int64_t CellOf(double v, bool& exactOnly)
{
    const double c = std::floor(v / kCell);
    if (std::fabs(c) < kMaxCell) {
        exactOnly = false;
        return std::int64_t(c);
    }
    exactOnly = true;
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
    bool exact;
    return {CellOf(d.x, exact), CellOf(d.y, exact), CellOf(d.z, exact)};
}

}  // namespace

const CPoint3D& CExtrusionPool::Default()
{
    static const CPoint3D direction(0, 0, 1);
    return direction;
}

CExtrusionEntry* CExtrusionPool::Acquire(const CPoint3D& direction)
{
    if (direction.IsEqual(Default(), kTolerance)) return nullptr;
    Pool& pool = ThePool();
    // A direction that is not finite equals nothing, not even itself: it
    // gets an entry of its own that no look-up needs to find.
    const bool finite = IsFinite(direction);
    if (finite) {
        bool exact[3];
        const std::int64_t c[3] = {CellOf(direction.x, exact[0]), CellOf(direction.y, exact[1]),
                                   CellOf(direction.z, exact[2])};
        CExtrusionEntry* best = nullptr;
        for (int dx = exact[0] ? 0 : -1; dx <= (exact[0] ? 0 : 1); ++dx) {
            for (int dy = exact[1] ? 0 : -1; dy <= (exact[1] ? 0 : 1); ++dy) {
                for (int dz = exact[2] ? 0 : -1; dz <= (exact[2] ? 0 : 1); ++dz) {
                    const auto it = pool.cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == pool.cells.end()) continue;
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
    if (!e) return nullptr;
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
    if (!entry) return;
    if (entry->references_ > 1) {
        --entry->references_;
        return;
    }
    Pool& pool = ThePool();
    if (IsFinite(entry->direction_)) {
        const auto it = pool.cells.find(KeyOf(entry->direction_));
        if (it == pool.cells.end()) return;  // not one of the pool's entries
        auto& list = it->second;
        const auto at = std::find(list.begin(), list.end(), entry);
        if (at == list.end()) return;
        list.erase(at);
        if (list.empty()) pool.cells.erase(it);
    }
    --pool.count;
    delete entry;
}

void CExtrusionPool::SetupOcs(CCoordSystem& system, const CExtrusionEntry* entry)
{
    if (entry) system.SetOcs(entry->Direction());
    else system.ClearOcs();
}

int CExtrusionPool::Count() { return ThePool().count; }
