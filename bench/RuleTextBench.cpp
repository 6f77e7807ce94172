// The per-rule and per-entity work of a conversion: reading a rule's result
// text into the macro template, and evaluating formulas, from a typical one
// to the longest and deepest texts a profile could hold.

#include "postproc/FormulaParser.h"
#include "postproc/MacroTemplate.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace mox::postproc;

void BM_ParseResultText(benchmark::State& state)
{
    CMacroTemplate t;
    const std::string text = "Prio=5,Macro=105,P.XA=Grp10+0,P.YA=Grp20,P.ZA=Xlv3+'Text',Opt:Tool=3,Diam=Layer.2,"
                             "Ctr.R=Block.'R'+1.5,Single";
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Parse(&text, 1));
}
BENCHMARK(BM_ParseResultText);

void BM_EvaluateFormula(benchmark::State& state)
{
    CFormulaParser p;
    int pos = 0;
    p.AddVariable("dx = 12.5", &pos);
    double v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Evaluate("2*SIN(30)+(dx-3)^2/4 > 1 AND MOD(dx/2) = 6", &v));
}
BENCHMARK(BM_EvaluateFormula);

// Texts of n characters: a long sum, and parentheses nested n/2 deep (each
// level a priority of its own, the evaluator's worst case).
void BM_EvaluateLongSum(benchmark::State& state)
{
    CFormulaParser p;
    std::string text = "1";
    while (static_cast<long>(text.size()) < state.range(0))
        text += "+1";
    double v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Evaluate(text, &v));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluateLongSum)->Range(64, 64 << 10)->Complexity();

void BM_EvaluateDeepNesting(benchmark::State& state)
{
    CFormulaParser p;
    std::string text = "1";
    for (long i = 0; 4 * i < state.range(0); ++i)
        text = "(1+" + text + ")";
    double v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Evaluate(text, &v));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluateDeepNesting)->Range(64, 16 << 10)->Complexity();

} // namespace

BENCHMARK_MAIN();
