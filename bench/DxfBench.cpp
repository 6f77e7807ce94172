// dxf_bench: the DXF reader's speed and memory.
//
//   dxf_bench [benchmark options]   generates a drawing of 240,000 entities of
//                                   mixed types once into a temporary file and
//                                   measures a full read into the drawing model
//                                   against a bare streaming parse of the file
//                                   (and a read whose factories keep nothing)
//   dxf_bench <file.dxf>            reads that file, prints the entity counts by
//                                   type, the read time and the result code

#include "cad/ArcEntity.h"
#include "cad/Block.h"
#include "cad/CircleEntity.h"
#include "cad/DimensionEntity.h"
#include "cad/EllipseEntity.h"
#include "cad/InsertEntity.h"
#include "cad/LineEntity.h"
#include "cad/PolylineEntity.h"
#include "cad/SolidEntity.h"
#include "cad/SplineEntity.h"
#include "cad/DxfReader.h"
#include "cad/Selector.h"
#include "cad/testing/PlainDrawing.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// --- the generated drawing ----------------------------------------------------

class Writer {
public:
    explicit Writer(FILE* f) : f_(f) {}
    void Group(int code, const char* value) { std::fprintf(f_, "%3d\n%s\n", code, value); }
    void Group(int code, int value) { std::fprintf(f_, "%3d\n%d\n", code, value); }
    void Real(int code, double value) { std::fprintf(f_, "%3d\n%.6f\n", code, value); }
    void Point(int code, double x, double y, double z = 0.0)
    {
        Real(code, x);
        Real(code + 10, y);
        Real(code + 20, z);
    }

private:
    FILE* f_;
};

void WriteEntity(Writer& w, unsigned i, double x, double y)
{
    static const char* const kLayers[] = {"KONTUR", "BOHRUNG_8", "BOHRUNG_5", "SAEGE", "NUT", "0"};
    const char* layer = kLayers[i % 6];
    switch (i % 12) {
    case 0: case 1: case 2:
        w.Group(0, "LINE");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Point(11, x + 50, y + 25);
        break;
    case 3: case 4:
        w.Group(0, "CIRCLE");
        w.Group(8, layer);
        w.Group(62, int(i % 255) + 1);
        w.Point(10, x, y);
        w.Real(40, 4.0);
        break;
    case 5:
        w.Group(0, "ARC");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Real(40, 12.5);
        w.Real(50, 15.0);
        w.Real(51, 195.0);
        break;
    case 6: case 7:
        w.Group(0, "LWPOLYLINE");
        w.Group(8, layer);
        w.Group(90, 8);
        w.Group(70, 1);
        for (int v = 0; v < 8; ++v) {
            w.Real(10, x + v * 10.0);
            w.Real(20, y + (v & 1) * 10.0);
            if (v % 3 == 0) w.Real(42, -0.41421356);
        }
        break;
    case 8:
        w.Group(0, "POLYLINE");
        w.Group(8, layer);
        w.Group(66, 1);
        w.Point(10, 0, 0);
        w.Group(70, 0);
        for (int v = 0; v < 4; ++v) {
            w.Group(0, "VERTEX");
            w.Group(8, layer);
            w.Point(10, x + v * 5.0, y - v * 5.0);
            if (v == 1) w.Real(42, 0.5);
        }
        w.Group(0, "SEQEND");
        w.Group(8, layer);
        break;
    case 9:
        w.Group(0, "SPLINE");
        w.Group(8, layer);
        w.Point(210, 0, 0, 1);
        w.Group(70, 8);
        w.Group(71, 3);
        w.Group(72, 10);
        w.Group(73, 6);
        w.Group(74, 0);
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0}) w.Real(40, k);
        for (int v = 0; v < 6; ++v) w.Point(10, x + v * 8.0, y + (v % 2) * 6.0);
        break;
    case 10:
        w.Group(0, "ELLIPSE");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Point(11, 20, 0);
        w.Point(210, 0, 0, -1);
        w.Real(40, 0.5);
        w.Real(41, 0.0);
        w.Real(42, 6.283185307);
        break;
    default:
        w.Group(0, "INSERT");
        w.Group(8, layer);
        w.Group(66, 1);
        w.Group(2, (i / 12) % 2 ? "DUEBEL" : "BESCHLAG");
        w.Point(10, x, y);
        w.Real(41, (i / 12) % 3 ? 1.0 : -1.0);
        w.Real(50, double(i % 360));
        w.Group(1001, "MOX_BENCH");
        w.Group(1070, int(i % 7));
        w.Group(1000, "Bohrbild");
        w.Group(0, "ATTRIB");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Real(40, 2.5);
        w.Group(1, "19");
        w.Group(2, "TIEFE");
        w.Group(70, 0);
        w.Group(0, "SEQEND");
        w.Group(8, layer);
        break;
    }
}

std::string GenerateDrawing(unsigned entities)
{
    char path[] = "/tmp/mox_dxf_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    FILE* f = fdopen(fd, "w");
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    Writer w(f);
    w.Group(0, "SECTION");
    w.Group(2, "HEADER");
    w.Group(9, "$ACADVER");
    w.Group(1, "AC1015");
    w.Group(9, "$DWGCODEPAGE");
    w.Group(3, "ANSI_1252");
    w.Group(9, "$DIMTXT");
    w.Real(40, 2.5);
    w.Group(0, "ENDSEC");
    w.Group(0, "SECTION");
    w.Group(2, "TABLES");
    w.Group(0, "TABLE");
    w.Group(2, "LAYER");
    int colour = 1;
    for (const char* name : {"0", "KONTUR", "BOHRUNG_8", "BOHRUNG_5", "SAEGE", "NUT"}) {
        w.Group(0, "LAYER");
        w.Group(2, name);
        w.Group(70, 0);
        w.Group(62, colour++);
    }
    w.Group(0, "ENDTAB");
    w.Group(0, "ENDSEC");
    w.Group(0, "SECTION");
    w.Group(2, "BLOCKS");
    for (const char* name : {"DUEBEL", "BESCHLAG"}) {
        w.Group(0, "BLOCK");
        w.Group(2, name);
        w.Group(8, "0");
        w.Point(10, 0, 0);
        for (unsigned i = 0; i < 12; ++i) WriteEntity(w, i, i * 3.0, 0.0);
        w.Group(0, "ENDBLK");
    }
    w.Group(0, "ENDSEC");
    w.Group(0, "SECTION");
    w.Group(2, "ENTITIES");
    for (unsigned i = 0; i < entities; ++i) WriteEntity(w, i, double(i % 1000) * 60.0, double(i / 1000) * 40.0);
    w.Group(0, "ENDSEC");
    w.Group(0, "EOF");
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        std::remove(path);
        return {};
    }
    return path;
}

struct BenchFile {
    std::string path;
    double megabytes = 0;
    BenchFile()
    {
        path = GenerateDrawing(240000);
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            megabytes = double(std::ftell(f)) / (1024.0 * 1024.0);
            std::fclose(f);
        }
    }
    ~BenchFile()
    {
        if (!path.empty()) std::remove(path.c_str());
    }
};

BenchFile& TheFile()
{
    static BenchFile file;
    return file;
}

std::size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double PeakRssMegabytes()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// --- bare streaming parse ------------------------------------------------------

// What any reader must do at least: split the file into lines, read each code,
// and convert each value by the type its code range gives.
struct BareResult {
    long groups = 0;
    double sum = 0;
    long text = 0;
    bool ok = true;
};

enum class ValueType { Text, Real, Integer };

ValueType TypeOf(int code)
{
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 1010 && code <= 1059)) {
        return ValueType::Real;
    }
    if ((code >= 60 && code <= 99) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1071)) {
        return ValueType::Integer;
    }
    return ValueType::Text;
}

BareResult BareParse(const char* path)
{
    BareResult r;
    FILE* f = std::fopen(path, "rb");
    if (!f) return {0, 0, 0, false};
    std::vector<char> buf(1 << 16);
    std::string carry;
    std::string line;
    bool haveCode = false;
    int code = 0;
    auto take = [&](const char* b, const char* e) {
        while (e > b && (e[-1] == '\r')) --e;
        while (b < e && *b == ' ') ++b;
        if (!haveCode) {
            r.ok &= std::from_chars(b, e, code).ec == std::errc();
            haveCode = true;
            return;
        }
        haveCode = false;
        ++r.groups;
        switch (TypeOf(code)) {
        case ValueType::Real: {
            double v = 0;
            r.ok &= std::from_chars(b, e, v).ec == std::errc();
            r.sum += v;
            break;
        }
        case ValueType::Integer: {
            long v = 0;
            r.ok &= std::from_chars(b, e, v).ec == std::errc();
            r.sum += double(v);
            break;
        }
        case ValueType::Text: r.text += e - b; break;
        }
    };
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        const char* p = buf.data();
        const char* end = p + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl) {
                carry.append(p, end);
                break;
            }
            if (!carry.empty()) {
                carry.append(p, nl);
                take(carry.data(), carry.data() + carry.size());
                carry.clear();
            } else {
                take(p, nl);
            }
            p = nl + 1;
        }
    }
    std::fclose(f);
    return r;
}

// --- benchmarks ------------------------------------------------------------------

void BM_ReadIntoModel(benchmark::State& state)
{
    BenchFile& file = TheFile();
    if (file.path.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    // Memory once, outside the timing: the model's heap while the drawing
    // lives is the peak of a read, as the reader itself keeps one block buffer.
    double heapPerMB = 0;
    std::size_t entities = 0;
    {
        const std::size_t before = HeapInUse();
        CPlainDrawing drawing;
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        if (reader.Read(drawing) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        heapPerMB = double(HeapInUse() - before) / (1024.0 * 1024.0) / file.megabytes;
        entities = drawing.getCount();
    }
    for (auto _ : state) {
        auto drawing = std::make_unique<CPlainDrawing>();
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        const int rc = reader.Read(*drawing);
        if (rc != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(drawing->Box());
        state.PauseTiming();  // freeing the drawing is no part of reading it
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file.megabytes * 1024 * 1024));
    state.counters["file_MB"] = file.megabytes;
    state.counters["entities"] = double(entities);
    state.counters["heap_per_file_MB"] = heapPerMB;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}

void BM_BareStreamingParse(benchmark::State& state)
{
    BenchFile& file = TheFile();
    if (file.path.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    long groups = 0;
    for (auto _ : state) {
        const BareResult r = BareParse(file.path.c_str());
        if (!r.ok) state.SkipWithError("parse failed");
        groups = r.groups;
        benchmark::DoNotOptimize(r.sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file.megabytes * 1024 * 1024));
    state.counters["groups"] = double(groups);
}

// The reader with factories that keep nothing: the parse and the prototypes
// without the cost of building and storing the entities.
class CDiscardingDrawing : public CPlainDrawing {
public:
    CEntityAttributes* CreateSolid(CSolidEntity&) override { return nullptr; }
    CEntityAttributes* CreateDimension(CDimensionEntity&) override { return nullptr; }
    CEntityAttributes* CreateSpline(CSplineEntity&) override { return nullptr; }
    CEntityAttributes* CreateLine(CLineEntity&) override { return nullptr; }
    CEntityAttributes* CreatePolyline(CPolylineEntity&) override { return nullptr; }
    CEntityAttributes* CreateInsert(CInsertEntity&) override { return nullptr; }
    CEntityAttributes* CreateEllipse(CEllipseEntity&) override { return nullptr; }
    CEntityAttributes* CreateCircle(CCircleEntity&) override { return nullptr; }
    CEntityAttributes* CreateArc(CArcEntity&) override { return nullptr; }
};

void BM_ReadDiscardingEntities(benchmark::State& state)
{
    BenchFile& file = TheFile();
    if (file.path.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    for (auto _ : state) {
        CDiscardingDrawing drawing;
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        if (reader.Read(drawing) != 0) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file.megabytes * 1024 * 1024));
}

BENCHMARK(BM_BareStreamingParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDiscardingEntities)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadIntoModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// --- checking one drawing ----------------------------------------------------------

int CheckDrawing(const char* path)
{
    static const char* const kNames[] = {"CIRCLE", "ARC", "ELLIPSE", "LINE", "POLYLINE", "SPLINE", "INSERT",
                                         "", "DIMENSION", "SOLID"};
    CPlainDrawing drawing;
    CDxfReader reader;
    reader.SetPath(path);
    const auto start = std::chrono::steady_clock::now();
    const int rc = reader.Read(drawing);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::map<std::string, std::pair<long, long>> counts;  // top level, in blocks
    CEntityAttributes* e = nullptr;
    CBlock* b = nullptr;
    while (drawing.NextEntity(e, b, true)) {
        const int k = e->Kind();
        const std::string name = k >= 0 && k <= 9 && *kNames[k] ? kNames[k] : "OTHER";
        (b ? counts[name].second : counts[name].first)++;
    }
    std::printf("%s\n", path);
    std::printf("  %-10s %10s %10s\n", "type", "entities", "in blocks");
    for (const auto& [name, n] : counts) std::printf("  %-10s %10ld %10ld\n", name.c_str(), n.first, n.second);
    std::printf("  layers %u, blocks %u\n", drawing.Layers().getCount(), drawing.Blocks().getCount());
    std::printf("  read time %.1f ms\n", ms);
    static const char* const kResults[] = {"ok", "file cannot be opened", "no ENTITIES section",
                                           "value is not a number", "file ends too early", "binary DXF"};
    std::printf("  result %d (%s)", rc, rc >= 0 && rc <= 5 ? kResults[rc] : "?");
    if (rc != 0 && reader.ErrorLine() > 0) std::printf(" at line %d", reader.ErrorLine());
    std::printf("\n");
    return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1][0] != '-') return CheckDrawing(argv[1]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    const BenchFile& file = TheFile();
    if (!file.path.empty()) std::printf("generated drawing: %.1f MB\n", file.megabytes);
    benchmark::Shutdown();
    return 0;
}
