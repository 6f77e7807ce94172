#pragma once
// An ARC: centre, radius and the angles in radians ([0, 2pi)).

#include "cad/Arc.h"
#include "caddoc/core/EntityView.h"

class CArcEntity;

class CArcView : public CEntityView {
public:
    explicit CArcView(CArcEntity& prototype);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    int LeftOutReason(const CCoordSystem& system) override { return TiltedPlaneReason(system); }
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;

    CArc arc;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;
};
