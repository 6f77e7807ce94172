#pragma once
// A drawing whose ten factories build entity views: what a loaded drawing
// reads a DXF file into. ELLIPSE and SPLINE views built outside a load (or
// with the step viewer wanted) sample their curves while they are built and
// report through the drawing's log sink; during a load (BeginLoad ..
// EndLoad) their sampling waits until something asks for the curve (see
// CurveBatch.h) and then reports to the load's log.

#include "cad/Drawing.h"
#include "caddoc/core/CurveBatch.h"

#include <functional>

class CLogSink;

class CViewDrawing : public CDrawing {
public:
    ~CViewDrawing() override;

    // Where the views built from now on log (null: nowhere).
    void SetLog(CLogSink* log) { log_ = log; }
    CLogSink* Log() const { return log_; }

    // A load begins: views built from now on sample their curves when they
    // are first asked for, reporting to `log`, which must outlive the
    // drawing or the next load.
    void BeginLoad(CLogSink* log);
    // The load ends; views built from now on log to none.
    void EndLoad();
    // Samples the waiting curves for which pick holds (all without one) as
    // one batch on the worker pool; their messages go to the load's log in
    // file order. An exception of a sampling reaches the caller.
    void SampleCurves(const std::function<bool(CEntityView&)>& pick = nullptr);
    // The same batch when every waiting curve for which pick holds is among
    // entities: only those are looked at.
    void SampleCurvesAmong(const std::vector<CEntityAttributes*>& entities,
                           const std::function<bool(CEntityView&)>& pick);
    // Curves sampled in this drawing so far.
    std::size_t SampledCurves() const { return batch_.SampledCount(); }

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

protected:
    // The owed shares of waiting splines are added to the box.
    void SettleBox(CBoundingBox& box) override;

private:
    CLogSink* log_ = nullptr;
    bool loading_ = false;
    CCurveBatch batch_;
};
