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
#include "caddoc/core/VertexNode.h"

// The views still waiting are destroyed with the drawing; the batch goes first.
CViewDrawing::~CViewDrawing() { batch_.Detach(); }

void CViewDrawing::BeginLoad(CLogSink* log)
{
    log_ = log;
    batch_.SetLog(log);
    loading_ = true;
}

void CViewDrawing::EndLoad()
{
    loading_ = false;
    log_ = nullptr;
    // The read is over: the rests of the blocks it filled are not kept present.
    ReleaseUnusedArena();
    CVertexNode::ReleaseUnusedRest();
}

void CViewDrawing::SampleCurves(const std::function<bool(CEntityView&)>& pick) { batch_.SampleWaiting(pick); }

void CViewDrawing::SampleCurvesAmong(const std::vector<CEntityAttributes*>& entities,
                                     const std::function<bool(CEntityView&)>& pick)
{
    std::vector<const CBatchSlot*> curveSlots;
    for (CEntityAttributes* e : entities) {
        CEntityView& view = static_cast<CEntityView&>(*e);
        if (const CBatchSlot* slot = view.CurveSlot(); slot && pick(view))
            curveSlots.push_back(slot);
    }
    batch_.SampleWaitingOf(std::move(curveSlots));
}

void CViewDrawing::SettleBox(CBoundingBox& box) { batch_.SettleBox(*this, box); }

CEntityAttributes* CViewDrawing::CreateText(CTextEntity& p) { return NewEntity<CTextView>(p); }
CEntityAttributes* CViewDrawing::CreateSolid(CSolidEntity& p) { return NewEntity<CSolidView>(p); }
CEntityAttributes* CViewDrawing::CreateDimension(CDimensionEntity& p) { return NewEntity<CDimensionView>(p); }
CEntityAttributes* CViewDrawing::CreateSpline(CSplineEntity& p)
{
    return NewEntity<CSplineView>(p, batch_, loading_ && !CSamplingContext::ViewerWanted(), log_);
}

CEntityAttributes* CViewDrawing::CreateLine(CLineEntity& p) { return NewEntity<CLineView>(p); }
CEntityAttributes* CViewDrawing::CreatePolyline(CPolylineEntity& p) { return NewEntity<CPolylineView>(p); }
CEntityAttributes* CViewDrawing::CreateEllipse(CEllipseEntity& p)
{
    return NewEntity<CEllipseView>(p, batch_, loading_ && !CSamplingContext::ViewerWanted(), log_);
}

CEntityAttributes* CViewDrawing::CreateCircle(CCircleEntity& p) { return NewEntity<CCircleView>(p); }
CEntityAttributes* CViewDrawing::CreateArc(CArcEntity& p) { return NewEntity<CArcView>(p); }

CEntityAttributes* CViewDrawing::CreateInsert(CInsertEntity& p)
{
    if (p.Block() && p.Block()->Name() && p.Block()->Name()[0] == '*')
        return nullptr;
    // The extents of an insert come from its block's entities: the block's
    // waiting curves are sampled first, as one batch.
    if (CBlock* block = p.Block()) {
        std::vector<CEntityView*> curves;
        for (CListNode* n = block->Entities().getHead(); n; n = n->getNext()) {
            CEntityView* view = CEntityView::From(n);
            if (view->Kind() == CDxfEntity::kEllipse || view->Kind() == CDxfEntity::kSpline)
                curves.push_back(view);
        }
        CCurveBatch::Sample(curves, log_);
    }
    return NewEntity<CInsertView>(p);
}
