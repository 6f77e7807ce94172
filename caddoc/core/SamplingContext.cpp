/*
 * Sets up the tolerances of one curve sampling and relays its progress to an optional step viewer.
 * The precisions are read once, at construction, so later changes to the settings do not reach a
 * running sampling.
 */
#include "caddoc/core/SamplingContext.h"

#include "caddoc/core/SamplingPrecision.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

// The sign of the precision is split off: -0.05 gives a tolerance of 0.05 with polygon set.
CSamplingContext::CSamplingContext(int kind, double precision, CLogSink* log)
    : kind(kind), log(log), tolerance(std::fabs(precision)), polygon(precision < 0),
      general(CSamplingPrecision::General()), minimum(CSamplingPrecision::kMinimum)
{
    // The precisions hold in the program's units: a drawing whose units the
    // widening enlarges is sampled finer by that factor.
    if (const double w = CSamplingPrecision::Widening(); w != 1.0)
        ScaleBy(w);
}

// Calls accumulate: a tolerance of 0.01 under a widening of 10 becomes 0.001, and a further factor
// of 2 makes it 0.0005.
void CSamplingContext::ScaleBy(double factor)
{
    tolerance /= factor;
    general /= factor;
    minimum /= factor;
}

CSamplingContext::~CSamplingContext() { CloseViewer(); }

StepViewerFactory& stepViewerFactory()
{
    static StepViewerFactory factory = nullptr;
    return factory;
}

bool CSamplingContext::ViewerWanted() { return CSamplingPrecision::StepDisplay() && stepViewerFactory(); }

void CSamplingContext::OpenViewer(CPreviewEntity* entity)
{
    if (!ViewerWanted())
        return;
    ownedViewer = stepViewerFactory()(entity, *this);
    viewer = ownedViewer.get();
}

void CSamplingContext::CloseViewer()
{
    // The slot is emptied before the viewer is destroyed, so it does not point to a dying object.
    viewer = nullptr;
    ownedViewer.reset();
}

const char* CSamplingContext::Keyword() const { return kind == kEllipse ? "Ellipse" : "Spline"; }

void CSamplingContext::StepOverview()
{
    if (viewer)
        viewer->ShowOverview(1);
}

void CSamplingContext::StepText(int level, bool fit, const char* format, ...)
{
    if (!viewer)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer texts are cut to 255 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    viewer->ShowStep(sectionStart, level, fit, text);
}
