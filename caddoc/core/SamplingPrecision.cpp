/*
 * Reads and writes the sampling precisions, the widening and the step display in the shared module
 * settings. Set and SetWidening check a value before storing it, and their result tells whether it
 * was taken. A sampling context picks up the general precision and the widening when it is built,
 * so a change takes effect with the next one.
 */
#include "caddoc/core/SamplingPrecision.h"

#include "caddoc/ModuleSettings.h"

#include <cmath>

using mox::caddoc::moduleSettings;

bool CSamplingPrecision::Get(int type, double* value)
{
    switch (type) {
    case kGeneral:
        *value = moduleSettings().samplingPrecision;
        return true;
    case kEllipse:
        *value = moduleSettings().ellipsePrecision;
        return true;
    case kSpline:
        *value = moduleSettings().splinePrecision;
        return true;
    default:
        return false;
    }
}

bool CSamplingPrecision::Set(int type, double value)
{
    // A general precision of 0 would make every pair of curve points distinct
    // and let the halving of an unfittable section run on without end.
    if (!(std::fabs(value) >= kMinimum) || !std::isfinite(value))
        return false;
    // Reached only by finite values of sufficient size; the negated comparison above also turns
    // away NaN, for which every comparison is false.
    switch (type) {
    case kGeneral:
        moduleSettings().samplingPrecision = std::fabs(value);
        return true;
    case kEllipse:
        moduleSettings().ellipsePrecision = std::fabs(value);
        return true;
    case kSpline:
        // The sign is kept here alone: -0.05 stays -0.05 for a spline but is stored as 0.05 for an
        // ellipse.
        moduleSettings().splinePrecision = value;
        return true;
    default:
        return false;
    }
}

double CSamplingPrecision::General() { return moduleSettings().samplingPrecision; }
double CSamplingPrecision::Ellipse() { return moduleSettings().ellipsePrecision; }
double CSamplingPrecision::Spline() { return moduleSettings().splinePrecision; }
bool CSamplingPrecision::SetWidening(double widening)
{
    // An unchanged value also returns false, so true means that the widening really changed.
    if (!(widening > 0.0) || !std::isfinite(widening) || widening == moduleSettings().samplingWidening)
        return false;
    moduleSettings().samplingWidening = widening;
    return true;
}

double CSamplingPrecision::Widening() { return moduleSettings().samplingWidening; }
bool CSamplingPrecision::StepDisplay() { return moduleSettings().stepDisplay != 0; }
void CSamplingPrecision::SetStepDisplay(bool on) { moduleSettings().stepDisplay = on ? 1 : 0; }

// Writes the settings directly, without the checks of the setters; a widening of 1.0 leaves the
// precisions unscaled.
void CSamplingPrecision::Reset()
{
    moduleSettings().samplingPrecision = kStart;
    moduleSettings().ellipsePrecision = kStart;
    moduleSettings().splinePrecision = kStart;
    moduleSettings().stepDisplay = 0;
    moduleSettings().samplingWidening = 1.0;
}
