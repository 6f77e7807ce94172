#pragma once
// The state of one curve sampling into a vertex contour, built and owned by
// the ELLIPSE or SPLINE view for the duration of the call, and the step
// viewer interface through which the sampling can be followed step by step.

#include "caddoc/core/CurveSample.h"

#include <string>

class CLogSink;

// The step viewer window (drawing dialogs) as the sampling sees it.
class CStepViewer {
public:
    virtual ~CStepViewer() = default;
    virtual void ShowOverview(int value) = 0;
    // May wait for the user before it returns.
    virtual void ShowStep(int section, int level, bool fit, const std::string& text) = 0;
};

class CSamplingContext {
public:
    enum : int { kEllipse = 2, kSpline = 5 };
    enum : int { kModeArc = 1, kModeLine = 2, kModeArcLine = 3, kModeLineArc = 4 };

    CSamplingContext(int kind, double precision, CLogSink* log);

    // "Ellipse" or "Spline": the selection keyword that names the entity in messages.
    const char* Keyword() const;
    void StepOverview();
    void StepText(int level, bool fit, const char* format, ...) __attribute__((format(printf, 4, 5)));

    CStepViewer* viewer = nullptr;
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
};
