// The loaded drawing with the real entity views: drawn and picked through the
// renderer that the view control will own, with the document's placement.

#include "TestSupport.h"
#include "cad/Drawing.h"
#include "cad/DxfReader.h"
#include "cad/EntityAttributes.h"
#include "caddoc/ModuleSettings.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/EntityViewAccess.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/ViewDrawing.h"
#include "caddoc/document/CadDoc60.h"
#include "controls/msglog/MsgLog.h"
#include "controls/msglog/testing/RecordingList.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>

using namespace mox;
using namespace mox::caddoc;

namespace {

const std::string kData = MOX_TEST_DATA_DIR;

class DocumentViews : public ::testing::Test {
protected:
    CEntityAccess previous = entityAccess();
    com::ComPtr<CCadDoc60> doc;
    com::IDispatch* d = nullptr;
    CCadRenderer renderer;

    void SetUp() override
    {
        installEntityViews();
        doc = CCadDoc60::create();
        d = static_cast<com::Dispatch<CCadDoc60, ICadDoc60>*>(doc.get());
        long h = 0;
        com::invoke(d, ICadDoc60::DocumentLoad, &h, kData + "/part.dxf");
        ASSERT_EQ(h, 1);
        renderer.SetDocumentSource(&doc->RenderSource());
        renderer.Resize(400, 200); // fits the drawing
    }
    void TearDown() override
    {
        doc.reset();
        setEntityAccess(previous);
    }
    bool pick(double wx, double wy)
    {
        double x = 0, y = 0;
        renderer.WorldToDeviceExact(CPoint3D{wx, wy, 0}, &x, &y);
        return doc->Documents().front()->HitSelect(renderer, x, y, 5);
    }
    long selected()
    {
        long n = 0;
        com::getProperty(d, ICadDoc60::SelectedEntities, n);
        return n;
    }
};

TEST_F(DocumentViews, PickSelectsWhatIsDrawnThere)
{
    EXPECT_FALSE(pick(150, 40)); // nothing there
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(pick(50, 0)); // the bottom side of the rectangle
    EXPECT_EQ(selected(), 1);
    // The circle of the block HOLE, placed by the rotated insert at (50, 25).
    EXPECT_TRUE(pick(52, 25));
    EXPECT_EQ(selected(), 2);
    com::invoke(d, ICadDoc60::SelectReset);
    EXPECT_EQ(selected(), 0);
}

// A reset sets the state of only the entities that changed since the last
// one; picks and grips change states outside the selection, and every reset
// still leaves each entity (of the drawing and of its blocks) a bare candidate.
TEST_F(DocumentViews, EveryResetLeavesEachEntityACandidate)
{
    CCadDocument& document = *doc->Documents().front();
    auto states = [&] {
        std::vector<std::uint32_t> out;
        CEntityAttributes* e = nullptr;
        CBlock* b = nullptr;
        while (document.Drawing()->NextEntity(e, b, true))
            out.push_back(e->State().Get());
        return out;
    };
    auto reset = [&] {
        com::invoke(d, ICadDoc60::SelectReset);
        const std::vector<std::uint32_t> s = states();
        return std::all_of(s.begin(), s.end(), [](std::uint32_t v) { return v == CSelectState::kCandidate; });
    };
    ASSERT_GE(states().size(), 5u);
    long ok = 0;
    EXPECT_TRUE(reset());
    EXPECT_EQ(selected(), 0);
    com::invoke(d, ICadDoc60::Select, "Line", &ok);
    EXPECT_EQ(selected(), 7); // the rectangle's four, A1, A2 and the line of the block HOLE
    EXPECT_TRUE(pick(52, 25)); // the circle of the block HOLE
    EXPECT_EQ(selected(), 8);
    EXPECT_TRUE(reset());
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(pick(50, 0));
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(reset());
    EXPECT_TRUE(document.MarkGrips(nullptr, nullptr, 1));
    EXPECT_TRUE(reset()); // the grip bit goes as well
    com::invoke(d, ICadDoc60::Select, "Circle", &ok);
    com::invoke(d, ICadDoc60::Select, "Circle", &ok); // selected entities are no candidates any more
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(reset());
    EXPECT_EQ(selected(), 0);
}

// A walk over the selection yields what the walk over every entity yields
// of the selection, in its order and placements, and the once-walk of the
// information pane holds every entity once, for another drawing after a load:
// whether the selection lies at drawing level, in the inserts' block or in both.
TEST_F(DocumentViews, WalkOverTheSelectionIsTheWholeWalkFiltered)
{
    std::unique_ptr<CCadDocument> inserts = CCadDocument::Create(nullptr, kData + "/inserts.dxf");
    ASSERT_TRUE(inserts);
    using Visit = std::pair<const CEntityAttributes*, std::pair<double, double>>;
    auto walk = [&](bool selectedOnly) {
        std::vector<Visit> out;
        CWalkState state;
        for (bool more = inserts->StartIteration(state, selectedOnly); more;
             more = inserts->NextInIteration(state, selectedOnly))
            out.push_back(Visit{state.entity, {state.coordSystem.Origin().x, state.coordSystem.Origin().y}});
        return out;
    };
    // The block's circle in each of the 1 + 12 + 10 + 12 copies, the four inserts, both.
    const struct {
        const char* criterion;
        std::size_t visits;
    } cases[] = {{"Circle", 35}, {"Insert.*", 4}, {"Circle,Insert.*", 39}, {"Arc", 0},
                 // the inserts alone, some passed over
                 {"Layer.GRID", 1}, {"Layer.PLAIN, Layer.DOWN", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion);
        // A fresh load: no entity has its handle yet.
        ASSERT_TRUE(inserts->Load(nullptr, kData + "/inserts.dxf"));
        ASSERT_TRUE(inserts->Select(nullptr, 0, 0, nullptr));
        const std::string criterion = c.criterion;
        ASSERT_TRUE(inserts->Select(nullptr, 0, 0, &criterion));
        std::vector<Visit> filtered;
        for (const Visit& v : walk(false))
            if (v.first->State().IsSelected())
                filtered.push_back(v);
        EXPECT_EQ(filtered.size(), c.visits);
        EXPECT_EQ(walk(true), filtered);
        // The selected entities once each, before any other walk gave handles:
        // the once-walk filtered, and the handles rise along the whole once-walk.
        std::vector<std::pair<CEntityAttributes*, std::uint32_t>> selectedOnce, onceFiltered;
        inserts->ForEachSelectedOnce([&](CEntityAttributes* e) { selectedOnce.emplace_back(e, inserts->HandleOf(e)); });
        std::vector<std::uint32_t> handles;
        inserts->ForEachEntityOnce([&](CEntityAttributes* e) {
            handles.push_back(inserts->HandleOf(e));
            if (e->State().IsSelected())
                onceFiltered.emplace_back(e, handles.back());
        });
        EXPECT_EQ(selectedOnce, onceFiltered);
        EXPECT_TRUE(std::is_sorted(handles.begin(), handles.end()) &&
                    std::adjacent_find(handles.begin(), handles.end()) == handles.end());
    }
    // Two selections without a reset between: the second one's entity comes
    // first in the drawing.
    ASSERT_TRUE(inserts->Select(nullptr, 0, 0, nullptr));
    for (const std::string criterion : {"Layer.DOWN", "Layer.PLAIN"})
        ASSERT_TRUE(inserts->Select(nullptr, 0, 0, &criterion));
    std::vector<Visit> accumulated;
    for (const Visit& v : walk(false))
        if (v.first->State().IsSelected())
            accumulated.push_back(v);
    EXPECT_EQ(accumulated.size(), 2u);
    EXPECT_EQ(walk(true), accumulated);
    // Once each: four inserts and the block's circle and line.
    auto entitiesOnce = [&] {
        std::vector<CEntityAttributes*> out;
        inserts->ForEachEntityOnce([&](CEntityAttributes* e) { out.push_back(e); });
        return out;
    };
    // in the order the whole walk first meets them, the second time as the first.
    std::vector<CEntityAttributes*> firstMet;
    for (const Visit& v : walk(false))
        if (std::find(firstMet.begin(), firstMet.end(), v.first) == firstMet.end())
            firstMet.push_back(const_cast<CEntityAttributes*>(v.first));
    const std::vector<CEntityAttributes*> once = entitiesOnce();
    EXPECT_EQ(once.size(), 6u);
    EXPECT_EQ(once, firstMet);
    EXPECT_EQ(entitiesOnce(), firstMet);
    ASSERT_TRUE(inserts->Load(nullptr, kData + "/part.dxf"));
    std::set<CEntityAttributes*> all;
    CEntityAttributes* e = nullptr;
    CBlock* b = nullptr;
    while (inserts->Drawing()->NextEntity(e, b, true))
        all.insert(e);
    const std::vector<CEntityAttributes*> reloaded = entitiesOnce();
    EXPECT_EQ(std::set<CEntityAttributes*>(reloaded.begin(), reloaded.end()), all);
}

TEST_F(DocumentViews, PlacementMovesWhatIsPicked)
{
    com::Variant place(std::vector<double>{0, 1000, 0, 0});
    com::invoke(d, ICadDoc60::Align, -1L, short(1), &place);
    renderer.Fit();
    EXPECT_FALSE(pick(50, 0));
    EXPECT_TRUE(pick(50, 1000));
}

TEST_F(DocumentViews, DrawsTheDrawingIntoTheView)
{
    ui::Bitmap bitmap(400, 200, false, 0);
    ui::DeviceContext dc(&bitmap);
    const ui::Rect all{0, 0, 400, 200};
    ASSERT_EQ(renderer.Draw(&dc, all, all), CCadRenderer::kPainted);
    ui::Point at = renderer.WorldToDevice(CPoint3D{50, 50, 0}); // the top side of the rectangle
    EXPECT_NE(bitmap.pixel(at.x, at.y), renderer.Background());
    ui::Point empty = renderer.WorldToDevice(CPoint3D{150, 40, 0});
    EXPECT_EQ(bitmap.pixel(empty.x, empty.y), renderer.Background());
}

// Matches by extended data of the post-processor's applications carry the mark
// bit 128; the selection itself is the selector's.
TEST_F(DocumentViews, PostProcessorDataMarksTheEntity)
{
    long h = 1, ok = 0;
    com::invoke(d, ICadDoc60::DocumentLoad, &h, kData + "/marked.dxf"); // replaces part.dxf
    com::invoke(d, ICadDoc60::DocumentClose, 2L);
    com::invoke(d, ICadDoc60::SelectReset);
    com::invoke(d, ICadDoc60::Select, "EED1070.DORVAN_POST=5", &ok);
    com::invoke(d, ICadDoc60::Select, "EED1070.OTHER=5", &ok);
    EXPECT_EQ(selected(), 2);
    auto states = [&] {
        std::vector<std::uint32_t> out;
        for (CListNode* n = doc->Documents().front()->Drawing()->getHead(); n; n = n->getNext())
            out.push_back(static_cast<CEntityAttributes*>(n)->State().Get());
        return out;
    };
    EXPECT_EQ(states(), (std::vector<std::uint32_t>{2 | 128, 2}));
    // The reset takes the mark as well.
    com::invoke(d, ICadDoc60::SelectReset);
    EXPECT_EQ(states(), (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(selected(), 0);
}

// Several hundred curves loaded by the document (curve_batch.dxf, written by
// tests/data/make_curve_batch.py): the load samples only the curves of the
// blocks its inserts place, whose messages reach the log between the load's
// first and last line; a selection of every curve samples the others, whose
// messages follow. Together they come in the order that each view sampling
// itself while it is read gives them. Every ellipse reports the precision
// below the smallest one, between the splines off the plane.
TEST_F(DocumentViews, CurvesLogTheirMessagesInReadOrderWhenSampled)
{
    const std::string path = kData + "/curve_batch.dxf";
    struct Precisions {
        ~Precisions() { CSamplingPrecision::Reset(); }
    } precisions;
    moduleSettings().ellipsePrecision = 0.0;
    RecordingLog inLine;
    CViewDrawing reference;
    reference.SetLog(&inLine);
    CDxfReader reader;
    reader.SetPath(path.c_str());
    ASSERT_EQ(reader.Read(reference), CDxfReader::kOk);
    std::vector<std::string> expected;
    for (const RecordingLog::Entry& e : inLine.entries) {
        ASSERT_TRUE(e.id == kMsgCurveNotPlanar || e.id == kMsgPrecisionTooSmall) << e.id;
        expected.push_back("[" + e.argument + "] "
                           + (e.id == kMsgCurveNotPlanar ? "Kurve liegt nicht komplett in der XY-Ebene"
                                                         : "Abtastgenauigkeit zu klein, 0.0001 wird verwendet"));
    }
    ASSERT_GT(expected.size(), 180u);

    com::ComPtr<msglog::CMsgLog> log = msglog::CMsgLog::create();
    com::ComPtr<msglog::testing::RecordingList> list = msglog::testing::RecordingList::create();
    log->AttachList(list->identity());
    com::invoke(d, ICadDoc60::SetLedra60, static_cast<com::IDispatch*>(log.get()));
    long h = 0;
    com::invoke(d, ICadDoc60::DocumentLoad, &h, path);
    EXPECT_NE(h, 0);
    const std::size_t atLoad = list->messages.size();
    ASSERT_GE(atLoad, 2u);
    EXPECT_EQ(list->messages.front().text, "Lade Datei: " + path + " ...");
    // Most curves lie outside blocks and wait.
    EXPECT_LT(atLoad - 2, expected.size() / 2);
    long ok = 0;
    com::invoke(d, ICadDoc60::Select, "Spline,Ellipse", &ok);
    ASSERT_EQ(list->messages.size(), expected.size() + 2);
    std::vector<std::string> got;
    for (std::size_t i = 1; i < list->messages.size(); ++i) {
        if (i == atLoad - 1)
            continue; // the load's last line
        EXPECT_EQ(list->messages[i].level, 2);
        got.push_back(list->messages[i].text);
    }
    EXPECT_EQ(got, expected);
    // Asked for again, no curve is sampled again.
    com::invoke(d, ICadDoc60::Select, "Spline,Ellipse", &ok);
    EXPECT_EQ(list->messages.size(), expected.size() + 2);
    com::invoke(d, ICadDoc60::SetLedra60, static_cast<com::IDispatch*>(nullptr));
}

// The drawing's box of a run (walk_boxes.dxf, written with its extents by
// tests/data/make_walk_boxes.py): every entity of a walk over the whole
// drawing, blocks entered through turned, scaled and mirrored inserts, noted
// where the walk stands, gives to the bit the box that joining the value
// 10012 of each one by one gives; that box is the one ezdxf gives. The notes
// are forgotten once the box is taken.
TEST_F(DocumentViews, NotedBoxesJoinAsTheBoxesOfTheWalkOneByOne)
{
    long h = 0;
    com::invoke(d, ICadDoc60::DocumentLoad, &h, kData + "/walk_boxes.dxf");
    ASSERT_NE(h, 0);
    long ok = 0;
    com::invoke(d, ICadDoc60::Select, "Layer.*", &ok);
    ASSERT_EQ(ok, 1);
    CBoundingBox oneByOne;
    std::size_t walked = 0;
    long more = 0;
    for (com::getProperty(d, ICadDoc60::SelectedFirst, more); more; com::getProperty(d, ICadDoc60::SelectedNext, more)) {
        com::Variant value;
        long delivered = 0;
        com::getProperty(d, ICadDoc60::SelectedValue, delivered, &value, short(10012));
        ASSERT_TRUE(delivered && value.doubles() && value.doubles()->size() == 6);
        CBoundingBox one;
        one.SetValues(value.doubles()->data());
        oneByOne.ExtendByBox(one);
        com::invoke(d, ICadDoc60::NoteSelectedBox);
        ++walked;
    }
    // More than the drawing's own 1353 entities: the inserts' block is entered.
    EXPECT_GT(walked, 1353u);

    com::Variant noted;
    long delivered = 0;
    com::getProperty(d, ICadDoc60::NotedBox, delivered, &noted);
    ASSERT_EQ(delivered, 1);
    ASSERT_TRUE(noted.doubles() && noted.doubles()->size() == 6);
    double expected[6];
    oneByOne.GetValues(expected);
    EXPECT_EQ(std::memcmp(expected, noted.doubles()->data(), sizeof expected), 0)
        << noted.doubles()->at(0) << " " << noted.doubles()->at(1) << " " << noted.doubles()->at(3) << " "
        << noted.doubles()->at(4);
    std::ifstream extents(kData + "/walk_boxes.txt");
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(extents >> x0 >> y0 >> x1 >> y1);
    EXPECT_NEAR(noted.doubles()->at(0), x0, 1e-3);
    EXPECT_NEAR(noted.doubles()->at(1), y0, 1e-3);
    EXPECT_NEAR(noted.doubles()->at(3), x1, 1e-3);
    EXPECT_NEAR(noted.doubles()->at(4), y1, 1e-3);

    com::getProperty(d, ICadDoc60::NotedBox, delivered, &noted);
    EXPECT_EQ(delivered, 0);
}

// Notes of a drawing that was loaded again since are never taken: their
// entities are gone (reading them would read freed memory). The box taken
// then gives nothing, and the walk of the drawing loaded after it gives its
// own box alone.
TEST_F(DocumentViews, NotedBoxesOfADrawingLoadedAgainAreNeverTaken)
{
    // Notes every entity of the walk over all layers; the box of them one by one.
    auto noteWalk = [&](std::size_t most) {
        long ok = 0;
        com::invoke(d, ICadDoc60::Select, "Layer.*", &ok);
        CBoundingBox oneByOne;
        long more = 0;
        std::size_t walked = 0;
        for (com::getProperty(d, ICadDoc60::SelectedFirst, more); more && walked < most;
             com::getProperty(d, ICadDoc60::SelectedNext, more), ++walked) {
            com::Variant value;
            long delivered = 0;
            com::getProperty(d, ICadDoc60::SelectedValue, delivered, &value, short(10012));
            CBoundingBox one;
            if (delivered && one.SetValues(value.doubles()))
                oneByOne.ExtendByBox(one);
            com::invoke(d, ICadDoc60::NoteSelectedBox);
        }
        EXPECT_GT(walked, 0u);
        return oneByOne;
    };
    long h = 0;
    com::invoke(d, ICadDoc60::DocumentLoad, &h, kData + "/walk_boxes.dxf");
    ASSERT_NE(h, 0);
    noteWalk(1500);
    com::invoke(d, ICadDoc60::DocumentLoad, &h, kData + "/part.dxf");
    ASSERT_NE(h, 0);
    com::Variant noted;
    long delivered = 1;
    com::getProperty(d, ICadDoc60::NotedBox, delivered, &noted);
    EXPECT_EQ(delivered, 0);

    const CBoundingBox part = noteWalk(SIZE_MAX);
    com::getProperty(d, ICadDoc60::NotedBox, delivered, &noted);
    ASSERT_EQ(delivered, 1);
    double expected[6];
    part.GetValues(expected);
    ASSERT_TRUE(noted.doubles() && noted.doubles()->size() == 6);
    EXPECT_EQ(std::memcmp(expected, noted.doubles()->data(), sizeof expected), 0);
}

} // namespace
