#pragma once
// The module-wide curve-sampling settings of the drawing module: the general
// precision (the smallest distance at which two contour points count as
// different), the ELLIPSE and SPLINE precisions (tolerances of the sampling;
// a negative SPLINE precision selects polygon mode) and the step-display
// switch, kept in the module settings shared with the drawing document. One
// thread (the module's apartment), no locking.

#include "cad/EntityIds.h"

class CSamplingPrecision {
public:
    static constexpr double kStart = 0.01;
    // Below this a sampling could halve its sections for ever.
    static constexpr double kMinimum = 0.0001;
    // The precisions by entity kind; -1 the general one.
    enum : int { kGeneral = -1, kEllipse = EntityKind::kEllipse, kSpline = EntityKind::kSpline };

    // The stored precision of type -1, 2 or 5; false (value untouched) for others.
    static bool Get(int type, double* value);
    // General and ELLIPSE keep |value|, SPLINE keeps the sign. A value whose
    // absolute value is below kMinimum (or not a number) is refused: false,
    // the old value stays. Other types: false.
    static bool Set(int type, double value);
    static double General();
    static double Ellipse();
    static double Spline();
    // Program units per drawing unit (the document's widening): the
    // precisions hold in program units, the sampling divides them by it.
    // False (nothing changed) for a value that is not a finite number above
    // 0 or that is set already.
    static bool SetWidening(double widening);
    static double Widening();
    static bool StepDisplay();
    static void SetStepDisplay(bool on);
    // Back to the start values (tests).
    static void Reset();
};
