/*
 * Holds an ARC entity as an arc in radians and answers its box, drawing, picking and value queries
 * from that. A full circle cannot be handled as one arc, since its normalised start and end
 * coincide, so ForEachPiece hands it out as two halves to the box, drawing and pick code.
 * WorldValue answers in the caller's coordinate system, RawValue in the entity's own numbers.
 * Segment queries are stateful: quarters_ carries the position from one WorldValue call to the
 * next.
 */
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
// Normalised angles this close are one: 0 and 360 degrees in radians differ
// by the rounding of the conversion.
constexpr double kSameAngle = 1e-9;

// Written angles at least a half turn apart that normalise to one angle lie
// a whole turn (or several) apart.
bool WholeTurn(const CArcEntity& p, const CArc& arc)
{
    // Written 0 and 360 differ by 360 and normalise to one angle: a whole turn. Written 90 and 90
    // also normalise to one angle but differ by 0, so the first test rejects them.
    return std::fabs(p.EndAngle() - p.StartAngle()) >= 180.0 && arc.start.IsEqual(arc.end, kSameAngle);
}
} // namespace

CArcView::CArcView(CArcEntity& p)
    : CEntityView(p), arc(p.Radius(), p.StartAngle() / kDegreesPerRadian, p.EndAngle() / kDegreesPerRadian)
{
    arc.SetCentre(p.BasePoint());
    whole = WholeTurn(p, arc);
    SetWalkNote(kLeftOutWhenTilted);
}

// Calls f for each piece until one call returns true, and returns whether one did; callers that
// need both halves therefore return false from f. A circle starting at pi/2 gives the pieces pi/2
// to 3pi/2 and 3pi/2 to 5pi/2.
template <class F>
bool CArcView::ForEachPiece(F&& f) const
{
    if (!whole)
        return f(arc);
    const double start = double(arc.start);
    for (double from : {start, start + Pi()}) {
        CArc half(arc.radius, from, from + Pi());
        half.SetCentre(arc.Centre());
        if (f(half))
            return true;
    }
    return false;
}

bool CArcView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    bool extended = false;
    ForEachPiece([&](const CArc& piece) {
        extended |= piece.ExtendBox(box, &placed);
        return false;
    });
    return extended;
}

void CArcView::Draw(CCadRenderer& renderer)
{
    // One MoveTo is enough: each chord starts where the last one ended, and the second half of a
    // circle starts at the end of the first.
    renderer.MoveTo(arc.StartPoint());
    ForEachPiece([&](const CArc& piece) {
        return WalkArc(piece, renderer.PixelsPerUnit(), [&](const CPoint3D&, const CPoint3D& p) {
            renderer.LineTo(p);
            return false;
        });
    });
    if (GripsShown()) {
        const CPoint3D grips[3] = {arc.StartPoint(), arc.EndPoint(), arc.Centre()};
        renderer.DrawGrips(3, grips);
    }
}

bool CArcView::HitTest(const CPickContext& pick)
{
    return ForEachPiece([&](const CArc& piece) {
        return WalkArc(piece, pick.renderer.PixelsPerUnit(),
                       [&](const CPoint3D& a, const CPoint3D& b) { return pick.HitSegment(a, b); });
    });
}

// The order decides when several points lie within the tolerance: the centre wins, then the start.
// On a whole circle start and end coincide, so the start is reported. 0 means none is near.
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
            // An arc that passes angle 0 has an end smaller than its start: from 3pi/2 to pi/2 the
            // difference is -pi, and adding a full turn gives the sweep pi.
            double sweep = whole ? TwoPi() : double(arc.end) - double(arc.start);
            if (!(sweep > 0))
                sweep += TwoPi();
            const CSweptArcCurve curve(arc.Centre(), arc.radius, double(arc.start), sweep);
            SampleStretched(c, curve, stretch, CSamplingPrecision::Ellipse());
        });
        // Ids that the stretched walk does not answer go on to the switch below.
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
    case RuleValue::kFirstSegmentReversed:
        if (!whole)
            return PutArcSegment(r, &s, arc, id == RuleValue::kFirstSegmentReversed) ? kDelivered : kNothing;
        // Restarts the run and falls into the next-segment case, which delivers the first quarter.
        // The initial value 4 makes a next-segment query without a first one answer nothing.
        quarters_ = 0;
        [[fallthrough]];
    case RuleValue::kNextSegment:
    case RuleValue::kNextSegmentReversed: {
        if (!whole || quarters_ >= 4)
            return kNothing;
        const int k = ++quarters_;
        // The direction comes from the id of each call and is not stored, so a caller must keep to
        // one direction through the four quarters.
        const bool reversed = id == RuleValue::kFirstSegmentReversed || id == RuleValue::kNextSegmentReversed;
        const double turn = reversed ? -HalfPi() : HalfPi();
        const double start = double(arc.start);
        // The middle value is the bulge, the tangent of a quarter of the segment's angle: tan(22.5
        // degrees) = sqrt(2) - 1, about 0.414, negative for clockwise. With start 0 and k = 2 the
        // segment runs from pi/2 to pi, or reversed from -pi/2 to -pi.
        const bool ok =
            PutSegment(r, &s, arc.PointAt(start + (k - 1) * turn),
                       reversed ? 1.0 - std::sqrt(2.0) : std::sqrt(2.0) - 1.0, arc.PointAt(start + k * turn));
        return ok ? kDelivered : kNothing;
    }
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
    // Both signs of an id give the same untransformed value here; angles are delivered in radians.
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
        // The angles of a whole circle may differ by the rounding that kSameAngle allows, so the
        // exact comparison alone could miss it.
        return PutFlag(r, whole || arc.start == arc.end) ? kDelivered : kNothing;
    case RuleValue::kMajorArc:
        return PutFlag(r, whole || arc.IsMajor()) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}
