#pragma once
// Point and derivatives of a built NURBS curve, with the results of
// Geom_BSplineCurve::D0/D1/D2 to the last bit but at a fraction of the cost.
//
// Those calls find the knot span of the parameter and copy the span's knots
// and poles into a local buffer before they run the evaluator's de Boor
// (point) or Bohm (derivatives) scheme on it; finding and copying cost more
// than the scheme itself. A curve sampling evaluates one curve hundreds of
// times, nearly always in the span of the call before, so the span's buffer
// is kept: the last span built on this thread, keyed by the curve's
// generation number (see NextGeneration) and span index. Each call then runs
// the same evaluator functions on the same data as the curve's own call
// would, so the numbers are the same.
//
// The span is found by the curve's own rules, except where the parameter
// lies well inside the kept span (those rules give that span then); only
// non-periodic curves take this path (the SPLINE curves are all clamped to
// non-periodic form), the others go to the curve's own calls.

#include <cstdint>

class Geom_BSplineCurve;
class gp_Pnt;
class gp_Vec;

class CSplineEvaluator {
public:
    // A number no other curve has had on any thread: a curve's data get a new
    // one whenever they are built, so a kept span never outlives its curve.
    static std::uint64_t NextGeneration();

    static void D0(const Geom_BSplineCurve& curve, std::uint64_t generation, double u, gp_Pnt& p);
    static void D1(const Geom_BSplineCurve& curve, std::uint64_t generation, double u, gp_Pnt& p, gp_Vec& v1);
    static void D2(const Geom_BSplineCurve& curve, std::uint64_t generation, double u, gp_Pnt& p, gp_Vec& v1,
                   gp_Vec& v2);
};
