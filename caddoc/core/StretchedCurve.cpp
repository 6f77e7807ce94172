/*
 * Turns curves whose placement scales X and Y unevenly into contours in world units. CStretch
 * splits the placement into a linear part, through which the curve is sampled, and an origin,
 * which is applied to the finished contour. CPlacedCurve lets the sampling see a curve as already
 * stretched, and CSweptArcCurve supplies the arcs rebuilt from bulge segments. StretchedWalk
 * answers segment by segment from a small store kept per thread, which a first-segment request
 * must fill before next-segment requests find anything.
 */
#include "caddoc/core/StretchedCurve.h"

#include "cad/Angle.h"
#include "cad/Arc.h"
#include "cad/BoundingBox.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/VertexContour.h"

#include <cmath>
#include <memory>
#include <new>

CStretch::CStretch(const CCoordSystem& placed) : linear_(placed)
{
    linear_.SetOrigin(CPoint3D());
    shift_.SetOrigin(placed.Origin());
    const CPoint3D u = linear_.DirToWorld(CPoint3D(1, 0, 0));
    const CPoint3D v = linear_.DirToWorld(CPoint3D(0, 1, 0));
    const CPoint3D w = linear_.DirToWorld(CPoint3D(0, 0, 1));
    u.GetCoords(&key_[0]);
    v.GetCoords(&key_[3]);
    w.GetCoords(&key_[6]);
    const double uu = u.Dot(u), vv = v.Dot(v);
    const CPoint3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    // Rounding in the placement's axes stays far below these bounds; a
    // stretch that the drawing can tell apart lies far above them.
    constexpr double kRelative = 1e-9;
    // Both tests are relative to uu + vv, so the overall size of the scale does not matter. Scales
    // 2 and 1 give |4 - 1| = 3 against 5e-9: not even.
    const bool even = std::fabs(uu - vv) <= kRelative * (uu + vv) && std::fabs(u.Dot(v)) <= kRelative * (uu + vv);
    const bool level = std::hypot(n.x, n.y) <= kRelative * std::fabs(n.z);
    // Lengths that overflow make uu - vv NaN, which fails the even test and could pass for a
    // stretch; the finite check rejects them.
    stretched_ = !even && level && std::isfinite(uu + vv);
}

bool CStretch::Stretches(const CCoordSystem& placed)
{
    const double x = std::fabs(placed.ScaleX());
    // The signs are dropped because mirroring alone stretches nothing. The comparison is exact:
    // scales that differ by rounding merely take the full test below.
    if (x == std::fabs(placed.ScaleY()) && x == std::fabs(placed.ScaleZ()))
        return false;
    return CStretch(placed).IsStretched();
}

CPoint3D CPlacedCurve::Tangent(double t) const
{
    CPoint3D d = linear_.DirToWorld(base_.Tangent(t));
    // The linear part changes lengths, so the image of a unit tangent is not a unit vector.
    d.Normalize();
    return d;
}

CPoint3D CPlacedCurve::Curvature(double t) const
{
    // With the unit tangent T and the curvature vector K of the base curve,
    // the placed curve's first and second derivatives (by the base's arc
    // length) are L T and L K.
    const CPoint3D tangent = base_.Tangent(t);
    const double k = base_.SignedCurvature(t, nullptr);
    const CPoint3D normal(-tangent.y * k, tangent.x * k, 0.0);
    // A unit circle stretched by 2 in X has, at (1, 0), T = (0, 1) and K = (-1, 0). Their images
    // (0, 1) and (-2, 0) give curvature 2, that of the ellipse at the end of its long axis.
    return CurvatureVector(linear_.DirToWorld(tangent), linear_.DirToWorld(normal));
}

double CPlacedCurve::SignedCurvature(double t, const CPoint2D* reference) const
{
    const CPoint3D k = Curvature(t);
    const CPoint2D k2(k.x, k.y);
    // Tangent and curvature are both taken after the placement, so a mirroring placement turns the
    // sign over.
    return reference ? SignedLength(*reference, k2) : SignedLength(CPoint2D(Tangent(t)).Perpendicular(), k2);
}

int CPlacedCurve::TurnDirection(double t) const
{
    const CPoint3D k = Curvature(t);
    return Orientation(CPoint2D(Tangent(t)).Perpendicular(), CPoint2D(k.x, k.y));
}

bool CPlacedCurve::ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const
{
    // Only the sampling's step display asks: the points along the piece.
    for (int i = 0; i <= 32; ++i)
        box->ExtendPoint(ToWorldOrSelf(system, PointAt(t0 + (t1 - t0) * i / 32.0)));
    return true;
}

bool CSweptArcCurve::GetDomain(double* t0, double* t1) const
{
    *t0 = 0.0;
    *t1 = 1.0;
    // A positive radius is also what lets SignedCurvature divide by it.
    return radius_ > 0 && sweep_ != 0 && std::isfinite(radius_ * sweep_);
}

double CSweptArcCurve::NextBreak(int* cursor) const
{
    if (*cursor == 0) {
        *cursor = 1;
        // A full turn starts and ends at one point; the break halfway leaves two pieces with
        // distinct ends.
        return 0.5;
    }
    if (*cursor == 1) {
        *cursor = 2;
        return 1.0;
    }
    *cursor = 0;
    // The cursor back at 0 marks the end of the breaks, and the next call starts over.
    return -1.0;
}

CPoint3D CSweptArcCurve::PointAt(double t) const
{
    const double a = start_ + sweep_ * t;
    return CPoint3D(centre_.x + radius_ * std::cos(a), centre_.y + radius_ * std::sin(a), centre_.z);
}

CPoint3D CSweptArcCurve::Tangent(double t) const
{
    const double a = start_ + sweep_ * t;
    // The sign keeps the tangent pointing along the travel: at angle 0 a clockwise arc heads for
    // (0, -1).
    const double s = sweep_ > 0 ? 1.0 : -1.0;
    return CPoint3D(-std::sin(a) * s, std::cos(a) * s, 0.0);
}

double CSweptArcCurve::SignedCurvature(double t, const CPoint2D* reference) const
{
    // The curvature vector points to the centre.
    const double a = start_ + sweep_ * t;
    const CPoint2D k(-std::cos(a) / radius_, -std::sin(a) / radius_);
    return reference ? SignedLength(*reference, k) : SignedLength(CPoint2D(Tangent(t)).Perpendicular(), k);
}

bool CSweptArcCurve::ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const
{
    for (int i = 0; i <= 32; ++i)
        box->ExtendPoint(ToWorldOrSelf(system, PointAt(t0 + (t1 - t0) * i / 32.0)));
    return true;
}

void SampleStretched(CVertexContour& contour, const CCurve& curve, const CStretch& stretch, double precision)
{
    // Holds references only: the curve and the stretch must outlive the sampling.
    CPlacedCurve placed(curve, stretch.Linear());
    // What the sampling reports was reported when the curve's own contour was made.
    CSamplingContext context(CSamplingContext::kEllipse, precision, nullptr);
    contour.Sample(placed, context);
}

void SampleStretchedSegments(CVertexContour& contour, const CVertexContour& segments, const CStretch& stretch)
{
    contour.ReleaseVertices();
    const CCoordSystem& linear = stretch.Linear();
    CVertexContour arc;
    auto add = [&contour](const CPoint3D& p, double bulge) {
        // A vertex that cannot be added ends the work with an exception, so no contour with a gap
        // is returned as complete.
        if (!contour.AddVertex(p, bulge))
            throw std::bad_alloc();
    };
    for (CListNode* n = segments.getHead(); n; n = n->getNext()) {
        const CVertexNode& v = *CVertexContour::Node(n);
        CListNode* following = n->getNext();
        // Each vertex stands for the segment that leaves it; the last one of an open contour
        // starts none and is added after the loop.
        if (!following && !segments.IsClosed())
            break;
        const CPoint3D q = following ? CVertexContour::Node(following)->Point() : segments.Head()->Point();
        CArc circle;
        const int turn = v.bulge != 0 ? circle.SetFromBulge(v, q, false) : 0;
        if (turn == 0) {
            add(linear.ToWorld(v.Point()), 0.0);
            continue;
        }
        // The arc starts at the bulge vertex either way; clockwise, its sweep is negative.
        const double sweep = 4.0 * std::atan(std::fabs(v.bulge)) * turn;
        // A bulge of 1 gives 4 * atan(1) = pi, half a turn.
        const CSweptArcCurve curve(circle.centre, circle.radius, double(circle.start), sweep);
        SampleStretched(arc, curve, stretch, CSamplingPrecision::Ellipse());
        // The arc's last vertex is left out: it is the start of the next segment, or the end
        // vertex added after the loop.
        for (CListNode* a = arc.getHead(); a && a->getNext(); a = a->getNext())
            add(CVertexContour::Node(a)->Point(), CVertexContour::Node(a)->bulge);
        // An arc that yields no vertices still contributes its start, so the contour runs straight
        // on from there.
        if (arc.isEmpty())
            add(linear.ToWorld(v.Point()), 0.0);
    }
    const CVertexNode* end = segments.IsClosed() ? segments.Head() : segments.Tail();
    if (end)
        add(linear.ToWorld(end->Point()), 0.0);
}

namespace {

// The stretched contours that walks of the calling thread go over, the last
// few owners' (a walk over one entity may wait for a walk over another).
struct Walked {
    // Only compared, never dereferenced; null marks an entry that no walk may use.
    const void* owner = nullptr;
    std::array<double, 9> key{};
    std::unique_ptr<CVertexContour> contour;
};
constexpr std::size_t kWalksKept = 4;
// Each thread has its own entries, so walks need no lock, but a walk must stay on the thread that
// began it.
thread_local Walked walked[kWalksKept];
thread_local std::size_t nextSlot = 0;

Walked* Find(const void* owner, const CStretch& stretch)
{
    for (Walked& w : walked)
        if (w.owner == owner && w.contour && w.key == stretch.Key())
            return &w;
    return nullptr;
}

} // namespace

StretchedAnswer StretchedWalk(Variant& result, short id, const void* owner, const CStretch& stretch,
                              const std::function<void(CVertexContour&)>& sample)
{
    const bool first = id == RuleValue::kFirstSegment || id == RuleValue::kFirstSegmentReversed;
    const bool next = id == RuleValue::kNextSegment || id == RuleValue::kNextSegmentReversed;
    if (!first && !next)
        return StretchedAnswer::kNotAnswered;
    Walked* w = Find(owner, stretch);
    if (first) {
        if (!w) {
            w = &walked[nextSlot];
            nextSlot = (nextSlot + 1) % kWalksKept;
        }
        // Cleared until the sampling has succeeded: if sample throws, a half-filled contour cannot
        // be found by a later request.
        w->owner = nullptr;
        if (!w->contour)
            w->contour = std::make_unique<CVertexContour>();
        // A first segment samples again even when an entry was found, so a new walk sees the curve
        // as it is now.
        sample(*w->contour);
        w->owner = owner;
        w->key = stretch.Key();
    }
    // No walk was begun here for this owner and stretch, or its entry has since been taken over by
    // other walks.
    if (!w)
        return StretchedAnswer::kNothing;
    CCoordSystem shift = stretch.Shift();
    return w->contour->GetValue(&result, id, &shift) ? StretchedAnswer::kDelivered : StretchedAnswer::kNothing;
}
