#include "caddoc/core/ArcView.h"

#include "cad/ArcEntity.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/StretchedCurve.h"
#include "caddoc/core/VertexContour.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kDegreesPerRadian = 57.29577951307999939;
}

CArcView::CArcView(CArcEntity& p)
    : CEntityView(p), arc(p.Radius(), p.StartAngle() / kDegreesPerRadian, p.EndAngle() / kDegreesPerRadian)
{
    arc.SetCentre(p.BasePoint());
}

bool CArcView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    return arc.ExtendBox(box, &placed);
}

void CArcView::Draw(CCadRenderer& renderer)
{
    renderer.MoveTo(arc.StartPoint());
    WalkArc(arc, renderer.PixelsPerUnit(), [&](const CPoint3D&, const CPoint3D& p) {
        renderer.LineTo(p);
        return false;
    });
    if (GripsShown()) {
        const CPoint3D grips[3] = {arc.StartPoint(), arc.EndPoint(), arc.Centre()};
        renderer.DrawGrips(3, grips);
    }
}

bool CArcView::HitTest(const CPickContext& pick)
{
    return WalkArc(arc, pick.renderer.PixelsPerUnit(),
                   [&](const CPoint3D& a, const CPoint3D& b) { return pick.HitSegment(a, b); });
}

int CArcView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    if (Near(arc.Centre(), point, system, tolerance))
        return RuleValue::kMidPoint;
    if (Near(arc.StartPoint(), point, system, tolerance))
        return RuleValue::kStartPoint;
    if (Near(arc.EndPoint(), point, system, tolerance))
        return RuleValue::kEndPoint;
    return 0;
}

CEntityView::Answer CArcView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    // Stretched, the arc is an elliptic arc: its segments are sampled in world units.
    if (CStretch::Stretches(s)) {
        const CStretch stretch(s);
        const auto answer = StretchedWalk(r, id, this, stretch, [&](CVertexContour& c) {
            double sweep = double(arc.end) - double(arc.start);
            if (!(sweep > 0))
                sweep += TwoPi();
            const CSweptArcCurve curve(arc.Centre(), arc.radius, double(arc.start), sweep);
            SampleStretched(c, curve, stretch, CSamplingPrecision::Ellipse());
        });
        if (answer != StretchedAnswer::kNotAnswered)
            return answer == StretchedAnswer::kDelivered ? kDelivered : kNothing;
    }
    switch (id) {
    case RuleValue::kStartPoint:
        return PutPoint(r, &s, arc.StartPoint()) ? kDelivered : kNothing;
    case RuleValue::kMidPoint:
        return PutPoint(r, &s, arc.Centre()) ? kDelivered : kNothing;
    case RuleValue::kEndPoint:
        return PutPoint(r, &s, arc.EndPoint()) ? kDelivered : kNothing;
    case RuleValue::kStartEnd:
        return PutTwoPoints(r, &s, arc.StartPoint(), arc.EndPoint()) ? kDelivered : kNothing;
    case RuleValue::kFirstSegment:
        return PutArcSegment(r, &s, arc, false) ? kDelivered : kNothing;
    case RuleValue::kFirstSegmentReversed:
        return PutArcSegment(r, &s, arc, true) ? kDelivered : kNothing;
    case -10:
        return PutCoordinate(r, &s, arc.Centre(), 0) ? kDelivered : kNothing;
    case -20:
        return PutCoordinate(r, &s, arc.Centre(), 1) ? kDelivered : kNothing;
    case -30:
        return PutCoordinate(r, &s, arc.Centre(), 2) ? kDelivered : kNothing;
    case -40:
        return PutNumber(r, arc.radius * s.PlaneScale()) ? kDelivered : kNothing;
    case -50:
        return PutNumber(r, arc.StartAngleIn(&s)) ? kDelivered : kNothing;
    case -51:
        return PutNumber(r, arc.EndAngleIn(&s)) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}

CEntityView::Answer CArcView::RawValue(Variant& r, short id)
{
    switch (std::abs(id)) {
    case 10:
        return PutNumber(r, arc.Centre().x) ? kDelivered : kNothing;
    case 20:
        return PutNumber(r, arc.Centre().y) ? kDelivered : kNothing;
    case 30:
        return PutNumber(r, arc.Centre().z) ? kDelivered : kNothing;
    case 40:
        return PutNumber(r, arc.radius) ? kDelivered : kNothing;
    case 50:
        return PutNumber(r, arc.start) ? kDelivered : kNothing;
    case 51:
        return PutNumber(r, arc.end) ? kDelivered : kNothing;
    case RuleValue::kClosed:
        return PutFlag(r, arc.start == arc.end) ? kDelivered : kNothing;
    case RuleValue::kMajorArc:
        return PutFlag(r, arc.IsMajor()) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}
