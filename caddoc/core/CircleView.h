#pragma once
// A CIRCLE: centre and radius. Its quarter segments (kFirstSegment and
// kNextSegment, and the reversed ones) are counted per walk: each circle
// view keeps its own counter, so walks over two circles never disturb each
// other.

#include "cad/Circle.h"
#include "caddoc/core/EntityView.h"

class CCircleEntity;

class CCircleView : public CEntityView {
public:
    explicit CCircleView(CCircleEntity& prototype);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    int LeftOutReason(const CCoordSystem& system) override { return TiltedPlaneReason(system); }
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;

    CCircle circle;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;

private:
    // Walks the sampled circle; false when it is smaller than half a pixel.
    bool Walk(double precision, const std::function<bool(const CPoint3D&, const CPoint3D&)>& chord) const;
    int quarters_ = 4;
};
