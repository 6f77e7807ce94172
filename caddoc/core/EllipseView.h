#pragma once
// An ELLIPSE: the curve and its sampled vertex contour (left open: a full
// ellipse ends on its first vertex).
//
// The DXF stores an ellipse's centre and major axis in world coordinates,
// while every other value of the view passes through the entity's object
// coordinate system. The curve is therefore built from the centre and axis
// converted into that system, so an ellipse with the extrusion (0, 0, -1)
// comes out where it lies and runs the way it does.
//
// Built while a drawing is read, the view samples its contour when it is
// first asked for it (see CurveBatch.h; its extents come from the curve, not
// from the contour). Placed by an insert's scale, it answers from a contour
// sampled for that scale.

#include "cad/EllipseCurve.h"
#include "caddoc/core/CurveBatch.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/ScaledContours.h"
#include "caddoc/core/VertexContour.h"

class CEllipseEntity;

class CEllipseView : public CEntityView {
public:
    CEllipseView(CEllipseEntity& prototype, CLogSink* log);
    // Entered into the drawing's curves: waiting, the contour is sampled
    // when it is first asked for; otherwise at once, reporting to log.
    CEllipseView(CEllipseEntity& prototype, CCurveBatch& batch, bool waiting, CLogSink* log);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    int LeftOutReason(const CCoordSystem& system) override { return TiltedPlaneReason(system); }
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;
    void Resample(CLogSink* log) override;
    void SampleWaiting(CLogSink* log) override;
    const CBatchSlot* CurveSlot() const override { return &slot_; }
    void ForgetContour() override;

    CVertexContour contour;
    CEllipseCurve curve;
    // As read: centre, start and end parameter.
    CPoint3D centre;
    double startParameter;
    double endParameter;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;

private:
    // The view without its contour.
    explicit CEllipseView(CEllipseEntity& prototype);
    // The contour for the placement and the system that places it: the own
    // one or the one sampled for the placement's scale, placed by the
    // placement; for a placement that stretches the curve, the one sampled
    // in world units, placed by the placement's origin alone.
    // (placing points to the system or to shift).
    CVertexContour& ContourFor(const CCoordSystem& system, CCoordSystem& shift, const CCoordSystem*& placing);
    // The contour, sampled unless it is.
    void Sampled()
    {
        if (slot_.Waiting())
            SampleWaiting(slot_.Log());
    }
    void SampleOwn(CLogSink* log, bool viewer);

    CBatchSlot slot_;
    CScaledContours scaled_;
};
