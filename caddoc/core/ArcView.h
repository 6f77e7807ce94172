#pragma once
// An ARC: centre, radius and the angles in radians ([0, 2pi)). An ARC whose
// written angles lie a whole turn apart (0 and 360, as converters write a
// full circle) is the whole circle from its start angle round: it answers
// its quarters as segments, one after the other, as a circle does (reversed
// clockwise). One written with equal angles has no length.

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
    // The whole circle (see above).
    bool whole = false;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;

private:
    // The arc, or the whole circle's two halves from the start angle.
    template <class F>
    bool ForEachPiece(F&& f) const;
    int quarters_ = 4;
};
