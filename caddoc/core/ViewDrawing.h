#pragma once
// A drawing whose ten factories build entity views: what a loaded drawing
// reads a DXF file into. ELLIPSE and SPLINE views sample their curves while
// they are built and report through the drawing's log sink.

#include "cad/Drawing.h"

class CLogSink;

class CViewDrawing : public CDrawing {
public:
    ~CViewDrawing() override;

    // Where the views built from now on log (null: nowhere).
    void SetLog(CLogSink* log) { log_ = log; }
    CLogSink* Log() const { return log_; }

    CEntityAttributes* CreateText(CTextEntity& prototype) override;
    CEntityAttributes* CreateSolid(CSolidEntity& prototype) override;
    CEntityAttributes* CreateDimension(CDimensionEntity& prototype) override;
    CEntityAttributes* CreateSpline(CSplineEntity& prototype) override;
    CEntityAttributes* CreateLine(CLineEntity& prototype) override;
    CEntityAttributes* CreatePolyline(CPolylineEntity& prototype) override;
    // Null (no entity) for a block whose name begins with "*" (a dimension's).
    CEntityAttributes* CreateInsert(CInsertEntity& prototype) override;
    CEntityAttributes* CreateEllipse(CEllipseEntity& prototype) override;
    CEntityAttributes* CreateCircle(CCircleEntity& prototype) override;
    CEntityAttributes* CreateArc(CArcEntity& prototype) override;

private:
    CLogSink* log_ = nullptr;
};
