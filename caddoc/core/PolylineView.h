#pragma once
// A POLYLINE or LWPOLYLINE: its vertices as a vertex contour, closed when the
// entity's flag 1 is set. The vertices of a 3D polyline or mesh are world
// coordinates; those of the planar forms lie in the object coordinate system.

#include "cad/BoundingBox.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/VertexContour.h"

class CPolylineEntity;

class CPolylineView : public CEntityView {
public:
    explicit CPolylineView(CPolylineEntity& prototype);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    // A mesh; a planar polyline with arcs whose plane is tilted.
    int LeftOutReason(const CCoordSystem& system) override;
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;

    CVertexContour contour;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;
    bool UsesOcs() const override { return !worldVertices_; }

private:
    // Whether a segment is an arc.
    bool HasArc() const;
    bool worldVertices_ = false;
    bool mesh_ = false;
    bool bulged_ = false; // a segment is an arc
    bool ownBoxKept_ = false;
    // The box where the polyline stands as drawn: the drawing's extents and
    // a conversion's box values ask for it again and again, and the box of
    // its arcs is costly.
    CBoundingBox ownBox_;
};
