#pragma once
// The box of the entities a walk stands on one after the other: the sum of
// the boxes that the value 10012 of each gives where it stands (its walk's
// placement). Lines, arcs, circles and polylines are noted with their
// placement and their boxes worked out together on the worker pool when the
// sum is taken; the others at once on the noting thread (their boxes can
// sample waiting curves or walk a block, which one thread does at a time).
// The boxes are joined in walk order, chunk by chunk, so that the sum is to
// the bit the one that joining them one by one gives.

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

    void Note(CEntityAttributes& entity, const CCoordSystem& placement, const BoxOf& boxOf);
    // The sum of the boxes of everything noted since the last Take (or
    // Clear); false when none gave a box. The notes are forgotten.
    bool Take(CBoundingBox& sum, const BoxOf& boxOf);
    void Clear();

private:
    // An entity with the index of its placement, or (entity null) the index
    // of a box worked out when it was noted.
    struct Entry {
        CEntityAttributes* entity;
        std::uint32_t index;
    };
    std::vector<Entry> entries_;
    std::vector<CCoordSystem> placements_;
    std::vector<CBoundingBox> boxes_;
    // The entity handles' generation when the first entry was noted: a
    // drawing emptied since then leaves nothing to take.
    std::uint64_t generation_ = 0;
};

} // namespace mox::caddoc
