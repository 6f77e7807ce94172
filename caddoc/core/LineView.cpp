/*
 * Answers box, drawing, picking and value queries for a straight line from two end points taken
 * over at construction. Box and world-value queries map the points through a coordinate system,
 * while drawing and picking hand them over unmapped and leave the mapping to the renderer. The
 * midpoint is not stored but computed from the ends on demand, so a change to either end shows in
 * the next answer.
 */
#include "caddoc/core/LineView.h"

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/LineEntity.h"
#include "caddoc/core/PickContext.h"

#include <cstdlib>

CLineView::CLineView(CLineEntity& p) : CEntityView(p), start(p.BasePoint()), end(p.EndPoint()) {}

bool CLineView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    // A straight line has its extremes at its ends, so two points span the whole box.
    box->ExtendPoint(placed.ToWorld(start));
    box->ExtendPoint(placed.ToWorld(end));
    return true;
}

void CLineView::Draw(CCadRenderer& renderer)
{
    renderer.MoveTo(start);
    renderer.LineTo(end);
    if (GripsShown()) {
        const CPoint3D grips[2] = {start, end};
        renderer.DrawGrips(2, grips);
    }
}

bool CLineView::HitTest(const CPickContext& pick) { return pick.HitSegment(start, end); }

// The order of the tests decides when several points lie within the tolerance: start wins over
// end, end over midpoint. A line of zero length therefore reports its start point; 0 means that
// none was near.
int CLineView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    if (Near(start, point, system, tolerance))
        return RuleValue::kStartPoint;
    if (Near(end, point, system, tolerance))
        return RuleValue::kEndPoint;
    if (Near((start + end) * 0.5, point, system, tolerance))
        return RuleValue::kMidPoint;
    return 0;
}

CEntityView::Answer CLineView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    bool ok;
    switch (id) {
    case RuleValue::kStartPoint:
        ok = PutPoint(r, &s, start);
        break;
    case RuleValue::kMidPoint:
        ok = PutPoint(r, &s, (start + end) * 0.5);
        break;
    case RuleValue::kEndPoint:
        ok = PutPoint(r, &s, end);
        break;
    case RuleValue::kStartEnd:
        ok = PutTwoPoints(r, &s, start, end);
        break;
    case RuleValue::kLength:
        // Measured between the mapped ends so that the placement's scale counts: from (0, 0, 0) to
        // (3, 4, 0), a uniform scale of 2 gives 10, not 5.
        ok = PutNumber(r, (s.ToWorld(end) - s.ToWorld(start)).Length());
        break;
    case RuleValue::kFirstSegment:
        ok = PutSegment(r, &s, start, 0.0, end);
        break;
    case RuleValue::kFirstSegmentReversed:
        ok = PutSegment(r, &s, end, 0.0, start);
        break;
    // In these negative ids the last digit picks the end and the tens digit the axis: -21 is the
    // end point's y, axis index 1.
    case -10:
        ok = PutCoordinate(r, &s, start, 0);
        break;
    case -20:
        ok = PutCoordinate(r, &s, start, 1);
        break;
    case -30:
        ok = PutCoordinate(r, &s, start, 2);
        break;
    case -11:
        ok = PutCoordinate(r, &s, end, 0);
        break;
    case -21:
        ok = PutCoordinate(r, &s, end, 1);
        break;
    case -31:
        ok = PutCoordinate(r, &s, end, 2);
        break;
    default:
        return kNotHandled;
    }
    // A known id whose value could not be put yields kNothing, which stays distinct from the
    // kNotHandled of an unknown id.
    return ok ? kDelivered : kNothing;
}

// Takes either sign, so 20 and -20 both give the stored start.y without any mapping.
CEntityView::Answer CLineView::RawValue(Variant& r, short id)
{
    switch (std::abs(id)) {
    case 10:
        return PutNumber(r, start.x) ? kDelivered : kNothing;
    case 20:
        return PutNumber(r, start.y) ? kDelivered : kNothing;
    case 30:
        return PutNumber(r, start.z) ? kDelivered : kNothing;
    case 11:
        return PutNumber(r, end.x) ? kDelivered : kNothing;
    case 21:
        return PutNumber(r, end.y) ? kDelivered : kNothing;
    case 31:
        return PutNumber(r, end.z) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}
