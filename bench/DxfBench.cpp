// dxf_bench: the DXF reader's speed and memory.
//
//   dxf_bench [benchmark options]   generates a drawing of 240,000 entities of
//                                   mixed types once into a temporary file and
//                                   measures a full read into the drawing model
//                                   against a bare streaming parse of the file
//                                   (and a read whose factories keep nothing)
//   dxf_bench <file.dxf>            reads that file, prints the entity counts by
//                                   type, the read time and the result code

#include "DrawingGenerator.h"
#include "cad/ArcEntity.h"
#include "cad/Block.h"
#include "cad/CircleEntity.h"
#include "cad/DimensionEntity.h"
#include "cad/DxfReader.h"
#include "cad/EllipseEntity.h"
#include "cad/InsertEntity.h"
#include "cad/LineEntity.h"
#include "cad/PolylineEntity.h"
#include "cad/Selector.h"
#include "cad/SolidEntity.h"
#include "cad/SplineEntity.h"
#include "cad/testing/PlainDrawing.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Owns the generated drawing: the constructor writes and measures it, the destructor deletes it.
// When generation fails, path is empty and megabytes stays 0, so users check path before they
// divide by the size.
struct BenchFile {
    std::string path;
    double megabytes = 0;
    BenchFile()
    {
        path = GenerateDrawing(240000);
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // The position at the end of the file is its size in bytes; the binary mode keeps the
            // two equal.
            std::fseek(f, 0, SEEK_END);
            megabytes = double(std::ftell(f)) / (1024.0 * 1024.0);
            std::fclose(f);
        }
    }
    ~BenchFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// The drawing is generated on the first call and shared by all later ones, so checking a single
// file from the command line never pays for it. The static's destructor removes the file at normal
// exit.
BenchFile& TheFile()
{
    static BenchFile file;
    return file;
}

// The heap in use as the C library counts it. No portable call tells it:
// without the GNU C library it is 0 and the heap's growth goes unmeasured.
std::size_t HeapInUse()
{
#if defined(__GLIBC__)
    // Large blocks are mapped outside the ordinary heap and counted separately in hblkhd, so both
    // figures are needed. The fields of mallinfo2 are size_t and do not wrap at 2 GB as the int
    // fields of mallinfo do.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

// This is the high-water mark of the whole process and never falls, so it includes whatever ran
// earlier. Linux reports it in kilobytes, hence the single division.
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
    // Counts complete pairs of code and value. The sum and the text length give the converted
    // values a use, so that the work cannot be dropped; ok turns false at the first failed
    // conversion and stays so.
    long groups = 0;
    double sum = 0;
    long text = 0;
    bool ok = true;
};

enum class ValueType { Text, Real, Integer };

// Codes outside the listed ranges count as text and cost no conversion. From the generated files:
// 210 is real, 62 and 1070 are integers, 8 and 1001 are text.
ValueType TypeOf(int code)
{
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
        || (code >= 1010 && code <= 1059)) {
        return ValueType::Real;
    }
    if ((code >= 60 && code <= 99) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289)
        || (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1071)) {
        return ValueType::Integer;
    }
    return ValueType::Text;
}

// Reads blocks of 64 KB and parses each line in place; only a line cut by a block boundary is
// copied, into carry. This keeps memory constant whatever the size of the file, which makes it the
// lower bound to hold the real reader against.
BareResult BareParse(const char* path)
{
    BareResult r;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return {0, 0, 0, false};
    std::vector<char> buf(1 << 16);
    std::string carry;
    std::string line;
    // Lines alternate between code and value. This state lives outside the block loop, so a pair
    // may straddle two blocks.
    bool haveCode = false;
    int code = 0;
    auto take = [&](const char* b, const char* e) {
        // Dropping the carriage return lets files with CRLF line ends parse too.
        while (e > b && (e[-1] == '\r'))
            --e;
        // Codes are right-aligned, as in "  0", and from_chars does not skip leading blanks
        // itself.
        while (b < e && *b == ' ')
            ++b;
        if (!haveCode) {
            r.ok &= std::from_chars(b, e, code).ec == std::errc();
            // Set even when the code was unreadable, so that code and value lines stay in step;
            // the failure is kept in r.ok.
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
        case ValueType::Text:
            r.text += e - b;
            break;
        }
    };
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        const char* p = buf.data();
        const char* end = p + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl) {
                // The block ended inside a line. Its start waits here for the next block, and a
                // line longer than a block gathers over several passes.
                carry.append(p, end);
                break;
            }
            if (!carry.empty()) {
                carry.append(p, nl);
                take(carry.data(), carry.data() + carry.size());
                // Clearing keeps the string's capacity, so later boundary lines seldom allocate.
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
    // Runs one untimed read for the memory figures and then the timed reads. The first read's
    // drawing and reader are destroyed before the timing starts.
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
        // Taken before the drawing and the reader exist, so the difference below covers both as
        // they stand after the read.
        const std::size_t before = HeapInUse();
        CPlainDrawing drawing;
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        if (reader.Read(drawing) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        // Heap bytes per byte of file: 60 MB of heap for a 20 MB file gives 3. Without the GNU C
        // library both readings are 0, and so is the result.
        heapPerMB = double(HeapInUse() - before) / (1024.0 * 1024.0) / file.megabytes;
        entities = drawing.getCount();
    }
    for (auto _ : state) {
        // Held by pointer so that the drawing can be destroyed at a chosen point, inside the pause
        // below.
        auto drawing = std::make_unique<CPlainDrawing>();
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        const int rc = reader.Read(*drawing);
        if (rc != 0)
            state.SkipWithError("read failed");
        // Uses the finished drawing so that the read counts as needed. Box() runs inside the timed
        // part, so its cost is included.
        benchmark::DoNotOptimize(drawing->Box());
        state.PauseTiming(); // freeing the drawing is no part of reading it
        drawing.reset();
        state.ResumeTiming();
    }
    // Turns the size back into bytes and multiplies by the iterations, from which the library
    // derives the throughput.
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
        if (!r.ok)
            state.SkipWithError("parse failed");
        // Each pass parses the same file, so the last count is kept and not summed.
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
        // Here the drawing is destroyed inside the timed part, without the pause that
        // BM_ReadIntoModel makes.
        CDiscardingDrawing drawing;
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        if (reader.Read(drawing) != 0)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file.megabytes * 1024 * 1024));
}

// --- files made to exhaust the reader -------------------------------------------------

// One generated file per shape and size, kept for the whole run.
struct ShapeFile {
    std::string path;
    double bytes = 0;
    explicit ShapeFile(std::string p) : path(std::move(p))
    {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            bytes = double(std::ftell(f));
            std::fclose(f);
        }
    }
    ~ShapeFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

const ShapeFile& DistinctFile(DistinctNames kind, unsigned entities)
{
    static std::map<std::pair<int, unsigned>, std::unique_ptr<ShapeFile>> files;
    // operator[] adds an empty pointer for a new pair of kind and size, and the test below then
    // generates the file. The library calls a benchmark function repeatedly while it settles the
    // iteration count, so without this cache the file would be written each time. The reference
    // returned stays valid, as entries are never erased.
    auto& f = files[{int(kind), entities}];
    if (!f)
        f = std::make_unique<ShapeFile>(GenerateDistinctDrawing(kind, entities));
    return *f;
}

// Many distinct layers, blocks, extrusion directions or application names, at
// 20,000 and 80,000 entities: four times the entities should cost four times
// the time.
void BM_ReadDistinctNames(benchmark::State& state)
{
    // The first argument is the kind as an int and the second the number of entities, in the order
    // ArgsProduct lists them at the registration.
    const auto kind = DistinctNames(state.range(0));
    const ShapeFile& file = DistinctFile(kind, unsigned(state.range(1)));
    if (file.path.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    for (auto _ : state) {
        auto drawing = std::make_unique<CPlainDrawing>();
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        if (reader.Read(*drawing) != 0)
            state.SkipWithError("read failed");
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    // Indexed by the enum's value, so the order must follow DistinctNames.
    static const char* const kLabels[] = {"layers", "blocks", "extrusions", "applications"};
    state.SetLabel(kLabels[state.range(0)]);
    state.SetBytesProcessed(std::int64_t(double(state.iterations()) * file.bytes));
    state.counters["file_MB"] = file.bytes / (1024.0 * 1024.0);
}

// Twenty SPLINEs that declare 4,194,304 control points each: the read ends
// with its error at once, and the heap it leaves is measured in bytes.
void BM_ReadDeclaredCountSplines(benchmark::State& state)
{
    static const ShapeFile file(GenerateDeclaredCountSplines(20));
    if (file.path.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    double heap = 0;
    int rc = 0;
    // The peak cannot fall, so the growth reported below is above zero only when this benchmark
    // exceeds everything that ran before it in the process.
    const double rssBefore = PeakRssMegabytes();
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        CPlainDrawing drawing;
        CDxfReader reader;
        reader.SetPath(file.path.c_str());
        // A nonzero result does not skip the benchmark here, because an error is the expected
        // outcome; it is reported as the counter "result".
        rc = reader.Read(drawing);
        // Measured while the drawing and the reader are still alive, so it includes what both hold
        // after the read.
        heap = double(HeapInUse() - before);
    }
    state.counters["file_bytes"] = file.bytes;
    state.counters["heap_bytes"] = heap;
    state.counters["peak_rss_growth_MB"] = PeakRssMegabytes() - rssBefore;
    state.counters["result"] = rc;
}

// Four kinds by two sizes give eight runs. Compare the two sizes of one kind: about four times the
// time means linear, about sixteen times means quadratic.
BENCHMARK(BM_ReadDistinctNames)
    ->ArgsProduct({{int(DistinctNames::Layers), int(DistinctNames::Blocks), int(DistinctNames::Extrusions),
                    int(DistinctNames::Applications)},
                   {20000, 80000}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_ReadDeclaredCountSplines)->Unit(benchmark::kMicrosecond);

// The last three go from least work to most over the same file: bare parse, full parse without
// storage, full model. Benchmarks run in the order of registration.
BENCHMARK(BM_BareStreamingParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDiscardingEntities)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadIntoModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// --- checking one drawing ----------------------------------------------------------

int CheckDrawing(const char* path)
{
    // Indexed by Kind(), so the order must follow the numbers it returns. The empty name at 7
    // makes that kind count as OTHER, like a number outside 0 to 9.
    static const char* const kNames[] = {"CIRCLE", "ARC",    "ELLIPSE", "LINE",      "POLYLINE",
                                         "SPLINE", "INSERT", "",        "DIMENSION", "SOLID"};
    CPlainDrawing drawing;
    CDxfReader reader;
    reader.SetPath(path);
    const auto start = std::chrono::steady_clock::now();
    const int rc = reader.Read(drawing);
    // Only Read lies between the two clock readings; the counting and printing below stay out of
    // the figure.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::map<std::string, std::pair<long, long>> counts; // top level, in blocks
    CEntityAttributes* e = nullptr;
    CBlock* b = nullptr;
    // e and b are passed back in on each call and updated by it. A block pointer that is set marks
    // an entity inside a block, which goes into the second count.
    while (drawing.NextEntity(e, b, true)) {
        const int k = e->Kind();
        const std::string name = k >= 0 && k <= 9 && *kNames[k] ? kNames[k] : "OTHER";
        (b ? counts[name].second : counts[name].first)++;
    }
    std::printf("%s\n", path);
    std::printf("  %-10s %10s %10s\n", "type", "entities", "in blocks");
    for (const auto& [name, n] : counts)
        std::printf("  %-10s %10ld %10ld\n", name.c_str(), n.first, n.second);
    std::printf("  layers %u, blocks %u\n", drawing.Layers().getCount(), drawing.Blocks().getCount());
    std::printf("  read time %.1f ms\n", ms);
    static const char* const kResults[] = {"ok",
                                           "file cannot be opened",
                                           "no ENTITIES section",
                                           "value is not a number",
                                           "file ends too early",
                                           "binary DXF",
                                           "count the file cannot hold"};
    // The range test guards the table: a result outside 0 to 6 prints "?". A new result code needs
    // both a text above and a wider test here.
    std::printf("  result %d (%s)", rc, rc >= 0 && rc <= 6 ? kResults[rc] : "?");
    if (rc != 0 && reader.ErrorLine() > 0)
        std::printf(" at line %d", reader.ErrorLine());
    std::printf("\n");
    // The exit status is 1 for any failed read, so scripts can test a file. The counts above are
    // printed even then, for whatever the drawing holds.
    return rc == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument without a leading dash selects the check of that file; anything else
    // goes to the benchmark library.
    if (argc == 2 && argv[1][0] != '-')
        return CheckDrawing(argv[1]);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows, so whatever is left is an error: two file
    // names, for example, end here with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // If no benchmark in this run used the drawing, this call generates it now, just to print its
    // size.
    const BenchFile& file = TheFile();
    if (!file.path.empty())
        std::printf("generated drawing: %.1f MB\n", file.megabytes);
    benchmark::Shutdown();
    return 0;
}
