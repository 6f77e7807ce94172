/*
 * Edits, draws, measures, picks and queries a chain of bulge vertices. Drawing, picking and
 * extents share one segment iterator; drawing and picking further split its segments into chords.
 * Value requests use the list cursor instead, so a "next" or "previous" request continues from
 * wherever the last cursor move ended. Segment walks also keep their end state in the contour's
 * flags, which the "first segment" requests reset, so two walks over one contour can't be
 * interleaved.
 */
#include "caddoc/core/VertexContour.h"

#include "cad/Arc.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingPrecision.h"

#include <new>
#include <vector>

void CVertexContour::ReleaseVertices()
{
    // takeAll detaches the chain first, so the list no longer refers to nodes while they are
    // deleted. The successor has to be read before its node goes.
    for (CListNode* n = takeAll(); n != nullptr;) {
        CListNode* next = n->getNext();
        delete Node(n);
        n = next;
    }
}

CVertexNode* CVertexContour::AddVertex(const CPoint3D& p, double bulge)
{
    CVertexNode* node = new (std::nothrow) CVertexNode(p, bulge);
    if (!node)
        return nullptr;
    add(node, 1);
    return node;
}

CVertexNode* CVertexContour::AddSegment(const CPoint3D& p, const CPoint3D& q)
{
    // If the second append fails, p stays in the list; a caller that gets null has to drop it.
    if (!AddVertex(p, 0.0))
        return nullptr;
    return AddVertex(q, 0.0);
}

bool CVertexContour::CloseIfNeeded()
{
    CVertexNode* head = Head();
    CVertexNode* tail = Tail();
    // The appended copy lies on the head, so a second call adds nothing. An empty contour and a
    // single vertex need no closing and count as success.
    if (IsClosed() && head && tail && (tail->Point() - head->Point()).Length() > CSamplingPrecision::General()) {
        return AddVertex(head->Point(), 0.0) != nullptr;
    }
    return true;
}

// Four vertices A, B, C, D give AB, BC, CD when open, plus DA when closed. A single vertex gives
// no segment when open, and one from itself to itself when closed. It follows the node links and
// leaves the cursor alone, so drawing or picking doesn't disturb a value walk.
template <class F>
bool CVertexContour::ForEachSegment(F&& f) const
{
    for (CListNode* n = getHead(); n; n = n->getNext()) {
        const CVertexNode* v = Node(n);
        if (n->getNext()) {
            if (f(*v, Node(n->getNext())->Point()))
                return true;
        } else if (IsClosed()) {
            if (f(*v, Head()->Point()))
                return true;
        }
    }
    return false;
}

bool CVertexContour::ExtendBox(CBoundingBox* box, const CCoordSystem* system) const
{
    if (isEmpty())
        return false;
    ForEachSegment([&](const CBulgeVertex& v, const CPoint3D& q) {
        v.ExtendBox(q, box, system);
        return false;
    });
    return true;
}

bool CVertexContour::Draw(CCadRenderer& renderer) const
{
    if (isEmpty())
        return false;
    // One move is enough: consecutive segments share their end points, so the pen already stands
    // at the start of the next chord and the chord's first point can be ignored.
    renderer.MoveTo(Head()->Point());
    const double precision = renderer.PixelsPerUnit();
    ForEachSegment([&](const CBulgeVertex& v, const CPoint3D& q) {
        ForEachChord(v, q, precision, [&](const CPoint3D&, const CPoint3D& to) {
            renderer.LineTo(to);
            return false;
        });
        return false;
    });
    return true;
}

void CVertexContour::DrawGrips(CCadRenderer& renderer) const
{
    std::vector<CPoint3D> points;
    points.reserve(getCount());
    for (CListNode* n = getHead(); n; n = n->getNext())
        points.push_back(Node(n)->Point());
    if (!points.empty())
        renderer.DrawGrips(int(points.size()), points.data());
}

bool CVertexContour::HitTest(const CPickContext& pick) const
{
    if (isEmpty())
        return false;
    // Picking uses the same chord precision as drawing, so an arc is hit along the chords that are
    // drawn for that scale.
    const double precision = pick.renderer.PixelsPerUnit();
    // The first chord hit returns true through both walks and ends them.
    return ForEachSegment([&](const CBulgeVertex& v, const CPoint3D& q) {
        return ForEachChord(v, q, precision,
                            [&](const CPoint3D& from, const CPoint3D& to) { return pick.HitSegment(from, to); });
    });
}

int CVertexContour::HitVertex(const CPoint3D& point, const CCoordSystem* system, double tolerance) const
{
    auto hits = [&](const CVertexNode* v) {
        const CPoint3D p = system ? system->ToWorld(v->Point()) : v->Point();
        return p.IsEqual(point, tolerance);
    };
    const CVertexNode* found = nullptr;
    // When head and tail coincide, as after CloseIfNeeded has appended its copy, the tail wins and
    // the answer is kEndPoint. A lone vertex is both, and the head comparison below makes it
    // kStartPoint.
    if (Tail() && hits(Tail())) {
        found = Tail();
    } else {
        for (CListNode* n = getHead(); n && !found; n = n->getNext()) {
            if (hits(Node(n)))
                found = Node(n);
        }
    }
    if (!found)
        return 0;
    if (found == Head())
        return RuleValue::kStartPoint;
    if (found == Tail())
        return RuleValue::kEndPoint;
    return RuleValue::kVertexPoint;
}

namespace {

bool PutVertex(Variant& result, const CCoordSystem* system, const CVertexNode* v)
{
    if (!v)
        return false;
    const CBulgeVertex* list[1] = {v};
    return PutVertexList(result, system, 1, list);
}

// The segment is stored with p, its start in list order. Walked from q back to p, the same arc
// turns the other way, hence the negated bulge: 0.5 is delivered as -0.5.
bool PutReversed(Variant& result, const CCoordSystem* system, const CVertexNode* q, const CVertexNode* p)
{
    return PutSegment(result, system, q->Point(), -p->bulge, p->Point());
}

} // namespace

bool CVertexContour::GetValue(Variant* resultPtr, short id, const CCoordSystem* system)
{
    Variant& result = *resultPtr;
    // The vertex index a request carries, read by the ids that take one
    // only: the steps of a walk leave it alone.
    std::int32_t selector = 0;
    // The result variant carries the index in and the answer out, so the index has to be read
    // before anything is written.
    const bool hasIndex =
        (id == RuleValue::kVertexPoint || id == RuleValue::kVertexAt || id == RuleValue::kFirstSegment)
        && IntegerSelector(result, &selector);
    switch (id) {
    case RuleValue::kStartPoint:
        return Head() && PutPoint(result, system, Head()->Point());
    // The plain mean of the vertices, ignoring bulges. A square (0,0), (4,0), (4,4), (0,4) gives
    // (2,2); with the first point repeated at the end it gives (1.6,1.6).
    case RuleValue::kMidPoint: {
        if (isEmpty())
            return false;
        CPoint3D sum;
        for (CListNode* n = getHead(); n; n = n->getNext())
            sum += Node(n)->Point();
        sum /= double(getCount());
        return PutPoint(result, system, sum);
    }
    case RuleValue::kEndPoint:
        if (isEmpty())
            return false;
        // A closed contour ends where it starts, whatever the tail's position.
        return PutPoint(result, system, IsClosed() ? Head()->Point() : Tail()->Point());
    case RuleValue::kVertexPoint: {
        if (!hasIndex || selector < 0)
            return false;
        CListNode* n = setCurrentAt(std::uint32_t(selector));
        return n && PutPoint(result, system, Node(n)->Point());
    }
    case RuleValue::kVertexAt: {
        if (!hasIndex)
            return false;
        CListNode* n = nullptr;
        // -1 selects the tail and 0 the head; anything below -1 leaves n null, which PutVertex
        // refuses.
        if (selector == -1)
            n = last();
        else if (selector == 0)
            n = first();
        else if (selector > 0)
            n = setCurrentAt(std::uint32_t(selector));
        return PutVertex(result, system, Node(n));
    }
    case RuleValue::kNextVertex:
        return PutVertex(result, system, Node(next()));
    case RuleValue::kPrevVertex:
        return PutVertex(result, system, Node(prev()));
    case RuleValue::kClosed:
        return PutFlag(result, IsClosed());
    case RuleValue::kStartEnd:
        if (isEmpty())
            return false;
        return PutTwoPoints(result, system, Head()->Point(), IsClosed() ? Head()->Point() : Tail()->Point());
    case RuleValue::kVertexCount:
        return PutInteger(result, long(getCount()));
    case RuleValue::kFirstSegment: {
        SetWrapped(false);
        SetFlag(kReverseClosed, false);
        // Without an index the walk starts at the head; a negative index is refused. The step to
        // the successor leaves the cursor on the segment's end, where kNextSegment picks up.
        CListNode* start = hasIndex ? (selector >= 0 ? setCurrentAt(std::uint32_t(selector)) : nullptr) : first();
        if (!start)
            return false;
        CListNode* succ = next();
        if (!succ)
            return false;
        return PutBulgeSegment(result, system, *Node(start), Node(succ)->Point());
    }
    case RuleValue::kNextSegment: {
        // Read before next() moves the cursor, because this vertex holds the segment's bulge.
        CVertexNode* from = Cursor();
        if (!from || IsWrapped())
            return false;
        if (CListNode* to = next())
            return PutBulgeSegment(result, system, *from, Node(to)->Point());
        if (!IsClosed())
            return false;
        // Closing segment delivered: the flag makes the following request return false. For closed
        // A, B, C the walk is AB, BC, CA, then false.
        SetWrapped(true);
        return PutBulgeSegment(result, system, *from, Head()->Point());
    }
    case RuleValue::kCurrentVertex:
        return PutVertex(result, system, Cursor());
    case RuleValue::kFirstSegmentReversed: {
        SetWrapped(false);
        SetFlag(kReverseClosed, false);
        if (isEmpty())
            return false;
        if (IsClosed()) {
            // The closing segment comes first; the walk then continues from
            // the tail and ends at the head, so every segment comes once.
            last();
            SetFlag(kReverseClosed, true);
            // For closed A, B, C this delivers A to C. The cursor rests on C, so the next requests
            // give C to B and B to A.
            return PutReversed(result, system, Head(), Tail());
        }
        CVertexNode* tail = Node(last());
        CVertexNode* p = Node(prev());
        return p && PutReversed(result, system, tail, p);
    }
    case RuleValue::kNextSegmentReversed: {
        CVertexNode* q = Cursor();
        if (!q || IsWrapped())
            return false;
        CVertexNode* p = Node(prev());
        if (!p) {
            if (!IsClosed())
                return false;
            // The head is reached. The flag is set before the decision, so later requests end at
            // once in either case. If the walk began with the closing segment, it is finished;
            // otherwise that segment, head to tail, is still due and comes last.
            SetWrapped(true);
            if (flags_ & kReverseClosed)
                return false;
            p = Tail();
        }
        return PutReversed(result, system, q, p);
    }
    case RuleValue::kIsContour:
        return PutFlag(result, true);
    default:
        return false;
    }
}
