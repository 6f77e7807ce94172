#pragma once
// A SPLINE: its NURBS curve and the sampled vertex contour (closed when the
// curve is). A curve that does not lie in one plane keeps an empty contour.
// Control points are world coordinates (group 210 of a SPLINE is its plane's
// normal), so no object coordinate system applies. Built while a drawing
// is read, the view samples its contour when it is first asked for it (see
// CurveBatch.h). Placed by an insert's scale, it answers (and measures
// itself) with a contour sampled for that scale.

#include "cad/BoundingBox.h"
#include "cad/SplineCurve.h"
#include "caddoc/core/CurveBatch.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/ScaledContours.h"
#include "caddoc/core/VertexContour.h"

class CSplineEntity;

class CSplineView : public CEntityView {
public:
    // Both take the prototype's curve over and leave the prototype without one.
    CSplineView(CSplineEntity& prototype, CLogSink* log);
    // Entered into the drawing's curves: waiting, the contour is sampled
    // when it is first asked for; otherwise at once, reporting to log.
    CSplineView(CSplineEntity& prototype, CCurveBatch& batch, bool waiting, CLogSink* log);

    // While the view waits for its batch, its share of the drawing box waits too.
    bool ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch) override;
    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    // A planar spline whose plane, placed by the system, is not parallel to
    // the XY plane (one that is not planar says so when it is sampled).
    int LeftOutReason(const CCoordSystem& system) override;
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;
    void Resample(CLogSink* log) override;
    void SampleWaiting(CLogSink* log) override;
    const CBatchSlot* CurveSlot() const override { return &slot_; }
    void ForgetContour() override;
    bool ExtendPreviewBox(CBoundingBox* box, const CCoordSystem* system, int step, CSamplingContext* context) override;
    void DrawPreview(CCadRenderer& renderer, int step, CSamplingContext* context) override;

    CVertexContour contour;
    CSplineCurve curve;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;
    bool UsesOcs() const override { return false; }

private:
    // The contour for the placement and the system that places it: the own
    // one or the one sampled for the placement's scale, placed by the
    // placement; for a placement that stretches the curve, the one sampled
    // in world units, placed by the placement's origin alone.
    // (placing points to the system or to shift).
    CVertexContour& ContourFor(const CCoordSystem& system, CCoordSystem& shift, const CCoordSystem*& placing);
    // The contour and its box, sampled unless they are.
    void Sampled()
    {
        if (slot_.Waiting())
            SampleWaiting(slot_.Log());
    }
    void SampleOwn(CLogSink* log, bool viewer);

    CBatchSlot slot_;
    CScaledContours scaled_;
    // The contour's box without a placement, worked out with each sampling.
    CBoundingBox ownBox_;
};
