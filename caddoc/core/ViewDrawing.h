#pragma once
// A drawing whose ten factories build entity views: what a loaded drawing
// reads a DXF file into. ELLIPSE and SPLINE views sample their curves while
// they are built and report through the drawing's log sink; during a load
// (BeginLoad .. EndLoad) their sampling is left to worker threads that sample
// while the read goes on, unless a step viewer is wanted for it.

#include "cad/Drawing.h"
#include "caddoc/core/CurveBatch.h"

class CLogSink;

class CViewDrawing : public CDrawing {
public:
    ~CViewDrawing() override;

    // Where the views built from now on log (null: nowhere).
    void SetLog(CLogSink* log) { log_ = log; }
    CLogSink* Log() const { return log_; }

    // A load begins: views built from now on log to `log` and leave their
    // sampling to the batch's workers and EndLoad.
    void BeginLoad(CLogSink* log);
    // The load ends: every waiting curve is sampled, the workers joined, the
    // messages logged in the order the views were built and the drawing box
    // completed; the log is set to none. Must run before anything else uses
    // the views, also after a read that failed or threw. An exception of a
    // sampling reaches the caller.
    void EndLoad();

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
    bool loading_ = false;
    CCurveBatch batch_;
};
