#include "caddoc/document/WalkBoxes.h"

#include "cad/DxfEntity.h"
#include "cad/EntityAttributes.h"
#include "caddoc/document/CadDocument.h"
#include "platform/threads/Mechanisms.h"
#include "platform/threads/WorkerPool.h"

#include <algorithm>

namespace mox::caddoc {

namespace {

// The boxes of lines, arcs, circles and polylines are worked out on the
// worker pool when the sum is taken (the mechanism walk-boxes-pool);
// otherwise every box is worked out on the noting thread as it is noted.
bool BoxesOnThePool() { return mox::sys::MechanismOn(mox::sys::Mechanism::WalkBoxesPool); }

// Kinds whose box is its own geometry at the placement, read and never
// changed by working it out.
bool WorkedOutTogether(const CEntityAttributes& entity)
{
    switch (entity.Kind()) {
    case CDxfEntity::kLine:
    case CDxfEntity::kArc:
    case CDxfEntity::kCircle:
    case CDxfEntity::kPolyline:
        return true;
    default:
        return false;
    }
}

} // namespace

void CWalkBoxes::Note(CEntityAttributes& entity, const CCoordSystem& placement, const BoxOf& boxOf)
{
    if (!BoxesOnThePool()) {
        if (!noted_) {
            generation_ = CCadDocument::HandleGeneration();
            noted_ = true;
        }
        CBoundingBox box;
        if (boxOf(entity, placement, box)) {
            sum_.ExtendByBox(box);
            any_ = true;
        }
        return;
    }
    if (entries_.empty())
        generation_ = CCadDocument::HandleGeneration();
    if (!WorkedOutTogether(entity)) {
        CBoundingBox box;
        if (boxOf(entity, placement, box)) {
            boxes_.push_back(box);
            entries_.push_back({nullptr, std::uint32_t(boxes_.size() - 1)});
        }
        return;
    }
    // The entities of a walk mostly share their placement with the one before.
    if (placements_.empty() || !placements_.back().IsSame(placement))
        placements_.push_back(placement);
    entries_.push_back({&entity, std::uint32_t(placements_.size() - 1)});
}

bool CWalkBoxes::Take(CBoundingBox& sum, const BoxOf& boxOf)
{
    sum.Reset();
    if (!BoxesOnThePool()) {
        const bool walked = any_ && generation_ == CCadDocument::HandleGeneration();
        if (walked)
            sum.ExtendByBox(sum_);
        Clear();
        return walked;
    }
    if (entries_.empty() || generation_ != CCadDocument::HandleGeneration()) {
        Clear();
        return false;
    }
    struct Chunk {
        CBoundingBox box;
        bool any = false;
    };
    std::vector<Chunk> chunks((entries_.size() + kChunk - 1) / kChunk);
    try {
        mox::sys::ForEachShare(chunks.size(), [&](std::size_t c) {
            Chunk& chunk = chunks[c];
            chunk.box.Reset();
            const std::size_t end = std::min(entries_.size(), (c + 1) * kChunk);
            CBoundingBox one;
            for (std::size_t i = c * kChunk; i < end; ++i) {
                const Entry& e = entries_[i];
                if (e.entity) {
                    one.Reset();
                    if (!boxOf(*e.entity, placements_[e.index], one))
                        continue;
                    chunk.box.ExtendByBox(one);
                } else {
                    chunk.box.ExtendByBox(boxes_[e.index]);
                }
                chunk.any = true;
            }
        }, kThreads);
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
    bool any = false;
    for (const Chunk& chunk : chunks)
        if (chunk.any) {
            sum.ExtendByBox(chunk.box);
            any = true;
        }
    return any;
}

void CWalkBoxes::Clear()
{
    sum_.Reset();
    noted_ = any_ = false;
    // The blocks go with the notes.
    decltype(entries_)().swap(entries_);
    decltype(placements_)().swap(placements_);
    decltype(boxes_)().swap(boxes_);
}

} // namespace mox::caddoc
