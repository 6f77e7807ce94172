#pragma once
// A LINE: start and end point. Both are world coordinates (the extrusion
// only gives the direction of the line's thickness), so no object coordinate
// system applies.

#include "caddoc/core/EntityView.h"

class CLineEntity;

class CLineView : public CEntityView {
public:
    explicit CLineView(CLineEntity& prototype);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;

    CPoint3D start;
    CPoint3D end;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;
    bool UsesOcs() const override { return false; }
};
