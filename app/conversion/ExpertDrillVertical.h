#pragma once
// The vertical drilling expert (profile section 3): one drill macro per
// selected circle, arc, line or insert, with the hole's position and
// diameter from the entity. Equally spaced equal holes become one row macro
// with the count (AN), the spacing (AB) and the direction (WI) of the row.

#include "app/conversion/ExpertDrilling.h"
#include "platform/threads/WorkerPool.h"

class CMacroDrillVertical : public CMacroDrilling {
public:
    using CMacroDrilling::CMacroDrilling;
    // A row needs equal diameter (DU), depth (TI) and BM besides the base's test.
    int DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection& c, bool keyed) const override;
    void Write(CMprFile& mpr, CDocConnection& c) override;
};

class CExpertDrillVertical : public CExpertDrilling {
public:
    explicit CExpertDrillVertical(CDocConnection& connection);

    void Reset() override;
    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;
    // Groups along X and along Y and keeps the grouping with fewer groups (Y
    // on a tie). The grouping touches nothing but the holes: unless its lists
    // are traced into the log or the holes are few, it runs on a pool thread
    // while the run writes the head and the contour section of the MPR file.
    void Finish() override;
    // Waits for the grouping (rethrowing its failure), hands rows and singles over.
    void HandFinished(CMacroList& collection) override;

    // From this many holes on the grouping runs on a thread of the pool;
    // fewer are grouped at once, where a thread would cost more than it saves.
    std::size_t holesForAThread = 1000;

private:
    void Group(bool trace);

    // Last, so that it is the first member to go: it waits for the grouping.
    mox::sys::TaskGroup grouping_;
};
