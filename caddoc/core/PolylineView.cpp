#include "caddoc/core/PolylineView.h"

#include "cad/CoordSystem.h"
#include "cad/PolylineEntity.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/StretchedCurve.h"
#include "platform/threads/Mechanisms.h"

#include <new>
#include <vector>

CPolylineView::CPolylineView(CPolylineEntity& p)
    : CEntityView(p), worldVertices_(p.HasWorldVertices()), mesh_(p.IsMesh())
{
    std::vector<CBulgeVertex> vertices;
    p.TakeVertices(vertices);
    // A light-weight polyline keeps its height once, as the elevation.
    const bool lightWeight = p.IsLightWeight();
    for (CBulgeVertex& v : vertices) {
        if (lightWeight)
            v.z = p.Elevation();
        bulged_ = bulged_ || v.bulge != 0.0;
        // A vertex without memory fails the read: a polyline cut short
        // would reach the machine program as if it were whole.
        if (!contour.AddVertex(v, v.bulge))
            throw std::bad_alloc();
    }
    contour.SetClosed(p.IsClosed());
    if (!contour.CloseIfNeeded())
        throw std::bad_alloc();
    SetWalkNote(mesh_ ? kAskLeftOut : bulged_ && !worldVertices_ ? kLeftOutWhenTilted : kNeverLeftOut);
    // Placed where it stands as drawn, a polyline with its own plane keeps
    // that plane's placement: only one without it keeps its box.
    if (!(UsesOcs() && Extrusion()) && mox::sys::MechanismOn(mox::sys::Mechanism::PolylineOwnBox))
        ownBoxKept_ = contour.ExtendBox(&ownBox_, &OwnPlacement()) && ownBox_.IsValidX() && ownBox_.IsValidY()
                      && ownBox_.IsValidZ();
}

int CPolylineView::LeftOutReason(const CCoordSystem& system)
{
    if (mesh_)
        return IDS_LEFT_OUT_MESH;
    // A straight segment stays one when projected; an arc would not.
    return bulged_ && !worldVertices_ ? TiltedPlaneReason(system) : 0;
}

bool CPolylineView::HasArc() const
{
    for (CListNode* n = contour.getHead(); n; n = n->getNext())
        if (CVertexContour::Node(n)->bulge != 0)
            return true;
    return false;
}

bool CPolylineView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    const CCoordSystem placed = Placed(system);
    // Each axis of a box takes the first value that lies beyond it, so that
    // extending by the kept box's lowest and highest values ends where
    // extending by every point ends; a box that passes its changes on to a
    // parent is extended point by point.
    if (ownBoxKept_ && !box->Parent() && IsOwnPlacement(placed)) {
        box->ExtendByBox(ownBox_);
        return true;
    }
    return contour.ExtendBox(box, &placed);
}

void CPolylineView::Draw(CCadRenderer& renderer)
{
    contour.Draw(renderer);
    if (GripsShown())
        contour.DrawGrips(renderer);
}

bool CPolylineView::HitTest(const CPickContext& pick) { return contour.HitTest(pick); }

int CPolylineView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    const CCoordSystem placed = Placed(system);
    return contour.HitVertex(point, &placed, tolerance);
}

CEntityView::Answer CPolylineView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    // Stretched, its arcs are elliptic arcs: the segments are sampled in world units.
    if (CStretch::Stretches(s) && HasArc()) {
        const CStretch stretch(s);
        const auto answer = StretchedWalk(r, id, this, stretch,
                                          [&](CVertexContour& c) { SampleStretchedSegments(c, contour, stretch); });
        if (answer != StretchedAnswer::kNotAnswered)
            return answer == StretchedAnswer::kDelivered ? kDelivered : kNothing;
    }
    return contour.GetValue(&r, id, &s) ? kDelivered : kNotHandled;
}

CEntityView::Answer CPolylineView::RawValue(Variant& r, short id)
{
    switch (id) {
    case RuleValue::kClosed:
        return PutFlag(r, contour.IsClosed()) ? kDelivered : kNothing;
    case RuleValue::kIsContour:
        return PutFlag(r, true) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}
