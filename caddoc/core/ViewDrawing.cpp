#include "caddoc/core/ViewDrawing.h"

#include "cad/ArcEntity.h"
#include "cad/Block.h"
#include "cad/CircleEntity.h"
#include "cad/DimensionEntity.h"
#include "cad/EllipseEntity.h"
#include "cad/InsertEntity.h"
#include "cad/LineEntity.h"
#include "cad/PolylineEntity.h"
#include "cad/SolidEntity.h"
#include "cad/SplineEntity.h"
#include "cad/TextEntity.h"
#include "caddoc/core/ArcView.h"
#include "caddoc/core/CircleView.h"
#include "caddoc/core/DimensionView.h"
#include "caddoc/core/EllipseView.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/LineView.h"
#include "caddoc/core/PolylineView.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SolidView.h"
#include "caddoc/core/SplineView.h"
#include "caddoc/core/TextView.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many vertices in all a drawing's views give theirs back one
// view after the other as they are destroyed.
constexpr std::size_t kParallelReleaseFrom = 200000;

// The vertex contour of a view that has one (the kind tells which cast can
// find one, so that the other entities cost no cast).
CVertexContour* ContourOf(CEntityAttributes* entity)
{
    switch (entity->Kind()) {
    case CDxfEntity::kSpline:
        if (auto* spline = dynamic_cast<CSplineView*>(entity))
            return &spline->contour;
        break;
    case CDxfEntity::kEllipse:
        if (auto* ellipse = dynamic_cast<CEllipseView*>(entity))
            return &ellipse->contour;
        break;
    case CDxfEntity::kPolyline:
        if (auto* polyline = dynamic_cast<CPolylineView*>(entity))
            return &polyline->contour;
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace

// The views still waiting are destroyed with the drawing; the batch goes first.
CViewDrawing::~CViewDrawing()
{
    batch_.Detach();
    ReleaseVertices();
}

void CViewDrawing::ReleaseVertices() noexcept
{
    // A large drawing's millions of vertices are given back on a thread per
    // core, each contour whole on one thread (a contour's vertices go to the
    // places of the thread that deletes them, which every thread can take up
    // again once that thread has ended). Without memory for the lists or
    // without threads the views do it themselves, one after the other.
    std::vector<CVertexContour*> contours;
    std::vector<std::size_t> ends;
    std::vector<std::thread> helpers;
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    try {
        std::size_t vertices = 0;
        for (CListNode* n = getHead(); n != nullptr; n = n->getNext()) {
            CVertexContour* contour = ContourOf(static_cast<CEntityAttributes*>(n));
            if (contour && contour->getCount() > 0) {
                contours.push_back(contour);
                vertices += contour->getCount();
            }
        }
        if (vertices < kParallelReleaseFrom)
            return;
        // Slices of about the same number of vertices, one per thread.
        std::size_t sum = 0;
        for (std::size_t i = 0; i < contours.size(); ++i) {
            sum += contours[i]->getCount();
            if (sum * threads >= vertices * (ends.size() + 1))
                ends.push_back(i + 1);
        }
        if (ends.empty() || ends.back() != contours.size())
            ends.push_back(contours.size());
        helpers.reserve(ends.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    auto release = [&contours](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            contours[i]->ReleaseVertices();
    };
    std::size_t from = ends.front(); // the first slice stays on this thread
    for (std::size_t k = 1; k < ends.size(); ++k) {
        try {
            helpers.emplace_back([&release, from, to = ends[k]] {
                release(from, to);
                // The places go to the threads that go on.
                CVertexNode::HandBackPlaces();
            });
        } catch (const std::system_error&) {
            release(from, ends[k]); // no thread: done here
        }
        from = ends[k];
    }
    release(0, ends.front());
    for (std::thread& t : helpers)
        t.join();
}

void CViewDrawing::BeginLoad(CLogSink* log)
{
    log_ = log;
    loading_ = true;
}

void CViewDrawing::EndLoad()
{
    loading_ = false;
    struct NoLog {
        CLogSink*& log;
        ~NoLog() { log = nullptr; }
    } noLog{log_};
    batch_.Run(log_, *this);
}

CEntityAttributes* CViewDrawing::CreateText(CTextEntity& p) { return NewEntity<CTextView>(p); }
CEntityAttributes* CViewDrawing::CreateSolid(CSolidEntity& p) { return NewEntity<CSolidView>(p); }
CEntityAttributes* CViewDrawing::CreateDimension(CDimensionEntity& p) { return NewEntity<CDimensionView>(p); }
CEntityAttributes* CViewDrawing::CreateSpline(CSplineEntity& p)
{
    if (loading_ && !CSamplingContext::ViewerWanted())
        return NewEntity<CSplineView>(p, batch_);
    return NewEntity<CSplineView>(p, log_);
}

CEntityAttributes* CViewDrawing::CreateLine(CLineEntity& p) { return NewEntity<CLineView>(p); }
CEntityAttributes* CViewDrawing::CreatePolyline(CPolylineEntity& p) { return NewEntity<CPolylineView>(p); }
CEntityAttributes* CViewDrawing::CreateEllipse(CEllipseEntity& p)
{
    if (loading_ && !CSamplingContext::ViewerWanted())
        return NewEntity<CEllipseView>(p, batch_);
    return NewEntity<CEllipseView>(p, log_);
}

CEntityAttributes* CViewDrawing::CreateCircle(CCircleEntity& p) { return NewEntity<CCircleView>(p); }
CEntityAttributes* CViewDrawing::CreateArc(CArcEntity& p) { return NewEntity<CArcView>(p); }

CEntityAttributes* CViewDrawing::CreateInsert(CInsertEntity& p)
{
    if (p.Block() && p.Block()->Name() && p.Block()->Name()[0] == '*')
        return nullptr;
    // The extents of an insert come from its block's entities: splines of
    // blocks waiting for the batch are sampled first.
    if (batch_.SplinesInBlocks())
        batch_.Run(log_, *this);
    return NewEntity<CInsertView>(p);
}
