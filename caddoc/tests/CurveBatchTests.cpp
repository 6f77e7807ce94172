// The curves of a load sampled when they are asked for, many at once as one
// batch on worker threads: the same contours, drawing box and log as when
// every view samples itself while it is built. curve_batch.dxf is written by
// tests/data/make_curve_batch.py.
#include "TestSupport.h"

#include "cad/Block.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/DxfReader.h"
#include "cad/LineEntity.h"
#include "cad/SelectState.h"
#include "cad/Selector.h"
#include "caddoc/ModuleSettings.h"
#include "caddoc/core/CurveBatch.h"
#include "caddoc/core/EllipseView.h"
#include "caddoc/core/PolylineView.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/SplineView.h"
#include "caddoc/core/ViewDrawing.h"
#include "platform/testing/ScopedMechanism.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string Data(const char* file) { return std::string(MOX_TEST_DATA_DIR) + "/" + file; }

// Reads the file: as a load whose curves are then asked for together, as the
// window asks when it draws them (sampled as one batch on worker threads), or
// with every view sampling itself while it is built.
std::unique_ptr<CViewDrawing> Read(const std::string& path, RecordingLog& log, bool asLoad,
                                   int result = CDxfReader::kOk, bool askAll = true)
{
    auto d = std::make_unique<CViewDrawing>();
    CDxfReader reader;
    reader.SetPath(path.c_str());
    if (asLoad)
        d->BeginLoad(&log);
    else
        d->SetLog(&log);
    EXPECT_EQ(reader.Read(*d), result);
    if (asLoad) {
        d->EndLoad();
        if (askAll)
            d->SampleCurves();
    }
    return d;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file the test writes and removes again, named by the process: test runs
// of other builds at the same time share the temporary folder.
struct TempFile {
    explicit TempFile(const char* name, const std::string& text)
        : path(testing::TempDir() + std::to_string(getpid()) + "_" + name)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

const CVertexContour* ContourOf(CEntityAttributes& e)
{
    if (auto* s = dynamic_cast<CSplineView*>(&e))
        return &s->contour;
    if (auto* el = dynamic_cast<CEllipseView*>(&e))
        return &el->contour;
    return nullptr;
}

// Every curve of the drawing (blocks included) as the bits of its flags,
// vertices and bulges; the number of curves in *count.
std::vector<std::uint64_t> Contours(const CViewDrawing& d, std::size_t* count)
{
    std::vector<std::uint64_t> bits;
    *count = 0;
    CEntityAttributes* entity = nullptr;
    CBlock* block = nullptr;
    while (d.NextEntity(entity, block, true)) {
        const CVertexContour* c = ContourOf(*entity);
        if (!c)
            continue;
        ++*count;
        bits.push_back(0xC0DE0000u | c->Flags());
        for (CListNode* n = c->getHead(); n; n = n->getNext()) {
            const CVertexNode* v = CVertexContour::Node(n);
            for (double value : {v->x, v->y, v->z, v->bulge})
                bits.push_back(std::bit_cast<std::uint64_t>(value));
        }
    }
    return bits;
}

std::vector<std::uint64_t> BoxBits(const CBoundingBox& box)
{
    std::vector<std::uint64_t> bits;
    for (const CPoint3D& p : {box.Min(), box.Max()})
        for (double value : {p.x, p.y, p.z})
            bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

std::vector<std::string> Lines(const RecordingLog& log)
{
    std::vector<std::string> lines;
    for (const RecordingLog::Entry& e : log.entries)
        lines.push_back(std::to_string(e.level) + " " + std::to_string(e.id) + " " + e.argument);
    return lines;
}

class CurveBatch : public ::testing::Test {
protected:
    void SetUp() override { CSamplingPrecision::Reset(); }
    void TearDown() override
    {
        CSamplingPrecision::Reset();
        stepViewerFactory() = nullptr;
    }
};

// Several hundred ellipses and splines in shuffled order, curves in a block
// inserted before and between them, splines that leave the XY plane and
// splines without a curve (falling knots): the batch gives every vertex and
// bulge bit for bit, the drawing box and the messages in the same order.
// With an ellipse precision below the smallest one (as stored settings may
// hold it) every ellipse reports as well, between the splines' messages.
TEST_F(CurveBatch, LoadGivesWhatEachViewSamplingItselfGives)
{
    struct Case {
        const char* name;
        double ellipsePrecision;
        std::size_t ellipseMessages; // 180 drawn, one in the block
    } cases[] = {{"default precision", 0.01, 0}, {"ellipse precision 0", 0.0, 181}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        mox::caddoc::moduleSettings().ellipsePrecision = k.ellipsePrecision;
        RecordingLog inLine, batched;
        std::unique_ptr<CViewDrawing> a = Read(Data("curve_batch.dxf"), inLine, false);
        std::unique_ptr<CViewDrawing> b = Read(Data("curve_batch.dxf"), batched, true);
        std::size_t curves = 0, curvesBatched = 0;
        const std::vector<std::uint64_t> expected = Contours(*a, &curves);
        // Enough curves for the worker threads.
        ASSERT_GE(curves, CCurveBatch::kInlineBelow + 100);
        EXPECT_EQ(Contours(*b, &curvesBatched), expected);
        EXPECT_EQ(curvesBatched, curves);
        EXPECT_EQ(BoxBits(b->Box()), BoxBits(a->Box()));
        ASSERT_TRUE(a->Box().IsValidXY());

        // Five splines off the plane, three without a curve (and fit-point
        // splines the reader could not turn into one): each reported.
        std::size_t notPlanar = 0, ellipses = 0;
        for (const RecordingLog::Entry& e : inLine.entries) {
            EXPECT_EQ(e.level, 2);
            notPlanar += e.id == kMsgCurveNotPlanar && e.argument == "Spline" ? 1 : 0;
            ellipses += e.id == kMsgPrecisionTooSmall && e.argument == "Ellipse" ? 1 : 0;
        }
        EXPECT_GE(notPlanar, 8u);
        EXPECT_EQ(ellipses, k.ellipseMessages);
        EXPECT_EQ(notPlanar + ellipses, inLine.entries.size());
        EXPECT_EQ(Lines(batched), Lines(inLine));
        EXPECT_EQ(b->Log(), nullptr);
    }
}

// The top-level curves of the drawing, in file order.
std::vector<CEntityView*> TopLevelCurves(const CViewDrawing& d)
{
    std::vector<CEntityView*> curves;
    for (CListNode* n = d.getHead(); n; n = n->getNext())
        if (ContourOf(*static_cast<CEntityAttributes*>(n)))
            curves.push_back(CEntityView::From(n));
    return curves;
}

// A load samples none of its top-level curves (those of inserted blocks are
// sampled when the insert takes its extents); each is sampled when it is
// asked for, and asking for the rest samples each of them once.
TEST_F(CurveBatch, LoadSamplesOnlyWhatIsAskedFor)
{
    RecordingLog inLine, lazy;
    std::unique_ptr<CViewDrawing> a = Read(Data("curve_batch.dxf"), inLine, false);
    std::unique_ptr<CViewDrawing> b = Read(Data("curve_batch.dxf"), lazy, true, CDxfReader::kOk, false);
    std::size_t curves = 0;
    const std::vector<std::uint64_t> expected = Contours(*a, &curves);
    const std::vector<CEntityView*> top = TopLevelCurves(*b);
    ASSERT_GE(top.size(), 100u);
    const std::size_t inBlocks = curves - top.size();
    EXPECT_EQ(b->SampledCurves(), inBlocks);
    for (CEntityView* v : top)
        EXPECT_TRUE(ContourOf(*v)->isEmpty());

    // One curve asked for: that one alone is sampled.
    CEntityView* asked = top[top.size() / 2];
    asked->CharacteristicPoint(CPoint3D(1e9, 1e9, 0), nullptr, 0.0);
    EXPECT_EQ(b->SampledCurves(), inBlocks + 1);
    std::size_t sampled = 0;
    for (CEntityView* v : top)
        sampled += ContourOf(*v)->isEmpty() ? 0 : 1;
    EXPECT_EQ(sampled, 1u);
    EXPECT_FALSE(ContourOf(*asked)->isEmpty());

    b->SampleCurves();
    b->SampleCurves();
    EXPECT_EQ(b->SampledCurves(), curves);
    std::size_t curvesLazy = 0;
    EXPECT_EQ(Contours(*b, &curvesLazy), expected);
    EXPECT_EQ(BoxBits(b->Box()), BoxBits(a->Box()));
    EXPECT_EQ(Lines(lazy), Lines(inLine));
}

// A selection's waiting curves found through the drawing's list of its
// selected top-level entities instead of a walk over every curve: the same
// curves sampled in the same order, their messages too, as the walk gives,
// as one batch on the workers and as a small one in line; the rest waits.
// The list is a speed mechanism: on here, whatever the process's setting.
TEST_F(CurveBatch, SelectedCurvesFoundThroughTheSelectionListAreTheWalksBatch)
{
    const mox::testing::ScopedMechanism listKept(mox::sys::Mechanism::TopLevelSelection, true);
    const struct {
        const char* criterion;
        std::size_t curves;
    } cases[] = {{"Spline,Ellipse,Layer.SPLINE,Layer.FALLING,Layer.NOTFLAT,Layer.ELLIPSE", 368},
                 {"Spline,Layer.FALLING,Layer.NOTFLAT", 8}};
    auto selected = [](CEntityView& v) { return v.State().IsSelected(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion);
        RecordingLog walkedLog, listedLog;
        std::unique_ptr<CViewDrawing> walked = Read(Data("curve_batch.dxf"), walkedLog, true, CDxfReader::kOk, false);
        std::unique_ptr<CViewDrawing> listed = Read(Data("curve_batch.dxf"), listedLog, true, CDxfReader::kOk, false);
        const std::size_t before = listed->SampledCurves();
        for (CViewDrawing* d : {walked.get(), listed.get()}) {
            d->SetSelectionState(CSelectState::kCandidate);
            CSelector selector;
            selector.Init(c.criterion);
            ASSERT_TRUE(d->Select(selector));
        }
        const std::vector<CEntityAttributes*>* top = listed->TopLevelSelection();
        ASSERT_NE(top, nullptr);
        walked->SampleCurves(selected);
        listed->SampleCurvesAmong(*top, selected);
        EXPECT_EQ(listed->SampledCurves() - before, c.curves);
        EXPECT_EQ(listed->SampledCurves(), walked->SampledCurves());
        std::size_t n = 0, m = 0;
        EXPECT_EQ(Contours(*listed, &n), Contours(*walked, &m));
        EXPECT_FALSE(listedLog.entries.empty());
        EXPECT_EQ(Lines(listedLog), Lines(walkedLog));
        for (CEntityView* v : TopLevelCurves(*listed))
            if (!v->State().IsSelected())
                EXPECT_TRUE(ContourOf(*v)->isEmpty());
        listed->SampleCurvesAmong(*top, selected); // sampled once only
        EXPECT_EQ(listed->SampledCurves() - before, c.curves);
    }
}

// Two threads ask every curve at once, unplaced and placed at a scale: each
// curve is sampled once, both threads see the same contours at either scale,
// and those are the contours every view gives that samples itself.
TEST_F(CurveBatch, CurveAskedFromTwoThreadsAtOnceIsSampledOnce)
{
    RecordingLog inLine, lazy;
    std::unique_ptr<CViewDrawing> a = Read(Data("curve_batch.dxf"), inLine, false);
    std::unique_ptr<CViewDrawing> b = Read(Data("curve_batch.dxf"), lazy, true, CDxfReader::kOk, false);
    const std::vector<CEntityView*> top = TopLevelCurves(*b);
    const std::vector<CEntityView*> reference = TopLevelCurves(*a);
    ASSERT_EQ(top.size(), reference.size());
    const std::size_t before = b->SampledCurves();
    CCoordSystem scaled;
    scaled.SetScale(CPoint3D(3, 3, 3));

    // The bits of each curve's box placed at the scale (a spline's comes
    // from its contour sampled for that scale).
    auto ask = [&scaled](const std::vector<CEntityView*>& views) {
        std::vector<std::uint64_t> bits;
        for (CEntityView* v : views) {
            v->CharacteristicPoint(CPoint3D(1e9, 1e9, 0), nullptr, 0.0);
            v->CharacteristicPoint(CPoint3D(1e9, 1e9, 0), &scaled, 0.0);
            CBoundingBox box;
            v->ExtendBox(&box, &scaled);
            for (std::uint64_t b : BoxBits(box))
                bits.push_back(b);
        }
        return bits;
    };
    std::atomic<int> ready{0};
    std::vector<std::uint64_t> seen[2];
    auto run = [&](int i) {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        seen[i] = ask(top);
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();

    EXPECT_EQ(b->SampledCurves(), before + top.size());
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], ask(reference));
    std::size_t curves = 0, curvesLazy = 0;
    EXPECT_EQ(Contours(*b, &curvesLazy), Contours(*a, &curves));
}

// With the step display on and a viewer installed, each curve is sampled in
// line as it is read, so that the viewer shows it then.
TEST_F(CurveBatch, StepViewerSamplesInLine)
{
    static int opened = 0;
    opened = 0;
    CSamplingPrecision::SetStepDisplay(true);
    stepViewerFactory() = [](CPreviewEntity*, CSamplingContext&) -> std::unique_ptr<CStepViewer> {
        ++opened;
        return nullptr;
    };
    RecordingLog log;
    CViewDrawing d;
    d.BeginLoad(&log);
    CDxfReader reader;
    reader.SetPath(Data("curve_cases.dxf").c_str());
    ASSERT_EQ(reader.Read(d), CDxfReader::kOk);
    // Sampled before the load ends.
    EXPECT_EQ(opened, 10);
    for (CListNode* n = d.getHead(); n; n = n->getNext()) {
        if (const CVertexContour* c = ContourOf(*static_cast<CEntityAttributes*>(n))) {
            EXPECT_GE(c->getCount(), 2u);
        }
    }
    d.EndLoad();
    EXPECT_EQ(opened, 10);
}

// A view whose box is given, waiting in a batch like a spline.
class BoxView : public CEntityView {
public:
    BoxView(CLineEntity& prototype, double x, CCurveBatch* batch) : CEntityView(prototype), x_(x)
    {
        if (batch)
            batch->Add(*this, slot_, true, true);
    }
    void SampleWaiting(CLogSink* log) override
    {
        slot_.Once([](CLogSink*) {}, log);
    }
    bool ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch) override
    {
        if (slot_.Waiting()) {
            slot_.OweBox();
            return false;
        }
        return CEntityView::ExtendBox(drawingBox, scratch);
    }
    bool ExtendBox(CBoundingBox* box, const CCoordSystem*) override { return box->Extend({x_, 1, 0}, {5, 2, 0}); }

private:
    double x_;
    CBatchSlot slot_;
};

// The drawing box takes its extremes with strict comparisons, so of a zero
// reached with both signs the first one in the drawing stays, also when the
// first one's box waited for the batch and the other's did not.
TEST_F(CurveBatch, DrawingBoxKeepsTheFirstSignedZero)
{
    struct Case {
        double waiting, plain;
    } cases[] = {{0.0, -0.0}, {-0.0, 0.0}, {0.0, 0.0}, {-1.0, -0.0}};
    for (const Case& k : cases) {
        CLineEntity prototype;
        CViewDrawing d;
        CCurveBatch batch;
        d.AddEntity(new BoxView(prototype, k.waiting, &batch), nullptr);
        d.AddEntity(new BoxView(prototype, k.plain, nullptr), nullptr);
        batch.SettleBox(d, d.Box());
        // The waiting view comes first: the plain one replaces it only when smaller.
        const double expected = k.plain < k.waiting ? k.plain : k.waiting;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(d.Box().Min().x), std::bit_cast<std::uint64_t>(expected))
            << k.waiting << " " << k.plain;
        EXPECT_EQ(d.Box().Max().x, 5.0);
    }
}

// Waiting views asked for their boxes while they are built or only after all
// were built: their boxes reach the drawing in file order all the same.
TEST_F(CurveBatch, BoxOwedByWaitingViewsIsAdded)
{
    CLineEntity prototype;
    for (bool late : {false, true}) {
        CViewDrawing d;
        CCurveBatch batch;
        std::vector<BoxView*> views;
        for (std::uint32_t i = 0; i < 2 * CCurveBatch::kRun; ++i) {
            views.push_back(new BoxView(prototype, double(i) - 2 * CCurveBatch::kRun, &batch));
            if (!late)
                d.AddEntity(views.back(), nullptr);
        }
        if (late)
            for (BoxView* v : views)
                d.AddEntity(v, nullptr);
        batch.SettleBox(d, d.Box());
        // The first view has the least x.
        EXPECT_EQ(d.Box().Min().x, -double(2 * CCurveBatch::kRun)) << late;
        EXPECT_EQ(d.Box().Max().x, 5.0) << late;
    }
}

// A block without a name is dropped while it is read, its waiting spline
// with it; the load goes on with the rest.
TEST_F(CurveBatch, CurveDroppedWhileWaitingLeavesTheBatch)
{
    const std::string spline = "0\nSPLINE\n8\n0\n70\n8\n71\n1\n72\n4\n73\n2\n40\n0\n40\n0\n40\n1\n40\n1\n"
                               "10\n0\n20\n0\n30\n0\n10\n10\n20\n5\n30\n0\n";
    const std::string path = testing::TempDir() + "curve_batch_unnamed.dxf";
    {
        std::ofstream out(path);
        out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n"
            << spline << "0\nENDBLK\n0\nENDSEC\n"
            << "0\nSECTION\n2\nENTITIES\n"
            << spline << "0\nENDSEC\n0\nEOF\n";
    }
    RecordingLog log;
    std::unique_ptr<CViewDrawing> d = Read(path, log, true);
    std::remove(path.c_str());
    ASSERT_EQ(d->getCount(), 1u);
    const CVertexContour* c = ContourOf(*static_cast<CEntityAttributes*>(d->getHead()));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getCount(), 2u);
    EXPECT_EQ(c->Tail()->x, 10.0);
    EXPECT_EQ(d->Box().Max().y, 5.0);
    EXPECT_TRUE(log.entries.empty());
}

// A block without a name holds hundreds of curves, some of which the sampling
// reports: the drop at the block's end takes each out of the drawing's
// curves. The load gives what the drawing without that block gives when
// each view samples itself, and nothing of the dropped curves reaches the log.
TEST_F(CurveBatch, CurvesDroppedWhileWorkersSampleLeaveNoTrace)
{
    const std::string flat = "0\nSPLINE\n8\n0\n70\n8\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                             "10\n0\n20\n0\n30\n0\n10\n10\n20\n5\n30\n0\n10\n20\n20\n-5\n30\n0\n";
    const std::string steep = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n"
                              "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n30\n0\n10\n10\n20\n5\n30\n4\n"
                              "10\n20\n20\n-5\n30\n0\n10\n30\n20\n0\n30\n-4\n";
    std::string block = "0\nBLOCK\n8\n0\n";
    for (int i = 0; i < 700; ++i)
        block += i % 50 == 7 ? steep : flat;
    block += "0\nENDBLK\n";
    const std::string text = FileText(Data("curve_batch.dxf"));
    const std::size_t at = text.find("BLOCKS\n");
    ASSERT_NE(at, std::string::npos);
    const TempFile file("curve_batch_dropped.dxf", text.substr(0, at + 7) + block + text.substr(at + 7));

    RecordingLog inLine, batched, steepLog;
    std::unique_ptr<CViewDrawing> a = Read(Data("curve_batch.dxf"), inLine, false);
    std::unique_ptr<CViewDrawing> b = Read(file.path, batched, true);
    std::size_t curves = 0, curvesBatched = 0;
    const std::vector<std::uint64_t> expected = Contours(*a, &curves);
    EXPECT_EQ(Contours(*b, &curvesBatched), expected);
    EXPECT_EQ(curvesBatched, curves);
    EXPECT_EQ(BoxBits(b->Box()), BoxBits(a->Box()));
    EXPECT_EQ(Lines(batched), Lines(inLine));
    // The steep spline is reported where it stays.
    Read(file.path, steepLog, false);
    EXPECT_EQ(steepLog.entries.size(), inLine.entries.size() + 14);
}

// A read cut off in the middle of the curves: the load samples those read
// before the cut as each view sampling itself would, with their messages.
TEST_F(CurveBatch, ReadCutOffGivesWhatEachViewSamplingItselfGives)
{
    const std::string text = FileText(Data("curve_batch.dxf"));
    const std::size_t cut = text.find("\n", text.size() * 9 / 10);
    ASSERT_NE(cut, std::string::npos);
    const TempFile file("curve_batch_cut.dxf", text.substr(0, cut + 1));
    RecordingLog inLine, batched;
    std::unique_ptr<CViewDrawing> a = Read(file.path, inLine, false, CDxfReader::kTruncated);
    std::unique_ptr<CViewDrawing> b = Read(file.path, batched, true, CDxfReader::kTruncated);
    std::size_t curves = 0, curvesBatched = 0;
    const std::vector<std::uint64_t> expected = Contours(*a, &curves);
    // Enough curves for the worker threads.
    ASSERT_GE(curves, CCurveBatch::kInlineBelow + CCurveBatch::kRun);
    EXPECT_EQ(Contours(*b, &curvesBatched), expected);
    EXPECT_EQ(curvesBatched, curves);
    EXPECT_EQ(BoxBits(b->Box()), BoxBits(a->Box()));
    EXPECT_FALSE(inLine.entries.empty());
    EXPECT_EQ(Lines(batched), Lines(inLine));
}

// A load that never reaches EndLoad (the reader threw past it): the drawing
// goes without sampling its waiting curves, and nothing reaches the log.
TEST_F(CurveBatch, DrawingDestroyedDuringTheLoadLogsNothing)
{
    for (int round = 0; round < 3; ++round) {
        RecordingLog log;
        auto d = std::make_unique<CViewDrawing>();
        d->BeginLoad(&log);
        CDxfReader reader;
        reader.SetPath(Data("curve_batch.dxf").c_str());
        ASSERT_EQ(reader.Read(*d), CDxfReader::kOk);
        d.reset();
        EXPECT_TRUE(log.entries.empty());
    }
}

} // namespace
