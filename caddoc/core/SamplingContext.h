#pragma once
// The state of one curve sampling into a vertex contour, built and owned by
// the ELLIPSE or SPLINE view for the duration of the call, and the step
// viewer interface through which the sampling can be followed step by step.

#include "caddoc/core/CurveSample.h"

#include <memory>
#include <string>

class CLogSink;
class CPreviewEntity;
class CSamplingContext;

// The step viewer window (drawing dialogs) as the sampling sees it. Its
// window closes when the viewer object goes; a user who closes it first
// clears the context's viewer slot, so the sampling goes on without it.
class CStepViewer {
public:
    virtual ~CStepViewer() = default;
    virtual void ShowOverview(int value) = 0;
    // May wait for the user before it returns.
    virtual void ShowStep(int section, int level, bool fit, const std::string& text) = 0;
};

// Opens a step viewer for an entity's sampling (the module's dialogs install
// it); null when none can be shown. The viewer keeps &context.viewer.
using StepViewerFactory = std::unique_ptr<CStepViewer> (*)(CPreviewEntity* entity, CSamplingContext& context);
StepViewerFactory& stepViewerFactory();

class CSamplingContext {
public:
    enum : int { kEllipse = 2, kSpline = 5 };
    enum : int { kModeArc = 1, kModeLine = 2, kModeArcLine = 3, kModeLineArc = 4 };

    CSamplingContext(int kind, double precision, CLogSink* log);
    ~CSamplingContext();
    CSamplingContext(const CSamplingContext&) = delete;
    CSamplingContext& operator=(const CSamplingContext&) = delete;

    // Whether OpenViewer would open a step viewer (the step display is on
    // and the dialogs installed its factory).
    static bool ViewerWanted();
    // With the step display switched on: the step viewer for the entity
    // (through the installed factory). CloseViewer closes a viewer still open.
    void OpenViewer(CPreviewEntity* entity);
    void CloseViewer();

    // "Ellipse" or "Spline": the selection keyword that names the entity in messages.
    const char* Keyword() const;
    void StepOverview();
    void StepText(int level, bool fit, const char* format, ...) __attribute__((format(printf, 4, 5)));

    CStepViewer* viewer = nullptr; // the slot: cleared when the user closes the viewer
    std::unique_ptr<CStepViewer> ownedViewer;
    int kind;
    CLogSink* log;
    double tolerance;
    bool polygon;
    int mode = 0;
    double t0 = 0.0, t1 = 0.0;
    double t = 0.0;
    double tJunction = -1.0;
    double deviation = 0.0;
    double previousEnd = 0.0;
    CCurveSample A;
    double bulge1 = 0.0, bulge2 = 0.0;
    CCurveSample B;
    CCurveSample C;
    CPoint3D S;
    CPoint3D J;
    CPoint3D centre;
    double radius = 0.0;
    int sectionStart = 0;
    int breakCursor = 0;
    // The general precision in force for this sampling.
    double general = 0.0;
    // The smallest tolerance and general precision the sampling works with.
    double minimum;

    // Samples for a placement that enlarges the curve by factor (an insert's
    // scale): the tolerance, the general precision and their smallest value
    // are divided by it, so that they hold in world units once placed.
    void ScaleBy(double factor);
};
