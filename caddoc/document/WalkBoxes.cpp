/*
 * Joins the boxes of the entities a walk notes into one sum, which Take hands out once; a handle
 * generation that has changed since the first Note makes that sum void.
 */
#include "caddoc/document/WalkBoxes.h"

#include "caddoc/document/CadDocument.h"

namespace mox::caddoc {

void CWalkBoxes::Note(CEntityAttributes& entity, const CCoordSystem& placement, const BoxOf& boxOf)
{
    if (!noted_) {
        generation_ = CCadDocument::HandleGeneration();
        noted_ = true;
    }
    CBoundingBox box;
    if (boxOf(entity, placement, box)) {
        sum_.ExtendByBox(box);
        any_ = true;
    }
}

bool CWalkBoxes::Take(CBoundingBox& sum)
{
    // Emptied first, so a false result comes with an empty box.
    sum.Reset();
    const bool walked = any_ && generation_ == CCadDocument::HandleGeneration();
    if (walked)
        sum.ExtendByBox(sum_);
    Clear();
    return walked;
}

void CWalkBoxes::Clear()
{
    sum_.Reset();
    noted_ = any_ = false;
}

} // namespace mox::caddoc
