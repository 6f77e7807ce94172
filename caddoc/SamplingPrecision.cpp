#include "caddoc/SamplingPrecision.h"

#include <cmath>

namespace {
double general = CSamplingPrecision::kStart;
double ellipse = CSamplingPrecision::kStart;
double spline = CSamplingPrecision::kStart;
bool stepDisplay = false;
} // namespace

bool CSamplingPrecision::Get(int type, double* value)
{
    switch (type) {
    case kGeneral: *value = general; return true;
    case kEllipse: *value = ellipse; return true;
    case kSpline: *value = spline; return true;
    default: return false;
    }
}

bool CSamplingPrecision::Set(int type, double value)
{
    // A general precision of 0 would make every pair of curve points distinct
    // and let the halving of an unfittable section run on without end.
    if (!(std::fabs(value) >= kMinimum) || !std::isfinite(value)) return false;
    switch (type) {
    case kGeneral: general = std::fabs(value); return true;
    case kEllipse: ellipse = std::fabs(value); return true;
    case kSpline: spline = value; return true;
    default: return false;
    }
}

double CSamplingPrecision::General() { return general; }
double CSamplingPrecision::Ellipse() { return ellipse; }
double CSamplingPrecision::Spline() { return spline; }
bool CSamplingPrecision::StepDisplay() { return stepDisplay; }
void CSamplingPrecision::SetStepDisplay(bool on) { stepDisplay = on; }

void CSamplingPrecision::Reset()
{
    general = ellipse = spline = kStart;
    stepDisplay = false;
}
