/*
 * Answers for one ellipse or elliptical arc from two forms: the exact curve, held in object
 * coordinates, and a contour sampled from it. Extents, hit tests, end points and centre use the
 * curve and need no sampling; drawing, vertex picking and the remaining world values go through
 * the contour, which is made once under the slot's control. Scaled or stretched placements get
 * contours of their own, kept apart from the drawn one and dropped whenever that is sampled again.
 */
#include "caddoc/core/EllipseView.h"

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/EllipseEntity.h"
#include "cad/ExtrusionPool.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/StretchedCurve.h"

#include <cmath>

namespace {

// World coordinates into the object coordinate system of the extrusion
// (its axes are orthonormal, so the inverse is the transpose).
CPoint3D ToOcs(const CExtrusionEntry* extrusion, const CPoint3D& p)
{
    if (!extrusion)
        return p;
    CPoint3D ax, ay, az;
    CCoordSystem::ArbitraryAxis(extrusion->Direction(), &ax, &ay, &az);
    // For the extrusion (0, 0, -1) the axes are (-1, 0, 0), (0, 1, 0) and (0, 0, -1), so the world
    // point (5, 2, 0) becomes (-5, 2, 0).
    return CPoint3D(ax.Dot(p), ay.Dot(p), az.Dot(p));
}

} // namespace

// The curve gets its centre and major axis in object coordinates, while the member centre keeps
// the entity's point untransformed for RawValue.
CEllipseView::CEllipseView(CEllipseEntity& p)
    : CEntityView(p), curve(ToOcs(Extrusion(), p.BasePoint()), ToOcs(Extrusion(), p.MajorAxis()), p.Ratio(),
                            p.StartParameter(), p.EndParameter()),
      centre(p.BasePoint()), startParameter(p.StartParameter()), endParameter(p.EndParameter())
{
    SetWalkNote(kLeftOutWhenTilted);
}

CEllipseView::CEllipseView(CEllipseEntity& p, CLogSink* log) : CEllipseView(p) { Resample(log); }

CEllipseView::CEllipseView(CEllipseEntity& p, CCurveBatch& batch, bool waiting, CLogSink* log) : CEllipseView(p)
{
    // Add must come before Resample: it sets the slot's state, and a sampling is counted only
    // through the batch the slot belongs to. The false enters the curve as no spline, so no share
    // of the drawing box is ever owed for it.
    batch.Add(*this, slot_, false, waiting);
    if (!waiting)
        Resample(log);
}

void CEllipseView::Resample(CLogSink* log)
{
    // Once does nothing for a slot already sampled, so the slot is set back to waiting first.
    slot_.Forget();
    slot_.Once([this](CLogSink* sink) { SampleOwn(sink, true); }, log);
}

void CEllipseView::SampleWaiting(CLogSink* log)
{
    // No viewer here: a batch may run this on a worker thread.
    slot_.Once([this](CLogSink* sink) { SampleOwn(sink, false); }, log);
}

void CEllipseView::ForgetContour()
{
    slot_.Forget();
    scaled_.Clear();
    contour.deleteAll();
}

void CEllipseView::SampleOwn(CLogSink* log, bool viewer)
{
    // The scaled contours came from an earlier sampling and would otherwise outlive a change of
    // precision.
    scaled_.Clear();
    CSamplingContext context(CSamplingContext::kEllipse, CSamplingPrecision::Ellipse(), log);
    // The step viewer is a window: only a sampling the user started shows it.
    if (viewer)
        context.OpenViewer(this);
    contour.Sample(curve, context);
    context.CloseViewer();
}

// Picks the contour that suits the system and sets placing to the system its points must be put
// through. placing may point at the caller's shift, so shift has to live as long as placing is
// used.
CVertexContour& CEllipseView::ContourFor(const CCoordSystem& system, CCoordSystem& shift, const CCoordSystem*& placing)
{
    Sampled();
    placing = &system;
    if (contour.isEmpty())
        return contour;
    if (CStretch::Stretches(system)) {
        const CStretch stretch(system);
        shift = stretch.Shift();
        // The stretch is already in the sampled points, so only the shift is left to apply;
        // placing them by system would stretch them twice.
        placing = &shift;
        return scaled_.ForStretch(stretch.Key(), [&](CVertexContour& c) {
            SampleStretched(c, curve, stretch, CSamplingPrecision::Ellipse());
        });
    }
    const double factor = CScaledContours::Factor(system);
    if (factor == 1.0 || contour.isEmpty())
        return contour;
    return scaled_.For(factor, [this](CVertexContour& c, double f) {
        // What the sampling reports was reported when the own contour was made.
        CSamplingContext context(CSamplingContext::kEllipse, CSamplingPrecision::Ellipse(), nullptr);
        // Only the context is scaled, not the curve: the points stay in the curve's own
        // coordinates and placing remains system.
        context.ScaleBy(f);
        c.Sample(curve, context);
    });
}

bool CEllipseView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    // Taken from the curve, so asking for the box does not sample a waiting ellipse.
    return curve.ExtendBox(box, &placed, 0.0, 1.0);
}

void CEllipseView::Draw(CCadRenderer& renderer)
{
    Sampled();
    contour.Draw(renderer);
    if (GripsShown())
        contour.DrawGrips(renderer);
}

bool CEllipseView::HitTest(const CPickContext& pick)
{
    const double precision = pick.renderer.PixelsPerUnit();
    double first, last;
    double step = curve.SamplingRange(&first, &last, precision);
    CPoint3D from = curve.StartPoint();
    for (double a = first; a < last; a += step) {
        const CPoint3D p = curve.PointAtAngle(a);
        if (pick.HitSegment(from, p))
            return true;
        from = p;
        // The step is taken anew at each point, as the curvature changes along the ellipse.
        step = curve.SampleStep(a, precision);
    }
    // Closes the gap between the last sampled angle and the true end; when the loop never ran,
    // this is the single chord from start to end.
    return pick.HitSegment(from, curve.EndPoint());
}

int CEllipseView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    if (Near(curve.Origin(), point, system, tolerance))
        return RuleValue::kMidPoint;
    const CCoordSystem placed = Placed(system);
    CCoordSystem shift;
    const CCoordSystem* placing = nullptr;
    // ContourFor sets placing before HitVertex's arguments are read, an order guaranteed since
    // C++17; with an older standard placing could still be null here.
    return ContourFor(placed, shift, placing).HitVertex(point, placing, tolerance);
}

CEntityView::Answer CEllipseView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    bool ok;
    switch (id) {
    case RuleValue::kStartPoint:
        ok = PutPoint(r, &s, curve.StartPoint());
        break;
    case RuleValue::kMidPoint:
        ok = PutPoint(r, &s, curve.Origin());
        break;
    case RuleValue::kEndPoint:
        ok = PutPoint(r, &s, curve.EndPoint());
        break;
    case RuleValue::kStartEnd:
        ok = PutTwoPoints(r, &s, curve.StartPoint(), curve.EndPoint());
        break;
    case -10:
        ok = PutCoordinate(r, &s, curve.Origin(), 0);
        break;
    case -20:
        ok = PutCoordinate(r, &s, curve.Origin(), 1);
        break;
    case -30:
        ok = PutCoordinate(r, &s, curve.Origin(), 2);
        break;
    case -41:
        ok = PutNumber(r, curve.StartAngleIn(&s));
        break;
    case -42:
        ok = PutNumber(r, curve.EndAngleIn(&s));
        break;
    default: {
        CCoordSystem shift;
        const CCoordSystem* placing = nullptr;
        // An id the contour does not answer, or has no value for, ends as kNotHandled, unlike the
        // failed puts above, which end as kNothing.
        return ContourFor(s, shift, placing).GetValue(&r, id, placing) ? kDelivered : kNotHandled;
    }
    }
    return ok ? kDelivered : kNothing;
}

CEntityView::Answer CEllipseView::RawValue(Variant& r, short id)
{
    bool ok;
    switch (id) {
    case 10:
        // The entity's own centre, not curve.Origin(): under the extrusion (0, 0, -1) a centre
        // with x = 5 has -5 in the curve.
        ok = PutNumber(r, centre.x);
        break;
    case 20:
        ok = PutNumber(r, centre.y);
        break;
    case 30:
        ok = PutNumber(r, centre.z);
        break;
    case 41:
        ok = PutNumber(r, startParameter);
        break;
    case 42:
        ok = PutNumber(r, endParameter);
        break;
    case RuleValue::kClosed:
        // Whether the ellipse is closed is read from the contour, so this raw value can set off a
        // sampling.
        Sampled();
        ok = PutFlag(r, contour.IsClosed());
        break;
    case RuleValue::kSamplingPrecision:
        ok = PutNumber(r, CSamplingPrecision::Ellipse());
        break;
    case RuleValue::kIsContour:
        ok = PutFlag(r, true);
        break;
    default:
        return kNotHandled;
    }
    return ok ? kDelivered : kNothing;
}
