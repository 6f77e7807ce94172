#pragma once
// Values shared by every drawing document of the module (unguarded: the
// module's objects live on one user-interface thread).

namespace mox::caddoc {

struct ModuleSettings {
    double samplingPrecision = 0.01; // general sampling precision (VtxPrecision -1)
    double ellipsePrecision = 0.01; // ELLIPSE sampling (VtxPrecision 2), always positive
    double splinePrecision = 0.01; // SPLINE sampling (VtxPrecision 5); negative: polygon mode
    double tracePrecision = 0.001; // contour tracer: points meet within this
    double traceTolerance = 0.0001; // equal stored coordinate systems; precision x 0.0001 once set
    long stepDisplay = 0; // VtxCreateVisual: curve sampling shown step by step
    double samplingWidening = 1.0; // program units per drawing unit the precisions hold in (Widening)
};

inline ModuleSettings& moduleSettings()
{
    static ModuleSettings settings;
    return settings;
}

} // namespace mox::caddoc
