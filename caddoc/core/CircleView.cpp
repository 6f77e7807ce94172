/*
 * Answers for one circle: its extents, drawing, picking and the values asked of it by id. Drawing
 * and hit testing share one chord walk whose fineness follows the renderer's scale, so the outline
 * picked is the outline drawn. Values come either placed by a coordinate system or raw from the
 * stored centre and radius. The quarter segments are a walk with state: a first-segment id starts
 * it and next-segment ids continue it until four are delivered.
 */
#include "caddoc/core/CircleView.h"

#include "cad/Angle.h"
#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/CircleEntity.h"
#include "cad/CoordSystem.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/StretchedCurve.h"
#include "caddoc/core/VertexContour.h"

#include <cmath>
#include <cstdlib>

CCircleView::CCircleView(CCircleEntity& p) : CEntityView(p), circle(p.Radius())
{
    circle.SetCentre(p.BasePoint());
    SetWalkNote(kLeftOutWhenTilted);
}

bool CCircleView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    // The exact box of the placed circle: its half extent on each world axis
    // follows from the images of the two in-plane unit directions (a scaled
    // or rotated insert makes the circle an ellipse).
    const CCoordSystem placed = Placed(system);
    const CPoint3D m = placed.ToWorld(circle.centre);
    const CPoint3D u = placed.DirToWorld(CPoint3D(1, 0, 0));
    const CPoint3D v = placed.DirToWorld(CPoint3D(0, 1, 0));
    const double r = circle.radius;
    // For example, radius 2 under an insert that scales x by 3 gives u = (3, 0, 0) and v = (0, 1,
    // 0), so the half extents are 2 * hypot(3, 0) = 6 and 2 * hypot(0, 1) = 2.
    const CPoint3D half(r * std::hypot(u.x, v.x), r * std::hypot(u.y, v.y), r * std::hypot(u.z, v.z));
    box->Extend(m - half, m + half);
    return true;
}

// True means the circle was large enough to walk, even when chord ended the walk early by
// returning true; a caller that wants that outcome keeps it itself, as HitTest does.
bool CCircleView::Walk(double precision, const std::function<bool(const CPoint3D&, const CPoint3D&)>& chord) const
{
    const double size = precision * circle.radius;
    // Written as a negation so that a NaN size is refused too.
    if (!(size > 0.5))
        return false;
    const double step = SampleStep(size);
    CPoint3D from = circle.PointAt(0.0);
    // Stopping half a step short of the full turn keeps rounding in a from adding a sliver chord;
    // the closing chord below ends exactly on the starting point.
    for (double a = step; a < TwoPi() - step / 2; a += step) {
        const CPoint3D p = circle.PointAt(a);
        if (chord(from, p))
            return true;
        from = p;
    }
    chord(from, circle.PointAt(0.0));
    return true;
}

void CCircleView::Draw(CCadRenderer& renderer)
{
    renderer.MoveTo(circle.PointAt(0.0));
    // LineTo continues from the renderer's current position, so MoveTo must come first and the
    // chord's start can be ignored.
    const bool drawn = Walk(renderer.PixelsPerUnit(), [&](const CPoint3D&, const CPoint3D& p) {
        renderer.LineTo(p);
        return false;
    });
    if (!drawn)
        renderer.Dot(circle.centre);
    if (GripsShown()) {
        const CPoint3D grips[5] = {circle.centre, circle.PointAt(0), circle.PointAt(HalfPi()), circle.PointAt(Pi()),
                                   circle.PointAt(ThreeHalfPi())};
        renderer.DrawGrips(5, grips);
    }
}

bool CCircleView::HitTest(const CPickContext& pick)
{
    bool hit = false;
    const bool walked = Walk(pick.renderer.PixelsPerUnit(),
                             [&](const CPoint3D& a, const CPoint3D& b) { return hit = pick.HitSegment(a, b); });
    if (!walked) {
        // Too small to walk: a zero-length segment on the outline stands in for the circle.
        const CPoint3D p = circle.PointAt(0.0);
        return pick.HitSegment(p, p);
    }
    return hit;
}

int CCircleView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    if (!Near(circle.centre, point, system, tolerance))
        return 0;
    return RuleValue::kMidPoint;
}

CEntityView::Answer CCircleView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    // Stretched, the circle is an ellipse: its segments are sampled in world
    // units, from the circle's angle 0 round.
    if (CStretch::Stretches(s)) {
        const CStretch stretch(s);
        const auto answer = StretchedWalk(r, id, this, stretch, [&](CVertexContour& c) {
            const CSweptArcCurve curve(circle.centre, circle.radius, 0.0, TwoPi());
            SampleStretched(c, curve, stretch, CSamplingPrecision::Ellipse());
        });
        if (answer != StretchedAnswer::kNotAnswered)
            return answer == StretchedAnswer::kDelivered ? kDelivered : kNothing;
    }
    switch (id) {
    case RuleValue::kStartPoint:
    case RuleValue::kEndPoint:
        return PutPoint(r, &s, circle.PointAt(0.0)) ? kDelivered : kNothing;
    case RuleValue::kMidPoint:
        return PutPoint(r, &s, circle.centre) ? kDelivered : kNothing;
    case RuleValue::kFirstSegment:
    case RuleValue::kFirstSegmentReversed:
        // Restarting and falling through delivers the first quarter at once. The counter is 4 in a
        // new view, so a next-segment id without a first one gets kNothing.
        quarters_ = 0;
        [[fallthrough]];
    case RuleValue::kNextSegment:
    case RuleValue::kNextSegmentReversed: {
        if (quarters_ >= 4)
            return kNothing;
        const int k = ++quarters_;
        // A quarter's bulge is tan(90 / 4 degrees) = sqrt(2) - 1, about 0.414. With k = 2 the
        // segment runs from 90 to 180 degrees.
        const bool ok =
            PutSegment(r, &s, circle.PointAt((k - 1) * HalfPi()), std::sqrt(2.0) - 1.0, circle.PointAt(k * HalfPi()));
        return ok ? kDelivered : kNothing;
    }
    case -10:
        return PutCoordinate(r, &s, circle.centre, 0) ? kDelivered : kNothing;
    case -20:
        return PutCoordinate(r, &s, circle.centre, 1) ? kDelivered : kNothing;
    case -30:
        return PutCoordinate(r, &s, circle.centre, 2) ? kDelivered : kNothing;
    case -40:
        return PutNumber(r, circle.radius * s.PlaneScale()) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}

CEntityView::Answer CCircleView::RawValue(Variant& r, short id)
{
    // The sign is dropped, so 40 and -40 both read the stored radius here, without the plane scale
    // that WorldValue applies.
    switch (std::abs(id)) {
    case 10:
        return PutNumber(r, circle.centre.x) ? kDelivered : kNothing;
    case 20:
        return PutNumber(r, circle.centre.y) ? kDelivered : kNothing;
    case 30:
        return PutNumber(r, circle.centre.z) ? kDelivered : kNothing;
    case 40:
        return PutNumber(r, circle.radius) ? kDelivered : kNothing;
    case RuleValue::kClosed:
        return PutFlag(r, true) ? kDelivered : kNothing;
    case RuleValue::kVertexCount:
        return PutInteger(r, 4) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}
