#include "cad/nurbs/SplineEvaluator.h"

#include <BSplCLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <PLib.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxDegree = 25; // the evaluator's limit

// One span's knots and poles as the evaluator prepares them (the poles
// multiplied by their weights, the weight as fourth coordinate, where the
// span's weights differ), and the open parameter interval in which the
// curve's rules certainly pick this span.
struct Span {
    std::uint64_t generation = 0; // 0: nothing kept
    int index = 0;
    int degree = 0;
    int dimension = 3;
    double inside0 = 0.0;
    double inside1 = 0.0;
    double knots[2 * kMaxDegree];
    double poles[(kMaxDegree + 1) * 4];
};

thread_local Span kept;

// The sum of the multiplicities up to a knot index, carried from the last
// span found on this thread: a sampling moves forward span by span, so the
// sum moves a step at a time instead of being added up from the first knot
// for each span (BSplCLib::PoleIndex does that, which made the sampling of a
// curve quadratic in its knots).
struct MultiplicitySum {
    std::uint64_t generation = 0; // 0: nothing kept
    int index = 0;
    long long sum = 0;
};

thread_local MultiplicitySum multiplicities;

// BSplCLib::PoleIndex of a non-periodic curve: the multiplicities up to the
// knot index, less degree + 1.
int PoleIndex(int degree, int index, const TColStd_Array1OfInteger& mults, std::uint64_t generation)
{
    MultiplicitySum& m = multiplicities;
    if (generation == 0 || m.generation != generation || std::abs(index - m.index) > index - mults.Lower()) {
        m.index = mults.Lower() - 1;
        m.sum = 0;
    }
    while (m.index < index)
        m.sum += mults.Value(++m.index);
    while (m.index > index)
        m.sum -= mults.Value(m.index--);
    m.generation = generation;
    return int(m.sum - degree - 1);
}

// The span for u: kept, or found and prepared as the curve's own call does
// it (Geom_BSplineCurve::D0 locates the parameter, the evaluator checks the
// index and builds the span's knots and poles). Null for a curve whose own
// calls must answer: a periodic one, or one of a degree the buffers do not
// hold.
// Kept apart from the quick check of SpanAt, which then costs a call only
// when the span changes.
[[gnu::noinline]] const Span* FindSpan(const Geom_BSplineCurve& c, std::uint64_t generation, double u, bool ours);

inline const Span* SpanAt(const Geom_BSplineCurve& c, std::uint64_t generation, double u)
{
    const bool ours = generation != 0 && kept.generation == generation;
    if (ours && u > kept.inside0 && u < kept.inside1)
        return &kept;
    return FindSpan(c, generation, u, ours);
}

const Span* FindSpan(const Geom_BSplineCurve& c, std::uint64_t generation, double u, bool ours)
{
    if (c.IsPeriodic() || c.Degree() > kMaxDegree)
        return nullptr;
    const TColStd_Array1OfReal& knots = c.Knots();
    const TColStd_Array1OfInteger& mults = c.Multiplicities();
    const int degree = c.Degree();
    int index = 0;
    double newU = u;
    BSplCLib::LocateParameter(degree, knots, &mults, u, false, index, newU);
    if (newU < knots.Value(index))
        --index;
    BSplCLib::LocateParameter(degree, knots, &mults, newU, false, index, newU);
    if (ours && kept.index == index)
        return &kept;
    kept.generation = 0;
    BSplCLib::BuildKnots(degree, index, false, knots, &mults, kept.knots[0]);
    const int poleIndex = PoleIndex(degree, index, mults, generation);
    const TColStd_Array1OfReal* weights = c.Weights();
    bool rational = weights != nullptr;
    if (rational) {
        const int first = weights->Lower() + poleIndex;
        rational = BSplCLib::IsRational(*weights, first, first + degree);
    }
    BSplCLib::BuildEval(degree, poleIndex, c.Poles(), rational ? weights : BSplCLib::NoWeights(), kept.poles[0]);
    kept.dimension = rational ? 4 : 3;
    kept.index = index;
    kept.degree = degree;
    // Strictly above the span's first knot and short of its last one by more
    // than the rounding allowance of the curve's rules (the spacing of
    // doubles at the largest knot), those rules find this span and leave the
    // parameter as it is; nearer the end they may move on to the next span.
    kept.inside0 = kept.inside1 = 0.0;
    if (index < knots.Upper()) {
        const double margin = std::fabs(knots.Last()) * 1e-9 + 1e-300;
        kept.inside0 = knots.Value(index);
        kept.inside1 = knots.Value(index + 1) - margin;
    }
    kept.generation = generation;
    return &kept;
}

// The span's poles copied into a buffer the evaluator may overwrite.
struct Work {
    double poles[(kMaxDegree + 1) * 4];
    double ders[4 * 3];
    explicit Work(const Span& s)
    {
        // A cubic's poles (rational or not) fit the fixed copy, which costs
        // less than a copy of the size the span needs (the rest is not read).
        constexpr int kSmall = 16;
        const int n = (s.degree + 1) * s.dimension;
        if (n <= kSmall)
            std::copy_n(s.poles, kSmall, poles);
        else
            std::copy_n(s.poles, n, poles);
    }
};

double& Knots(const Span& s) { return const_cast<double&>(s.knots[0]); } // only read by the evaluator

// The point and the first n derivatives at u, three numbers each, in the
// span's work buffer (a rational span's through the weights' derivatives).
const double* Derivatives(const Span& s, double u, int n, Work& w)
{
    BSplCLib::Bohm(u, s.degree, n, Knots(s), s.dimension, w.poles[0]);
    if (s.dimension != 4)
        return w.poles;
    PLib::RationalDerivative(s.degree, n, 3, w.poles[0], w.ders[0]);
    return w.ders;
}

} // namespace

std::uint64_t CSplineEvaluator::NextGeneration()
{
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

void CSplineEvaluator::D0(const Geom_BSplineCurve& c, std::uint64_t generation, double u, gp_Pnt& p)
{
    const Span* span = SpanAt(c, generation, u);
    if (!span) {
        c.D0(u, p);
        return;
    }
    const Span& s = *span;
    Work w(s);
    BSplCLib::Eval(u, s.degree, Knots(s), s.dimension, w.poles[0]);
    if (s.dimension == 4) {
        const double weight = w.poles[3];
        p.SetCoord(w.poles[0] / weight, w.poles[1] / weight, w.poles[2] / weight);
    } else {
        p.SetCoord(w.poles[0], w.poles[1], w.poles[2]);
    }
}

void CSplineEvaluator::D1(const Geom_BSplineCurve& c, std::uint64_t generation, double u, gp_Pnt& p, gp_Vec& v1)
{
    const Span* span = SpanAt(c, generation, u);
    if (!span) {
        c.D1(u, p, v1);
        return;
    }
    const Span& s = *span;
    Work w(s);
    const double* r = Derivatives(s, u, 1, w);
    p.SetCoord(r[0], r[1], r[2]);
    v1.SetCoord(r[3], r[4], r[5]);
}

void CSplineEvaluator::D2(const Geom_BSplineCurve& c, std::uint64_t generation, double u, gp_Pnt& p, gp_Vec& v1,
                          gp_Vec& v2)
{
    const Span* span = SpanAt(c, generation, u);
    // A rational span of degree 1 has no second derivative in the span's
    // buffer: the curve's own call decides what it gives there.
    if (!span || (span->dimension == 4 && span->degree < 2)) {
        c.D2(u, p, v1, v2);
        return;
    }
    const Span& s = *span;
    Work w(s);
    const double* r = Derivatives(s, u, 2, w);
    p.SetCoord(r[0], r[1], r[2]);
    v1.SetCoord(r[3], r[4], r[5]);
    if (s.dimension == 3 && s.degree < 2)
        v2.SetCoord(0.0, 0.0, 0.0);
    else
        v2.SetCoord(r[6], r[7], r[8]);
}
