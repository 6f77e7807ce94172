// Painting and picking entity views through the renderer, on a drawing
// written by an independent DXF writer (tests/data/make_views.py).
#include "TestSupport.h"

#include "cad/Block.h"
#include "cad/BoundingBox.h"
#include "cad/DxfEntity.h"
#include "cad/DxfReader.h"
#include "cad/Layer.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/SplineView.h"
#include "caddoc/core/ViewDrawing.h"
#include "platform/ui/Bitmap.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace mox::ui;

namespace {

// One loaded drawing as the renderer's document source.
struct ViewDocuments : CRenderDocuments {
    explicit ViewDocuments(CViewDrawing& d) : drawing(d) {}
    bool HasLoadedDocument() const override { return true; }
    void ExtendVisible(CBoundingBox& box) override
    {
        for (CListNode* n = drawing.getHead(); n; n = n->getNext()) {
            CEntityView* v = CEntityView::From(n);
            if (!v->LayerFlags(CLayer::kFrozen | CLayer::kOff))
                v->ExtendBox(&box, nullptr);
        }
    }
    void DrawDocuments(CCadRenderer& r) override
    {
        for (CListNode* n = drawing.getHead(); n; n = n->getNext())
            CEntityView::From(n)->DrawNormal(r);
    }
    void ResetSelection() override {}
    CViewDrawing& drawing;
};

class ViewDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSamplingPrecision::Reset();
        CDxfReader reader;
        reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/pick.dxf").c_str());
        ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
        renderer.SetDocumentSource(&documents);
    }
    CEntityView* Find(const char* layer, int kind)
    {
        for (CListNode* n = drawing.getHead(); n; n = n->getNext()) {
            CEntityView* v = CEntityView::From(n);
            if (v->Kind() == kind && std::strcmp(v->Layer()->Name(), layer) == 0)
                return v;
        }
        ADD_FAILURE() << layer;
        return nullptr;
    }
    // World (x, y) lands on device (58 + x, 108 - y) in a 216 x 116 window.
    void Paint()
    {
        ASSERT_EQ(renderer.Draw(&dc, kClient, kClient), CCadRenderer::kPainted);
        ASSERT_EQ(renderer.OriginDevice(), (Point{58, 108}));
        ASSERT_EQ(renderer.ScaleX(), 1.0);
    }

    const Rect kClient{0, 0, 216, 116};
    CViewDrawing drawing;
    ViewDocuments documents{drawing};
    CCadRenderer renderer;
    Bitmap bitmap{216, 116, false, rgb(9, 9, 9)};
    DeviceContext dc{&bitmap};
};

TEST_F(ViewDrawing, PaintsEntitiesInTheirColours)
{
    CEntityView* red = Find("RED", 3);
    red->State().Set(red->State().Get() | CEntityView::kGripBit);
    Paint();
    const ColorRef black = rgb(0, 0, 0), blue = rgb(0, 0, 255);
    struct Case {
        const char* what;
        int x, y;
        ColorRef colour;
    } cases[] = {
        {"line on the red layer", 100, 98, rgb(255, 0, 0)},
        {"its end grip", 148, 98, blue},
        {"grip corner", 151, 101, blue},
        {"beside the grip", 152, 98, black},
        {"tiny circle: one pixel", 108, 58, rgb(255, 0, 0)},
        {"triangle inside (the brush)", 123, 43, rgb(255, 255, 255)},
        {"triangle edge", 128, 48, rgb(255, 0, 0)},
        {"outside the triangle", 133, 33, black},
        {"frozen layer: drawn", 100, 78, rgb(0, 255, 0)},
        {"layer off: not drawn", 100, 68, black},
        {"BYBLOCK line in a yellow insert", 72, 18, rgb(255, 255, 0)},
        {"insert marker", 67, 17, rgb(255, 255, 0)},
        {"background", 200, 60, black},
    };
    for (const Case& k : cases)
        EXPECT_EQ(bitmap.pixel(k.x, k.y), k.colour) << k.what;
}

// Colour 0 outside any block has no insert to take its colour from: it is
// drawn in the foreground colour, whatever the background.
TEST(ViewDrawingByBlock, TopLevelByBlockLineTakesTheForegroundColour)
{
    CSamplingPrecision::Reset();
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/byblock.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    ViewDocuments documents{drawing};
    const struct {
        ColorRef background, foreground;
    } cases[] = {{rgb(0, 0, 0), rgb(255, 255, 255)}, {rgb(255, 255, 255), rgb(0, 0, 0)}};
    for (const auto& k : cases) {
        CCadRenderer renderer;
        renderer.SetDocumentSource(&documents);
        renderer.SetBackground(k.background);
        Bitmap bitmap{216, 116, false, rgb(9, 9, 9)};
        DeviceContext dc{&bitmap};
        const Rect client{0, 0, 216, 116};
        ASSERT_EQ(renderer.Draw(&dc, client, client), CCadRenderer::kPainted);
        ASSERT_EQ(renderer.OriginDevice(), (Point{58, 108}));
        EXPECT_EQ(bitmap.pixel(100, 58), k.foreground) << "the line, world (42, 50)";
        EXPECT_EQ(bitmap.pixel(100, 40), k.background);
    }
}

TEST_F(ViewDrawing, MarkingPassesDimTheUnselected)
{
    renderer.ApplyCommand(16);
    ASSERT_TRUE(renderer.Mode() & CCadRenderer::kSelectionMarking);
    CEntityView* red = Find("RED", 3);
    red->State().SetSelected();
    ASSERT_EQ(renderer.Draw(&dc, kClient, kClient), CCadRenderer::kPainted);
    for (CListNode* n = drawing.getHead(); n; n = n->getNext())
        CEntityView::From(n)->DrawMarked(renderer, 0);
    // DrawMarked outside a paint draws nothing; paint the passes through a document source.
    struct Marking : ViewDocuments {
        using ViewDocuments::ViewDocuments;
        void DrawDocuments(CCadRenderer& r) override
        {
            for (int pass = 0; pass < 2; ++pass) {
                for (CListNode* n = drawing.getHead(); n; n = n->getNext())
                    CEntityView::From(n)->DrawMarked(r, pass);
            }
        }
    } marking(drawing);
    renderer.SetDocumentSource(&marking);
    renderer.ApplyCommand(1024);
    Paint();
    EXPECT_EQ(bitmap.pixel(100, 98), rgb(255, 255, 255)); // selected: colour 7
    EXPECT_EQ(bitmap.pixel(100, 78), rgb(127, 127, 127)); // unselected: dimmed
    // On a white background the selection is black and the rest stays grey,
    // apart from it (both were black).
    renderer.SetBackground(rgb(255, 255, 255));
    Paint();
    EXPECT_EQ(bitmap.pixel(100, 98), rgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(100, 78), rgb(127, 127, 127));
}

TEST_F(ViewDrawing, PickingSelectsWhatIsHit)
{
    renderer.SetClientRect(kClient);
    ASSERT_EQ(renderer.OriginDevice(), (Point{58, 108}));
    struct Case {
        const char* what;
        double x, y;
        const char* layer;
        int kind;
        bool selected;
    } cases[] = {
        {"line", 100, 96, "RED", 3, true},
        {"frozen layer is never picked", 100, 78, "FROZEN", 3, false},
        {"layer off can be picked", 100, 68, "OFF", 3, true},
        {"tiny circle at its point at angle 0", 108, 58, "RED", 0, true},
        {"insert", 73, 18, "RED", 6, false},
    };
    for (const Case& k : cases) {
        CEntityView* v = Find(k.layer, k.kind);
        v->State().Set(0);
        const bool hit = v->SelectIfHit(CPickContext(renderer, k.x, k.y, 5));
        EXPECT_EQ(v->State().IsSelected(), k.selected) << k.what;
        if (k.kind == 6) {
            EXPECT_TRUE(hit) << k.what;
        }
    }
    // The insert's hit selected the line of its block, not the insert.
    CEntityView* insert = Find("RED", 6);
    CBlock* block = static_cast<CInsertView*>(insert)->block;
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(CEntityView::From(block->Entities().getHead())->State().IsSelected());
    CEntityView* circle = Find("RED", 0);
    circle->State().Set(0);
    EXPECT_FALSE(circle->SelectIfHit(CPickContext(renderer, 108, 70, 5)));
}

} // namespace

namespace {

// The step viewer's pane: a spline attached as preview is fitted by its
// curve and drawn by the sampling step (step 0: the whole curve in colour 5).
TEST(ViewPreview, SplineStepFitsAndDrawsTheCurve)
{
    CSamplingPrecision::Reset();
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/views.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    CSplineView* spline = nullptr;
    for (CListNode* n = drawing.getHead(); n; n = n->getNext()) {
        if (CEntityView::From(n)->Kind() == 5)
            spline = static_cast<CSplineView*>(CEntityView::From(n));
    }
    ASSERT_NE(spline, nullptr);
    CSamplingContext context(CSamplingContext::kSpline, 0.01, nullptr);
    CVertexContour scratch;
    ASSERT_TRUE(scratch.Sample(spline->curve, context));

    CCadRenderer r;
    ASSERT_TRUE(r.AttachPreview(spline, 0, &context));
    Bitmap bitmap(216, 116, false, rgb(0, 0, 0));
    DeviceContext dc(&bitmap);
    const Rect all{0, 0, 216, 116};
    ASSERT_EQ(r.Draw(&dc, all, all), CCadRenderer::kPainted);
    EXPECT_FALSE(r.Mode() & CCadRenderer::kFitPending);
    // The curve runs from (0, 0) to (10, 0) and is wider than high: its ends
    // lie on the window's 8-pixel margins.
    double x0, y0, x1, y1;
    r.WorldToDeviceExact(CPoint3D(0, 0, 0), &x0, &y0);
    r.WorldToDeviceExact(CPoint3D(10, 0, 0), &x1, &y1);
    EXPECT_NEAR(x0, 8, 1e-6);
    EXPECT_NEAR(x1 - x0, 200, 1e-6);
    int blue = 0;
    for (int y = 0; y < 116; ++y) {
        for (int x = 0; x < 216; ++x)
            blue += bitmap.pixel(x, y) == rgb(0, 0, 255);
    }
    EXPECT_GT(blue, 100);
    EXPECT_EQ(bitmap.pixel(int(x0), int(y0)), rgb(0, 0, 255));
}

// The extents of a MINSERT are those of all its copies as ezdxf expands them
// (tests/data/make_inserts.py), turned, scaled, with negative spacing and
// mirrored by an extrusion of (0, 0, -1), however many copies it places.
TEST(InsertViews, MinsertExtentsAreThoseOfEveryCopy)
{
    CSamplingPrecision::Reset();
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/inserts.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    std::ifstream expected(std::string(MOX_TEST_DATA_DIR) + "/inserts.txt");
    std::string layer;
    double x0, y0, x1, y1;
    int checked = 0;
    while (expected >> layer >> x0 >> y0 >> x1 >> y1) {
        SCOPED_TRACE(layer);
        CInsertView* insert = nullptr;
        for (CListNode* n = drawing.getHead(); n; n = n->getNext())
            if (CEntityView::From(n)->Kind() == CDxfEntity::kInsert && layer == CEntityView::From(n)->Layer()->Name())
                insert = static_cast<CInsertView*>(CEntityView::From(n));
        ASSERT_NE(insert, nullptr);
        CBoundingBox box;
        ASSERT_TRUE(insert->ExtendBox(&box, nullptr));
        // ezdxf measures the circles on their flattened outline.
        EXPECT_NEAR(box.Min().x, x0, 0.01);
        EXPECT_NEAR(box.Min().y, y0, 0.01);
        EXPECT_NEAR(box.Max().x, x1, 0.01);
        EXPECT_NEAR(box.Max().y, y1, 0.01);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// Two walks over one drawing keep apart: a walk that runs whole between any
// two steps of another (the information pane's walk while a rule walks the
// selection) leaves the other's copies of a MINSERT and placements as they were.
TEST(InsertViews, InterleavedWalksKeepTheirOwnPlacements)
{
    CSamplingPrecision::Reset();
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/inserts.dxf").c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    // One step of a walk over the drawing, as the document walks it.
    auto step = [](CEntityView::CWalkState& walk) {
        CEntityView* next = static_cast<CEntityView*>(walk.entity)->Next(walk);
        while (!next && walk.parent) {
            auto* parent = static_cast<CInsertView*>(walk.parent);
            if ((next = parent->NextCopy(walk)))
                break;
            parent->LeaveBlock(walk);
            next = CEntityView::From(parent->getNext());
        }
        walk.entity = next;
    };
    using Visit = std::pair<const CEntityAttributes*, std::pair<double, double>>;
    auto visit = [](const CEntityView::CWalkState& walk) {
        return Visit{walk.entity, {walk.coordSystem.Origin().x, walk.coordSystem.Origin().y}};
    };
    std::vector<Visit> alone;
    CEntityView::CWalkState walk;
    for (walk.entity = CEntityView::From(drawing.getHead()); walk.entity; step(walk))
        alone.push_back(visit(walk));
    // Four inserts, and the block's circle and line in each of their 1 + 12 + 10 + 12 copies.
    ASSERT_EQ(alone.size(), 4u + 2 * 35);
    std::vector<Visit> interleaved;
    for (walk = CEntityView::CWalkState(), walk.entity = CEntityView::From(drawing.getHead()); walk.entity;
         step(walk)) {
        interleaved.push_back(visit(walk));
        CEntityView::CWalkState other;
        std::size_t n = 0;
        for (other.entity = CEntityView::From(drawing.getHead()); other.entity; step(other))
            ++n;
        ASSERT_EQ(n, alone.size());
    }
    EXPECT_EQ(interleaved, alone);
}

// A walk goes into every block once per placement and passes over the
// inserts between blocks of one cycle (a block inserting itself, two blocks
// inserting each other), which measure, draw and pick nothing either.
TEST(InsertViews, WalkPassesOverInsertsThatCloseACycle)
{
    const std::string path = ::testing::TempDir() + "mox_cycle_" + std::to_string(getpid()) + ".dxf";
    std::ofstream(path, std::ios::binary)
        << "0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n2\nS\n0\nCIRCLE\n10\n5\n20\n5\n40\n1\n0\nINSERT\n2\nS\n0\nENDBLK\n"
           "0\nBLOCK\n2\nA\n0\nCIRCLE\n10\n20\n20\n0\n40\n1\n0\nINSERT\n2\nB\n10\n100\n0\nENDBLK\n"
           "0\nBLOCK\n2\nB\n0\nCIRCLE\n10\n9\n20\n9\n40\n1\n0\nINSERT\n2\nA\n0\nENDBLK\n"
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nINSERT\n2\nS\n0\nINSERT\n2\nA\n0\nENDSEC\n0\nEOF\n";
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath(path.c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    std::remove(path.c_str());
    std::vector<std::string> visited;
    CEntityView::CWalkState walk;
    walk.entity = CEntityView::From(drawing.getHead());
    while (walk.entity) {
        CEntityView* e = static_cast<CEntityView*>(walk.entity);
        if (e->Kind() == CDxfEntity::kCircle) {
            CBoundingBox box;
            e->ExtendBox(&box, &walk.coordSystem);
            visited.push_back("circle " + std::to_string(int(box.Min().x + 1)) + " "
                              + std::to_string(int(box.Min().y + 1)));
        } else {
            visited.push_back(std::string("insert ") + static_cast<CInsertView*>(e)->block->Name());
        }
        CEntityView* next = e->Next(walk);
        while (!next && walk.parent) {
            CEntityView* parent = static_cast<CEntityView*>(walk.parent);
            static_cast<CInsertView*>(parent)->LeaveBlock(walk);
            next = CEntityView::From(parent->getNext());
        }
        walk.entity = next;
    }
    EXPECT_EQ(visited,
              (std::vector<std::string>{"insert S", "circle 5 5", "insert S", "insert A", "circle 20 0", "insert B"}));
    // The top-level inserts measure their blocks once each, the cut ones nothing.
    CBoundingBox all;
    for (CListNode* n = drawing.getHead(); n; n = n->getNext())
        CEntityView::From(n)->ExtendBox(&all, nullptr);
    EXPECT_NEAR(all.Min().x, 4.0, 1e-9);
    EXPECT_NEAR(all.Max().x, 21.0, 1e-9);
    CBoundingBox cut;
    CInsertView* inner = static_cast<CInsertView*>(CEntityView::From(drawing.FindBlock("S")->Entities().getTail()));
    EXPECT_FALSE(inner->ExtendBox(&cut, nullptr));
}

} // namespace
