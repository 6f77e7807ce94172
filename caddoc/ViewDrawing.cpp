/*
 * Creates the view-side object for each kind of drawing entity, passing the entity through
 * NewEntity with the view class that matches it. Spline and ellipse views also receive the log.
 * Inserts are the one kind that can be turned away here, so a caller of CreateInsert must expect
 * nullptr.
 */
#include "caddoc/ViewDrawing.h"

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
#include "caddoc/ArcView.h"
#include "caddoc/CircleView.h"
#include "caddoc/DimensionView.h"
#include "caddoc/EllipseView.h"
#include "caddoc/InsertView.h"
#include "caddoc/LineView.h"
#include "caddoc/PolylineView.h"
#include "caddoc/SolidView.h"
#include "caddoc/SplineView.h"
#include "caddoc/TextView.h"

CViewDrawing::~CViewDrawing() = default;

CEntityAttributes* CViewDrawing::CreateText(CTextEntity& p) { return NewEntity<CTextView>(p); }
CEntityAttributes* CViewDrawing::CreateSolid(CSolidEntity& p) { return NewEntity<CSolidView>(p); }
CEntityAttributes* CViewDrawing::CreateDimension(CDimensionEntity& p) { return NewEntity<CDimensionView>(p); }
CEntityAttributes* CViewDrawing::CreateSpline(CSplineEntity& p) { return NewEntity<CSplineView>(p, log_); }
CEntityAttributes* CViewDrawing::CreateLine(CLineEntity& p) { return NewEntity<CLineView>(p); }
CEntityAttributes* CViewDrawing::CreatePolyline(CPolylineEntity& p) { return NewEntity<CPolylineView>(p); }
CEntityAttributes* CViewDrawing::CreateEllipse(CEllipseEntity& p) { return NewEntity<CEllipseView>(p, log_); }
CEntityAttributes* CViewDrawing::CreateCircle(CCircleEntity& p) { return NewEntity<CCircleView>(p); }
CEntityAttributes* CViewDrawing::CreateArc(CArcEntity& p) { return NewEntity<CArcView>(p); }

CEntityAttributes* CViewDrawing::CreateInsert(CInsertEntity& p)
{
    // A block name starting with '*' gets no insert view: "*D12" returns nullptr, "DOOR" is
    // created. An insert without a block, or whose block has no name, passes this test and is
    // created too.
    if (p.Block() && p.Block()->Name() && p.Block()->Name()[0] == '*') return nullptr;
    return NewEntity<CInsertView>(p);
}
