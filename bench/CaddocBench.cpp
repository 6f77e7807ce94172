// caddoc_bench: the drawing module's curve sampling and value protocol.
//
//   sampling of 10,000 splines and of 10,000 ellipses of varied shapes at the
//   default precision (0.01); loading a large generated drawing into entity
//   views (which samples its curves); and a full value walk over every
//   entity of that drawing, inserts included: the values a conversion asks
//   for (kind, layer, points, extents, count) and every segment of each
//   entity in its placement.

#include "DrawingGenerator.h"

#include "cad/Angle.h"
#include "cad/DxfReader.h"
#include "cad/EllipseCurve.h"
#include "cad/SplineCurve.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/VertexContour.h"
#include "caddoc/core/ViewDrawing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCurves = 10000;

std::vector<CSplineCurve> MakeSplines()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-20.0, 20.0);
    std::vector<CSplineCurve> splines(kCurves);
    for (int n = 0; n < kCurves; ++n) {
        const int degree = 2 + n % 2;
        const int count = 5 + n % 6;
        CSplineCurve& c = splines[std::size_t(n)];
        c.Create(3, false, degree, count);
        // Clamped uniform knots (the full DXF list, first and last included).
        int k = 0;
        for (int i = 0; i <= degree; ++i)
            c.SetKnot(k++, 0.0);
        for (int i = 1; i < count - degree; ++i)
            c.SetKnot(k++, double(i));
        for (int i = 0; i <= degree; ++i)
            c.SetKnot(k++, double(count - degree));
        for (int i = 0; i < count; ++i) {
            const double xyzw[4] = {i * 30.0 + offset(random), offset(random) * 2, 0.0, 1.0};
            c.SetCV(i, xyzw);
        }
    }
    return splines;
}

std::vector<CEllipseCurve> MakeEllipses()
{
    std::vector<CEllipseCurve> ellipses;
    ellipses.reserve(kCurves);
    for (int n = 0; n < kCurves; ++n) {
        const double a = n * 0.37;
        const double r = 5.0 + n % 200;
        const bool full = n % 3 == 0;
        ellipses.emplace_back(CPoint3D(n * 1.0, 0, 0), CPoint3D(r * std::cos(a), r * std::sin(a), 0),
                              0.1 + (n % 9) * 0.1, full ? 0.0 : a, full ? TwoPi() : a + 1.0 + n % 4);
    }
    return ellipses;
}

template <class Curves>
void SampleAll(benchmark::State& state, Curves& curves, int kind)
{
    CSamplingPrecision::Reset();
    std::size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (auto& curve : curves) {
            CVertexContour contour;
            CSamplingContext context(kind, CSamplingPrecision::kStart, nullptr);
            contour.Sample(curve, context);
            vertices += contour.getCount();
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["curves/s"] =
        benchmark::Counter(double(curves.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["vertices"] = double(vertices);
}

void BM_SampleSplines(benchmark::State& state)
{
    static std::vector<CSplineCurve> splines = MakeSplines();
    SampleAll(state, splines, CSamplingContext::kSpline);
}

void BM_SampleEllipses(benchmark::State& state)
{
    static std::vector<CEllipseCurve> ellipses = MakeEllipses();
    SampleAll(state, ellipses, CSamplingContext::kEllipse);
}

struct BenchDrawing {
    static constexpr unsigned kEntities = 120000;
    std::string path;
    BenchDrawing() { path = GenerateDrawing(kEntities); }
    ~BenchDrawing()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    // asLoad: the curves are sampled as one batch on worker threads when the
    // load ends, as the drawing document loads; otherwise each view samples
    // itself while it is built.
    std::unique_ptr<CViewDrawing> Load(bool asLoad = false) const
    {
        auto drawing = std::make_unique<CViewDrawing>();
        CDxfReader reader;
        reader.SetPath(path.c_str());
        if (asLoad)
            drawing->BeginLoad(nullptr);
        const int result = reader.Read(*drawing);
        if (asLoad)
            drawing->EndLoad();
        if (result != CDxfReader::kOk)
            return nullptr;
        return drawing;
    }
};

BenchDrawing& TheDrawing()
{
    static BenchDrawing drawing;
    return drawing;
}

// Argument 1: as a load, the curves sampled on worker threads (wall time counts).
void BM_LoadIntoViews(benchmark::State& state)
{
    CSamplingPrecision::Reset();
    for (auto _ : state) {
        std::unique_ptr<CViewDrawing> d = TheDrawing().Load(state.range(0) != 0);
        if (!d) {
            state.SkipWithError("the drawing could not be read");
            return;
        }
        benchmark::DoNotOptimize(d.get());
    }
    state.counters["entities/s"] =
        benchmark::Counter(BenchDrawing::kEntities, benchmark::Counter::kIsIterationInvariantRate);
}

// Every entity of the drawing and of the blocks its inserts place.
void BM_FullValueWalk(benchmark::State& state)
{
    CSamplingPrecision::Reset();
    std::unique_ptr<CViewDrawing> d = TheDrawing().Load();
    if (!d) {
        state.SkipWithError("the drawing could not be read");
        return;
    }
    static const short kIds[] = {0, 8, 10001, 10002, 10003, 10011, 10012, 10014, 40, -40, 10008, 20001};
    std::size_t entities = 0, values = 0;
    for (auto _ : state) {
        entities = values = 0;
        CEntityView::CWalkState walk;
        walk.entity = CEntityView::From(d->getHead());
        while (walk.entity) {
            CEntityView* e = static_cast<CEntityView*>(walk.entity);
            ++entities;
            for (short id : kIds) {
                Variant v;
                values += e->GetValue(&v, id, &walk.coordSystem);
            }
            Variant seg;
            for (bool more = e->GetValue(&seg, 10015, &walk.coordSystem); more;
                 more = e->GetValue(&seg, 10016, &walk.coordSystem)) {
                ++values;
            }
            CEntityView* next = e->Next(walk);
            while (!next && walk.parent) {
                CEntityView* parent = static_cast<CEntityView*>(walk.parent);
                static_cast<CInsertView*>(parent)->LeaveBlock(walk);
                next = CEntityView::From(parent->getNext());
            }
            walk.entity = next;
        }
        benchmark::DoNotOptimize(values);
    }
    state.counters["entities"] = double(entities);
    state.counters["values"] = double(values);
    state.counters["values/s"] = benchmark::Counter(double(values), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_SampleSplines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SampleEllipses)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadIntoViews)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullValueWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
