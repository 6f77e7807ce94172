#include "caddoc/core/SplineView.h"

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/NurbsKernelLoader.h"
#include "cad/SplineEntity.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/LogSink.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/StretchedCurve.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Reports a spline that cannot be evaluated because the kernel library did
// not load (a drawing read with a spline has it loaded; this is a spline made
// otherwise): the first report of the process names the reason, the others
// the entity alone.
void LogKernelMissing(CLogSink* log)
{
    static std::atomic<bool> reasonGiven{false};
    if (!log)
        return;
    if (!reasonGiven.exchange(true)) {
        const std::string argument = "Spline: " + NurbsKernelError();
        log->LogText(2, kMsgCurveNoDomain, argument.c_str());
    } else {
        log->LogText(2, kMsgCurveNoDomain, "Spline");
    }
}

} // namespace

// The view takes the curve over from the prototype (the reader empties the
// prototype after each entity): handing the data over costs nothing, a copy
// of the knots and control points costs the loading thread its allocations.
CSplineView::CSplineView(CSplineEntity& p, CLogSink* log) : CEntityView(p)
{
    p.Curve().TransferTo(curve);
    Resample(log);
}

CSplineView::CSplineView(CSplineEntity& p, CCurveBatch& batch, bool waiting, CLogSink* log) : CEntityView(p)
{
    p.Curve().TransferTo(curve);
    // The kernel's curve is made when the curve is first sampled or asked
    // for, by whichever thread that is: a spline that nothing uses never
    // costs its build.
    batch.Add(*this, slot_, true, waiting);
    if (!waiting)
        Resample(log);
}

void CSplineView::Resample(CLogSink* log)
{
    slot_.Forget();
    slot_.Once([this](CLogSink* sink) { SampleOwn(sink, true); }, log);
}

void CSplineView::SampleWaiting(CLogSink* log)
{
    slot_.Once([this](CLogSink* sink) { SampleOwn(sink, false); }, log);
}

void CSplineView::ForgetContour()
{
    slot_.Forget();
    scaled_.Clear();
    contour.deleteAll();
    ownBox_.Reset();
}

void CSplineView::SampleOwn(CLogSink* log, bool viewer)
{
    ownBox_.Reset();
    scaled_.Clear();
    contour.deleteAll();
    if (!NurbsKernel()) {
        LogKernelMissing(log);
        return;
    }
    const double precision = CSamplingPrecision::Spline();
    if (!curve.IsPlanar(std::fabs(precision))) {
        if (log)
            log->LogText(2, kMsgCurveNotPlanar, "Spline");
        return;
    }
    contour.SetClosed(curve.IsClosed());
    CSamplingContext context(CSamplingContext::kSpline, precision, log);
    // The step viewer is a window: only a sampling the user started shows it.
    if (viewer)
        context.OpenViewer(this);
    contour.Sample(curve, context);
    context.CloseViewer();
    // The drawing's extents, the view's fit and the extents value all ask
    // for the box, and each search for the curve's extremes is costly. The
    // box is the curve's own: its contour's arcs may bulge beyond it by up
    // to the precision.
    if (!contour.isEmpty())
        curve.ExtendByExtremes(&ownBox_, &OwnPlacement());
}

CVertexContour& CSplineView::ContourFor(const CCoordSystem& system, CCoordSystem& shift, const CCoordSystem*& placing)
{
    Sampled();
    placing = &system;
    if (contour.isEmpty())
        return contour;
    if (CStretch::Stretches(system)) {
        const CStretch stretch(system);
        shift = stretch.Shift();
        placing = &shift;
        return scaled_.ForStretch(stretch.Key(), [&](CVertexContour& c) {
            c.SetClosed(curve.IsClosed());
            SampleStretched(c, curve, stretch, CSamplingPrecision::Spline());
        });
    }
    const double factor = CScaledContours::Factor(system);
    // A curve that was not sampled (not planar) has no contour at any scale.
    if (factor == 1.0 || contour.isEmpty())
        return contour;
    return scaled_.For(factor, [this](CVertexContour& c, double f) {
        // What the sampling reports was reported when the own contour was made.
        c.SetClosed(curve.IsClosed());
        CSamplingContext context(CSamplingContext::kSpline, CSamplingPrecision::Spline(), nullptr);
        context.ScaleBy(f);
        c.Sample(curve, context);
    });
}

int CSplineView::LeftOutReason(const CCoordSystem& system)
{
    // The control points span the curve's plane: placed, they must keep one
    // height within the planarity the sampling allows.
    const double tolerance = std::fabs(CSamplingPrecision::Spline());
    if (!curve.IsValid() || !curve.IsPlanar(tolerance))
        return 0;
    const CCoordSystem placed = Placed(&system);
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (int i = 0; i < curve.CVCount(); ++i) {
        const double z = placed.ToWorld(curve.CV(i)).z;
        low = std::min(low, z);
        high = std::max(high, z);
    }
    return high - low > tolerance ? IDS_LEFT_OUT_NOT_PLANAR : 0;
}

bool CSplineView::ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch)
{
    if (slot_.Waiting()) {
        slot_.OweBox();
        return false;
    }
    return CEntityView::ExtendBox(drawingBox, scratch);
}

bool CSplineView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    // The kept box stands for the search over the curve where that gives
    // the same: no placement, and a box that passes nothing on to a parent.
    // Each axis of a box takes the first value that lies beyond it, so
    // extending by the curve's lowest and highest values ends where
    // extending by all of them ends, as long as those are values of the
    // curve (the kept box valid on every axis). A curve that was not sampled
    // (not planar) keeps the box of its points along each span.
    Sampled();
    if (!box->Parent() && IsOwnPlacement(placed) && !contour.isEmpty()) {
        if (ownBox_.IsValidX() && ownBox_.IsValidY() && ownBox_.IsValidZ()) {
            box->ExtendByBox(ownBox_);
            return true;
        }
    }
    if (!contour.isEmpty())
        return curve.ExtendByExtremes(box, &placed);
    double t0, t1;
    return curve.GetDomain(&t0, &t1) && curve.ExtendBox(box, &placed, t0, t1);
}

void CSplineView::Draw(CCadRenderer& renderer)
{
    Sampled();
    contour.Draw(renderer);
    if (GripsShown())
        contour.DrawGrips(renderer);
}

// Chords of the curve over its own domain, 16 to each span between breaks.
bool CSplineView::HitTest(const CPickContext& pick)
{
    double t0, t1;
    if (!curve.GetDomain(&t0, &t1) || !(t1 > t0))
        return false;
    CPoint3D from = curve.PointAt(t0);
    double spanStart = t0;
    int cursor = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        double k = curve.NextBreak(&cursor);
        if (cursor == 0)
            k = t1;
        k = std::min(k, t1);
        if (k > spanStart) {
            for (int i = 1; i <= 16; ++i) {
                const CPoint3D p = curve.PointAt(spanStart + (k - spanStart) * i / 16.0);
                if (pick.HitSegment(from, p))
                    return true;
                from = p;
            }
            spanStart = k;
        }
        if (cursor == 0 || spanStart >= t1)
            break;
    }
    return false;
}

int CSplineView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    const CCoordSystem placed = Placed(system);
    CCoordSystem shift;
    const CCoordSystem* placing = nullptr;
    return ContourFor(placed, shift, placing).HitVertex(point, placing, tolerance);
}

bool CSplineView::ExtendPreviewBox(CBoundingBox* box, const CCoordSystem* system, int step, CSamplingContext* context)
{
    if (!context)
        return false;
    Sampled();
    return contour.StepExtents(box, system, step, *context, curve);
}

void CSplineView::DrawPreview(CCadRenderer& renderer, int step, CSamplingContext* context)
{
    if (!context)
        return;
    Sampled();
    contour.DrawStep(renderer, step, *context, curve);
}

CEntityView::Answer CSplineView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    CCoordSystem shift;
    const CCoordSystem* placing = nullptr;
    return ContourFor(s, shift, placing).GetValue(&r, id, placing) ? kDelivered : kNotHandled;
}

CEntityView::Answer CSplineView::RawValue(Variant& r, short id)
{
    switch (id) {
    case RuleValue::kClosed:
        Sampled();
        return PutFlag(r, contour.IsClosed()) ? kDelivered : kNothing;
    case RuleValue::kSamplingPrecision:
        return PutNumber(r, CSamplingPrecision::Spline()) ? kDelivered : kNothing;
    case RuleValue::kIsContour:
        return PutFlag(r, true) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}
