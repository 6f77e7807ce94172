// The per-rule and per-entity work of a conversion: reading a rule's result
// text into the macro template, and evaluating formulas, from a typical one
// to the longest and deepest texts a profile could hold; and the walk over
// the rules of a long section as the rule query does it.

#include "postproc/FormulaParser.h"
#include "postproc/MacroTemplate.h"
#include "postproc/ProfileEditModel.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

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

// A result text of n characters that sums constants into one parameter
// ("P.TNO=1+1+..."), read into the template: linear in n (a 1 MB text was
// read in well over a minute while every token copied the whole text).
std::string LongSum(long characters)
{
    std::string text = "Macro=105,P.TNO=1";
    text.reserve(std::size_t(characters) + 2);
    while (static_cast<long>(text.size()) < characters)
        text += "+1";
    return text;
}

void BM_ParseLongSum(benchmark::State& state)
{
    CMacroTemplate t;
    const std::string text = LongSum(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Parse(&text, 1));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseLongSum)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// What a macro asks of such a parameter: how many sources it has, then each
// source after the one before (as the conversion fills its value).
void BM_WalkLongSum(benchmark::State& state)
{
    CMacroTemplate t;
    const std::string text = LongSum(state.range(0));
    t.Parse(&text, 1);
    const CTemplateParam* p = t.Param(t.NextParam(0, false));
    for (auto _ : state) {
        long n = t.SourceCount(*p);
        for (mox::Handle32 h = t.NextSource(*p, 0); h; h = t.NextSource(*p, h))
            n -= t.Source(h) != nullptr;
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkLongSum)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// A result text of n characters naming many parameters ("P.A1=1,P.A2=1,..."),
// read and then walked parameter after parameter.
void BM_ManyParameters(benchmark::State& state)
{
    CMacroTemplate t;
    std::string text = "Macro=105";
    for (long i = 1; static_cast<long>(text.size()) < state.range(0); ++i)
        text += ",P.A" + std::to_string(i) + "=1";
    for (auto _ : state) {
        t.Parse(&text, 1);
        long n = 0;
        for (mox::Handle32 h = t.NextParam(0, false); h; h = t.NextParam(h, false))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyParameters)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// A saw section of n rules under one tool priority, walked as a conversion
// walks it: each rule after the one before (RuleIterate), its section's data,
// and for each rule its default macro and the priority of its tool, as when
// every rule selects an entity. Linear in n when the walk keeps its place.
void BM_RuleWalk(benchmark::State& state)
{
    CProfileEditModel m;
    m.NewProfile(nullptr);
    CProfileEditModel::Handle at = m.AddSectionWithRule(4);
    m.InsertAt(m.Parent(at), std::make_unique<CToolPrio>(5, 3));
    for (long i = 1; i < state.range(0); ++i)
        at = m.InsertAt(at, std::make_unique<CRule>("Line,Layer.R" + std::to_string(i), "Macro=109,P.TI=5"));
    for (auto _ : state) {
        long rules = 0;
        long hRule = 0, hSection = 0;
        for (m.RuleIterate(hRule, hSection, false); hRule; m.RuleIterate(hRule, hSection, false)) {
            long id = 0, priority = 0, macro = 0, tool = 0;
            m.SectionData(CProfileEditModel::Handle(hSection), id, priority);
            m.DefaultMacro(CProfileEditModel::Handle(hRule), macro);
            m.ToolPriority(CProfileEditModel::Handle(hRule), 5, tool);
            rules += macro == 109 && tool == 3;
        }
        benchmark::DoNotOptimize(rules);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RuleWalk)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
