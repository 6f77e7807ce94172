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

// The views still waiting are destroyed with the drawing; the batch goes first.
CViewDrawing::~CViewDrawing() { batch_.Detach(); }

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
