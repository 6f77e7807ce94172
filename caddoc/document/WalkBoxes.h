#pragma once
// The box of the entities a walk stands on one after the other: the sum of
// the boxes that the value RuleValue::kBox of each gives where it stands (its
// walk's placement), joined in walk order as each is noted.

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"

#include <cstdint>
#include <functional>

class CEntityAttributes;

namespace mox::caddoc {

class CWalkBoxes {
public:
    // The box of one entity at a placement; false when it gives none.
    using BoxOf = std::function<bool(CEntityAttributes& entity, const CCoordSystem& placement, CBoundingBox& box)>;

    void Note(CEntityAttributes& entity, const CCoordSystem& placement, const BoxOf& boxOf);
    // The sum of the boxes of everything noted since the last Take (or
    // Clear); false when none gave a box. The notes are forgotten.
    bool Take(CBoundingBox& sum);
    void Clear();

private:
    // The sum of the boxes noted so far, whether any gave one, whether
    // anything was noted.
    CBoundingBox sum_;
    bool any_ = false;
    bool noted_ = false;
    // The entity handles' generation when the first entry was noted: a
    // drawing emptied since then leaves nothing to take.
    std::uint64_t generation_ = 0;
};

} // namespace mox::caddoc
