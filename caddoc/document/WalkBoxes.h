#pragma once
// The box of the entities a walk stands on one after the other: the sum of
// the boxes that the value RuleValue::kBox of each gives where it stands (its
// walk's placement). Lines, arcs, circles and polylines are noted with their
// placement and their boxes worked out together on the worker pool when the
// sum is taken; the others at once on the noting thread (their boxes can
// sample waiting curves or walk a block, which one thread does at a time).
// The boxes are joined in walk order, chunk by chunk, so that the sum is to
// the bit the one that joining them one by one gives. With the mechanism
// walk-boxes-pool off, every box is worked out as it is noted.

#include "base/Blocks.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"

#include <cstdint>
#include <functional>
#include <vector>

class CEntityAttributes;

namespace mox::caddoc {

class CWalkBoxes {
public:
    // The box of one entity at a placement; false when it gives none. Called
    // on several threads at once for the kinds worked out together.
    using BoxOf = std::function<bool(CEntityAttributes& entity, const CCoordSystem& placement, CBoundingBox& box)>;

    // Entries noted per chunk that one thread joins.
    static constexpr std::size_t kChunk = 512;
    // The most threads that join chunks: the boxes of a large drawing take
    // some tens of milliseconds on one and about a quarter of that on four;
    // each further thread raised the peak memory of a large run by about half
    // a megabyte.
    static constexpr std::size_t kThreads = 4;

    void Note(CEntityAttributes& entity, const CCoordSystem& placement, const BoxOf& boxOf);
    // The sum of the boxes of everything noted since the last Take (or
    // Clear); false when none gave a box. The notes are forgotten.
    bool Take(CBoundingBox& sum, const BoxOf& boxOf);
    void Clear();

private:
    // Without the pool (walk-boxes-pool off): the sum of the boxes
    // noted so far, whether any gave one, whether anything was noted.
    CBoundingBox sum_;
    bool any_ = false;
    bool noted_ = false;
    // An entity with the index of its placement, or (entity null) the index
    // of a box worked out when it was noted.
    struct Entry {
        CEntityAttributes* entity = nullptr;
        std::uint32_t index = 0;
    };
    // In blocks that never move: the notes of a large drawing grow without
    // copying what they hold.
    CBlocks<Entry, kChunk> entries_;
    CBlocks<CCoordSystem, 64> placements_;
    CBlocks<CBoundingBox, kChunk> boxes_;
    // The entity handles' generation when the first entry was noted: a
    // drawing emptied since then leaves nothing to take.
    std::uint64_t generation_ = 0;
};

} // namespace mox::caddoc
