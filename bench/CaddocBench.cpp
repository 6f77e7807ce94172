// caddoc_bench: the drawing module's curve sampling and value protocol.
//
//   sampling of 10,000 splines and of 10,000 ellipses of varied shapes at the
//   default precision (0.01); loading a large generated drawing into entity
//   views (which samples its curves); and a full value walk over every
//   entity of that drawing, inserts included: the values a conversion asks
//   for (kind, layer, points, extents, count) and every segment of each
//   entity in its placement; one spline of 10,000, 100,000 and 1,000,000
//   knots sampled (the time per knot stays flat: the sampling is linear in
//   the knots); and a chain of 1,000 blocks, each inserting the next, read,
//   measured and walked.

#include "DrawingGenerator.h"

#include "cad/Angle.h"
#include "cad/BoundingBox.h"
#include "cad/DxfReader.h"
#include "cad/EllipseCurve.h"
#include "cad/EntityIds.h"
#include "cad/SplineCurve.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/VertexContour.h"
#include "caddoc/core/ViewDrawing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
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
    // asLoad: loaded as the drawing document loads, and then every curve
    // asked for at once, as the window asks when it draws them (sampled as
    // one batch on worker threads); otherwise each view samples itself while
    // it is built.
    std::unique_ptr<CViewDrawing> Load(bool asLoad = false) const
    {
        auto drawing = std::make_unique<CViewDrawing>();
        CDxfReader reader;
        reader.SetPath(path.c_str());
        if (asLoad)
            drawing->BeginLoad(nullptr);
        const int result = reader.Read(*drawing);
        if (asLoad) {
            drawing->EndLoad();
            drawing->SampleCurves();
        }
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
    static const short kIds[] = {0,
                                 8,
                                 RuleValue::kStartPoint,
                                 RuleValue::kMidPoint,
                                 RuleValue::kEndPoint,
                                 RuleValue::kStartEnd,
                                 RuleValue::kBox,
                                 RuleValue::kVertexCount,
                                 40,
                                 -40,
                                 RuleValue::kClosed,
                                 RuleValue::kIsContour};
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
            for (bool more = e->GetValue(&seg, RuleValue::kFirstSegment, &walk.coordSystem); more;
                 more = e->GetValue(&seg, RuleValue::kNextSegment, &walk.coordSystem)) {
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

// One cubic spline of state.range(0) clamped uniform knots through control
// points that swing gently about a line.
void BM_SampleLongSpline(benchmark::State& state)
{
    const int knots = int(state.range(0));
    constexpr int kDegree = 3;
    const int count = knots - kDegree - 1;
    CSplineCurve curve;
    curve.Create(3, false, kDegree, count);
    for (int k = 0; k < knots; ++k)
        curve.SetKnot(k, double(std::clamp(k - kDegree, 0, count - kDegree)));
    for (int i = 0; i < count; ++i) {
        const double xyzw[4] = {double(i), (i % 2) * 0.05, 0.0, 1.0};
        curve.SetCV(i, xyzw);
    }
    CSamplingPrecision::Reset();
    std::size_t vertices = 0;
    for (auto _ : state) {
        CVertexContour contour;
        CSamplingContext context(CSamplingContext::kSpline, CSamplingPrecision::kStart, nullptr);
        contour.Sample(curve, context);
        vertices = contour.getCount();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
    state.counters["ns/knot"] = benchmark::Counter(double(knots) * 1e-9, benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
    state.SetComplexityN(knots);
}

// A chain of 1,000 blocks, each inserting the next, the last holding a
// circle, inserted once by the drawing: read into views (the drawing box
// measured through the inserts) and walked entity by entity with each
// entity's extents and layer flags, as a conversion's rules ask for them.
void BM_InsertChain(benchmark::State& state)
{
    constexpr int kLevels = 1000;
    const std::string path = "/tmp/caddoc_bench_chain.dxf";
    {
        std::ofstream out(path, std::ios::binary);
        out << "0\nSECTION\n2\nBLOCKS\n";
        for (int i = 0; i < kLevels; ++i) {
            out << "0\nBLOCK\n2\nB" << i << "\n10\n0\n20\n0\n";
            if (i + 1 < kLevels)
                out << "0\nINSERT\n8\n0\n2\nB" << i + 1 << "\n10\n1\n20\n0\n50\n0.5\n";
            else
                out << "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n";
            out << "0\nENDBLK\n";
        }
        out << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    }
    CSamplingPrecision::Reset();
    std::size_t entities = 0;
    for (auto _ : state) {
        CViewDrawing drawing;
        CDxfReader reader;
        reader.SetPath(path.c_str());
        if (reader.Read(drawing) != CDxfReader::kOk) {
            state.SkipWithError("the chain could not be read");
            break;
        }
        entities = 0;
        CEntityView::CWalkState walk;
        walk.entity = CEntityView::From(drawing.getHead());
        while (walk.entity) {
            CEntityView* e = static_cast<CEntityView*>(walk.entity);
            ++entities;
            CBoundingBox box;
            e->ExtendBox(&box, &walk.coordSystem);
            benchmark::DoNotOptimize(e->PathStatus(walk, 9));
            CEntityView* next = e->Next(walk);
            while (!next && walk.parent) {
                CEntityView* parent = static_cast<CEntityView*>(walk.parent);
                static_cast<CInsertView*>(parent)->LeaveBlock(walk);
                next = CEntityView::From(parent->getNext());
            }
            walk.entity = next;
        }
    }
    std::remove(path.c_str());
    state.counters["entities"] = double(entities);
}

} // namespace

BENCHMARK(BM_SampleLongSpline)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_InsertChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSplines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SampleEllipses)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadIntoViews)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullValueWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
