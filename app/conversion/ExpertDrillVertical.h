#pragma once
// The vertical drilling expert (profile section 3): one drill macro per
// selected circle, arc, line or insert, with the hole's position and
// diameter from the entity. Equally spaced equal holes become one row macro
// with the count (AN), the spacing (AB) and the direction (WI) of the row.

#include "app/conversion/ExpertDrilling.h"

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
    // Groups along X and along Y, keeps the grouping with fewer groups (Y on a tie), hands rows and singles over.
    void Finish(CMacroList& collection) override;
};
