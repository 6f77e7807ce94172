#pragma once
// A vertex contour: the polyline form of an entity, an ordered chain of bulge
// vertices, open or closed. POLYLINE views take theirs from the DXF vertex
// list; ELLIPSE and SPLINE views sample their curve into it. The contour
// draws and picks itself, reports its extents and answers the contour value
// ids (first/next vertex, segment walks forward and backward).
//
// The bulge of a vertex describes the segment to the next vertex; on a closed
// contour the tail's bulge describes the closing segment back to the head.
// The list cursor and the wrapped flag are shared by all walks over one
// contour.

#include "base/NodeList.h"
#include "cad/Arc.h"
#include "caddoc/core/EntityValue.h"
#include "caddoc/core/VertexNode.h"

#include <cstdint>

class CBoundingBox;
class CCadRenderer;
class CCoordSystem;
class CCurve;
class CPickContext;
class CSamplingContext;

class CVertexContour : public CNodeList {
public:
    // Bit 13 is this implementation's own: a reverse walk over a closed contour
    // began with the closing segment, so reaching the head ends the walk.
    enum : std::uint32_t { kClosed = 0x1, kWrapped = 0x1000, kReverseClosed = 0x2000, kPolygonOff = 0x8000 };

    CVertexContour() = default;
    ~CVertexContour() override { ReleaseVertices(); }

    // Deletes every vertex, as deleteAll does, in one walk without taking
    // them out one by one. The vertices go to the calling thread's places.
    void ReleaseVertices();

    // The contour value ids; false when nothing was delivered.
    virtual bool GetValue(Variant* result, short id, const CCoordSystem* system);

    // A node appended at the tail (the cursor rests on it); null without memory.
    CVertexNode* AddVertex(const CPoint3D& p, double bulge);
    // p and q with bulge 0; the second node, or null.
    CVertexNode* AddSegment(const CPoint3D& p, const CPoint3D& q);

    bool IsClosed() const { return (flags_ & kClosed) != 0; }
    void SetClosed(bool on) { SetFlag(kClosed, on); }
    bool IsWrapped() const { return (flags_ & kWrapped) != 0; }
    void SetWrapped(bool on) { SetFlag(kWrapped, on); }
    bool IsPolygonMode() const { return (flags_ & kPolygonOff) == 0; }
    void SetPolygonMode(bool on) { SetFlag(kPolygonOff, !on); }
    std::uint32_t Flags() const { return flags_; }

    // A closed contour whose tail is farther from its head than the general
    // precision gets a copy of the head's point appended; false only when that
    // append fails.
    bool CloseIfNeeded();
    // Every segment (the closing one included) extends the box; false when empty.
    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) const;
    bool Draw(CCadRenderer& renderer) const;
    void DrawGrips(CCadRenderer& renderer) const;
    bool HitTest(const CPickContext& pick) const;
    // RuleValue::kStartPoint head, kEndPoint tail, kVertexPoint another vertex,
    // 0 none; the tail is tried first.
    int HitVertex(const CPoint3D& point, const CCoordSystem* system, double tolerance) const;

    // Curve sampling (VertexContourSampling.cpp). A sampling that runs short
    // of memory throws std::bad_alloc with the contour empty: the curve is
    // not judged by a part of its contour.
    bool Sample(CCurve& curve, CSamplingContext& context);
    void DrawStep(CCadRenderer& renderer, int step, const CSamplingContext& context, CCurve& curve) const;
    bool StepExtents(CBoundingBox* box, const CCoordSystem* system, int step, const CSamplingContext& context,
                     CCurve& curve) const;

    static CVertexNode* Node(CListNode* node) { return static_cast<CVertexNode*>(node); }
    CVertexNode* Head() const { return Node(getHead()); }
    CVertexNode* Tail() const { return Node(getTail()); }
    CVertexNode* Cursor() const { return Node(current()); }

private:
    void SetFlag(std::uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
    // Calls f(vertex, next point) for every segment, the closing one last;
    // stops early when f returns true (and returns true then).
    template <class F>
    bool ForEachSegment(F&& f) const;

    // Sampling steps.
    // Drops what was sampled and throws std::bad_alloc.
    [[noreturn]] void ShortOfMemory();
    int FitSection(CCurve& curve, CSamplingContext& c);
    int CheckSection(CCurve& curve, CSamplingContext& c);
    // pa and pb: the curve's points at a and b when the caller has them (the
    // section's ends are evaluated already).
    bool FindRadiusParameter(CCurve& curve, CSamplingContext& c, double a, double b, const CPoint3D* pa,
                             const CPoint3D* pb);
    bool FindTangentParameter(CCurve& curve, CSamplingContext& c, double a, double b, const CPoint3D& p,
                              const CPoint3D& d);
    int AddFittedSection(CCurve& curve, CSamplingContext& c);
    void DrawStepCurve(CCadRenderer& renderer, CCurve& curve, double a, double b) const;
    void DrawStepNormal(CCadRenderer& renderer, CCurve& curve, double t) const;
    void DrawStepSection(CCadRenderer& renderer, const CSamplingContext& c) const;

    std::uint32_t flags_ = kPolygonOff;
};

// Walks the segment from v to q as chords: an arc is sampled at the angular
// step for `precision` device pixels per drawing unit and ends exactly at q.
// chord(from, to) is called for each chord; true from it stops the walk
// (and is returned).
template <class F>
bool ForEachChord(const CBulgeVertex& v, const CPoint3D& q, double precision, F&& chord)
{
    CArc arc;
    const int turn = arc.SetFromBulge(v, q, false);
    CPoint3D from = v;
    if (turn != 0) {
        double first, last;
        const double step = arc.SamplingRange(&first, &last, precision, turn == 1);
        if (turn == 1) {
            for (double a = first; a < last; a += step) {
                const CPoint3D p = arc.PointAt(a);
                if (chord(from, p))
                    return true;
                from = p;
            }
        } else {
            for (double a = first; a > last; a -= step) {
                const CPoint3D p = arc.PointAt(a);
                if (chord(from, p))
                    return true;
                from = p;
            }
        }
    }
    return chord(from, q);
}
