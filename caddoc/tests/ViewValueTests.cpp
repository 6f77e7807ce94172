// Value requests of the entity views, type by type, against a drawing
// written by an independent DXF writer (tests/data/make_views.py).
#include "TestSupport.h"

#include "cad/Angle.h"
#include "cad/Block.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/DxfReader.h"
#include "cad/Layer.h"
#include "caddoc/core/ArcView.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/SplineView.h"
#include "caddoc/core/ViewDrawing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

// The value protocol delivers a flag as VT_BOOL with true as 1.
static Variant Flag(bool value) { return Variant::boolValue(value ? 1 : 0); }

namespace {

using mox::com::VT_BOOL;
using mox::com::VT_EMPTY;

// Reads a test file into a new drawing that the caller owns. A failed read is recorded with
// EXPECT, because ASSERT cannot be used in a function that returns a value, so the drawing comes
// back even then.
std::unique_ptr<CViewDrawing> Load(const std::string& file, RecordingLog* log = nullptr)
{
    auto drawing = std::make_unique<CViewDrawing>();
    // The log is attached before the read, so messages raised while the file is loading reach it
    // as well; with the default null the caller records none.
    drawing->SetLog(log);
    CDxfReader reader;
    reader.SetPath((std::string(MOX_TEST_DATA_DIR) + "/" + file).c_str());
    EXPECT_EQ(reader.Read(*drawing), CDxfReader::kOk) << file;
    return drawing;
}

// The drawing-level entity on that layer.
CEntityView* OnLayer(CViewDrawing& d, const char* layer)
{
    // Walks the drawing's own list and takes the first entity whose layer name matches exactly,
    // including case. Entities without a layer or layer name are passed over, so the test data
    // needs one distinct layer for each entity that a test looks up.
    for (CListNode* n = d.getHead(); n; n = n->getNext()) {
        CEntityView* v = CEntityView::From(n);
        if (v->Layer() && v->Layer()->Name() && std::strcmp(v->Layer()->Name(), layer) == 0)
            return v;
    }
    // The failure is recorded here, but the test goes on with a null result; a caller that wants
    // to continue with other cases has to check for it, as the row loop does.
    ADD_FAILURE() << "no entity on layer " << layer;
    return nullptr;
}

// A placement that shifts and scales without turning, so expected values can be worked out by
// hand: the circle centre (10, 20) becomes (100 + 2*10, 2*20) = (120, 40) and its radius 5 becomes
// 10.
CCoordSystem Placement()
{
    CCoordSystem s; // world = (100 + 2x, 2y, 2z)
    s.SetOrigin(CPoint3D(100, 0, 0));
    s.SetScale(CPoint3D(2, 2, 2));
    return s;
}

// kOcsPlacement: the placement carrying an object coordinate system of its
// own, which an entity's own (or its having none) replaces.
enum Sys { kNone, kIdentity, kPlacement, kOcsPlacement };

// One request and its answer. The selector is what the caller puts into the variant before the
// call, such as a vertex index, a tag or an application name; it stays empty for requests that
// need none.
struct Row {
    const char* layer;
    short id;
    Sys sys;
    Variant selector;
    Variant expected; // VT_EMPTY: nothing delivered
};

// The bulge of a quarter arc: a bulge is the tangent of a quarter of the sweep, so 90 degrees give
// tan(22.5 degrees), about 0.4142. It is negative when the arc is run clockwise.
const double q = std::tan(Pi() / 8);
Variant V(std::vector<double> v) { return Variant(std::move(v)); }
const Variant kNothing;

// The type of the expected value picks the comparison: arrays need the same length and agree
// element by element within 1e-9, a double must arrive as VT_R8 and not as an integer, and other
// types must be equal. An ASSERT in here leaves this helper but not the test that called it.
void Expect(const Variant& got, const Variant& expected, const std::string& what)
{
    if (const std::vector<double>* e = expected.doubles()) {
        const std::vector<double>* g = got.doubles();
        ASSERT_NE(g, nullptr) << what << " got " << got;
        ASSERT_EQ(g->size(), e->size()) << what;
        for (size_t i = 0; i < e->size(); ++i)
            EXPECT_NEAR((*g)[i], (*e)[i], 1e-9) << what << " [" << i << "]";
    } else if (expected.vt() == mox::com::VT_R8) {
        double g = 0, e = 0;
        expected.toDouble(e);
        ASSERT_EQ(got.vt(), mox::com::VT_R8) << what << " got " << got;
        got.toDouble(g);
        EXPECT_NEAR(g, e, 1e-9) << what;
    } else {
        EXPECT_EQ(got, expected) << what;
    }
}

// The tests of this fixture share one drawing, loaded once. What a test changes in it, such as arc
// angles, layer flags or the quarter count of a circle, is still there for the tests that run
// later, so a value they rely on must be put back.
class ViewValues : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Precisions set by an earlier test would otherwise carry over into this drawing; the rows
        // that ask for 20000 expect the default 0.01.
        CSamplingPrecision::Reset();
        drawing_ = Load("views.dxf").release();
    }
    static void TearDownTestSuite() { delete drawing_; }
    static CViewDrawing* drawing_;
};
CViewDrawing* ViewValues::drawing_ = nullptr;

// Sends each row through GetValue and checks both the returned flag and the value. A positive
// group code answers the stored value even under a placement, while its negative answers the
// placed one: for the circle under kPlacement, 40 gives 5 and -40 gives 10.
TEST_F(ViewValues, TypeByIdWithAndWithoutSystem)
{
    // The clockwise ellipse is stored with the parameters 0.5 and 2.0. Its half axes are 3 and
    // 1.5, and because it runs clockwise the sine part is subtracted from the centre's y = 2
    // instead of added.
    const double c5 = std::cos(0.5), s5 = std::sin(0.5), c2 = std::cos(2.0), s2 = std::sin(2.0);
    // The ten numbers of 10015 and 10018 are the normal, the start point, the bulge and the end
    // point. 10018 runs the other way, so the points swap and the bulge changes sign. For the
    // placed arc of radius 10, 10015 goes from (120, 0) to (100, 20) with q, and 10018 goes back
    // with -q.
    const Row rows[] = {
        // CIRCLE (10, 20) radius 5
        {"CIRCLE", 10, kNone, {}, Variant(10.0)},
        {"CIRCLE", -10, kNone, {}, Variant(10.0)},
        {"CIRCLE", -10, kPlacement, {}, Variant(120.0)},
        {"CIRCLE", 40, kPlacement, {}, Variant(5.0)},
        {"CIRCLE", -40, kPlacement, {}, Variant(10.0)},
        {"CIRCLE", 10002, kPlacement, {}, V({120, 40, 0})},
        {"CIRCLE", 10001, kPlacement, {}, V({130, 40, 0})},
        {"CIRCLE", 10002, kNone, {}, kNothing},
        {"CIRCLE", 10008, kNone, {}, Flag(true)},
        {"CIRCLE", 10014, kPlacement, {}, Variant(4)},
        {"CIRCLE", 10012, kPlacement, {}, V({110, 30, 0, 130, 50, 0})},
        {"CIRCLE", 10012, kNone, {}, kNothing},
        {"CIRCLE", 10030, kPlacement, {}, V({100, 0, 0, 0, 0, 1, 0, 0, 1, 2, 2, 2, 0, 0, 0})},
        {"CIRCLE", 8, kNone, {}, Variant("CIRCLE")},
        {"CIRCLE", 0, kPlacement, {}, Variant(0)},
        {"CIRCLE", 20001, kPlacement, {}, Flag(false)},
        {"CIRCLE", 20000, kPlacement, {}, kNothing},
        {"CIRCLE", 10000, kPlacement, {}, V({0, 0, 1})},
        // ARC (0, 0) radius 10 from 0 to 90 degrees
        {"ARC", 50, kNone, {}, Variant(0.0)},
        {"ARC", 51, kNone, {}, Variant(HalfPi())},
        {"ARC", 10008, kNone, {}, Flag(false)},
        {"ARC", 10009, kNone, {}, Flag(false)},
        {"ARC", 10001, kPlacement, {}, V({120, 0, 0})},
        {"ARC", 10003, kPlacement, {}, V({100, 20, 0})},
        {"ARC", 10011, kPlacement, {}, V({120, 0, 0, 100, 20, 0})},
        {"ARC", 10015, kPlacement, {}, V({0, 0, 1, 120, 0, 0, q, 100, 20, 0})},
        {"ARC", 10018, kPlacement, {}, V({0, 0, 1, 100, 20, 0, -q, 120, 0, 0})},
        {"ARC", -51, kPlacement, {}, Variant(HalfPi())},
        {"ARC", -40, kIdentity, {}, Variant(10.0)},
        // ARC in the object coordinate system of (0, 0, -1): x and z turn
        {"ARCDOWN", 10, kNone, {}, Variant(10.0)},
        {"ARCDOWN", -10, kIdentity, {}, Variant(-10.0)},
        {"ARCDOWN", 10002, kIdentity, {}, V({-10, 5, 0})},
        {"ARCDOWN", 10001, kIdentity, {}, V({-12, 5, 0})},
        {"ARCDOWN", 10015, kIdentity, {}, V({0, 0, -1, -12, 5, 0, q, -10, 7, 0})},
        {"ARCDOWN", 10030, kIdentity, {}, V({0, 0, 0, 0, 0, 1, 0, 0, -1, 1, 1, 1, 0, 0, 0})},
        {"ARCDOWN", 10000, kIdentity, {}, V({0, 0, -1})},
        // ELLIPSE, full, centre (1, 2), major axis 3, ratio 0.5
        {"ELLIPSE", 10, kNone, {}, Variant(1.0)},
        {"ELLIPSE", -10, kNone, {}, kNothing},
        {"ELLIPSE", -10, kPlacement, {}, Variant(102.0)},
        {"ELLIPSE", 10002, kPlacement, {}, V({102, 4, 0})},
        {"ELLIPSE", 10001, kIdentity, {}, V({4, 2, 0})},
        {"ELLIPSE", 10008, kIdentity, {}, Flag(false)},
        {"ELLIPSE", 20000, kIdentity, {}, Variant(0.01)},
        {"ELLIPSE", 20001, kNone, {}, Flag(true)},
        {"ELLIPSE", 41, kNone, {}, Variant(0.0)},
        // ELLIPSE with (0, 0, -1), written in world coordinates: it runs clockwise
        {"ELLDOWN", 10, kNone, {}, Variant(1.0)},
        {"ELLDOWN", 10002, kIdentity, {}, V({1, 2, 0})},
        {"ELLDOWN", 10001, kIdentity, {}, V({1 + 3 * c5, 2 - 1.5 * s5, 0})},
        {"ELLDOWN", 10003, kIdentity, {}, V({1 + 3 * c2, 2 - 1.5 * s2, 0})},
        // LINE (1, 2) to (4, 6)
        {"LINE", 10, kNone, {}, Variant(1.0)},
        {"LINE", -21, kNone, {}, Variant(6.0)},
        {"LINE", -11, kPlacement, {}, Variant(108.0)},
        {"LINE", 10013, kPlacement, {}, Variant(10.0)},
        {"LINE", 10002, kPlacement, {}, V({105, 8, 0})},
        {"LINE", 10015, kPlacement, {}, V({0, 0, 1, 102, 4, 0, 0, 108, 12, 0})},
        {"LINE", 10015, kOcsPlacement, {}, V({0, 0, 1, 102, 4, 0, 0, 108, 12, 0})},
        {"LINE", 10018, kPlacement, {}, V({0, 0, 1, 108, 12, 0, 0, 102, 4, 0})},
        {"LINE", 10014, kPlacement, {}, kNothing},
        // LWPOLYLINE, closed, bulge 0.5 on its second vertex
        // closed with its last vertex away from the first: the first point is appended
        {"LWPOLY", 10014, kIdentity, {}, Variant(5)},
        {"LWPOLY", 10008, kNone, {}, Flag(true)},
        {"LWPOLY", 20001, kNone, {}, Flag(true)},
        {"LWPOLY", 10011, kIdentity, {}, V({0, 0, 0, 0, 0, 0})},
        {"LWPOLY", 10002, kPlacement, {}, V({108, 8, 0})},
        {"LWPOLY", 10005, kPlacement, Variant(1), V({0, 0, 1, 120, 0, 0, 0.5})},
        {"LWPOLY", 10015, kIdentity, {}, V({0, 0, 1, 0, 0, 0, 0, 10, 0, 0})},
        {"LWPOLY", 10014, kNone, {}, kNothing},
        // LWPOLYLINE with (0, 0, -1) and elevation 2.5
        {"LWDOWN", 10001, kIdentity, {}, V({0, 0, -2.5})},
        {"LWDOWN", 10003, kIdentity, {}, V({-5, 5, -2.5})},
        {"LWDOWN", 10015, kIdentity, {}, V({0, 0, -1, 0, 0, -2.5, 0, -5, 0, -2.5})},
        {"LWDOWN", 10015, kOcsPlacement, {}, V({0, 0, -1, 100, 0, -5, 0, 90, 0, -5})},
        // SPLINE
        {"SPLINE", 10001, kIdentity, {}, V({0, 0, 0})},
        {"SPLINE", 10003, kPlacement, {}, V({120, 0, 0})},
        {"SPLINE", 10003, kOcsPlacement, {}, V({120, 0, 0})},
        {"SPLINE", 10008, kNone, {}, Flag(false)},
        {"SPLINE", 20000, kNone, {}, Variant(0.01)},
        {"SPLINE", 20001, kIdentity, {}, Flag(true)},
        {"SPLINE", 10, kNone, {}, kNothing},
        // INSERT of BLK (base (1, 1), a line (1, 1)-(2, 1)) at (50, 50), turned 90 degrees, scale 2
        {"INSERT", 2, kNone, {}, Variant("BLK")},
        {"INSERT", -41, kNone, {}, Variant(2.0)},
        {"INSERT", -41, kPlacement, {}, Variant(4.0)},
        {"INSERT", 50, kNone, {}, Variant(90.0)},
        {"INSERT", -50, kIdentity, {}, Variant(90.0)},
        {"INSERT", 10001, kPlacement, {}, V({200, 100, 0})},
        {"INSERT", 10026, kNone, {}, V({2, 2, 0, 4, 2, 0})},
        {"INSERT", 10012, kIdentity, {}, V({50, 50, 0, 50, 52, 0})},
        // mirrored by a negative X scale, and by the extrusion (0, 0, -1)
        {"MIRROR", 10012, kIdentity, {}, V({59, 60, 0, 60, 60, 0})},
        {"DOWNINS", 10001, kIdentity, {}, V({-70, 70, 0})},
        {"DOWNINS", 10012, kIdentity, {}, V({-71, 70, 0, -70, 70, 0})},
        // SOLID: only the centroid is transformed; no extents, no coordinate record
        {"SOLID", 10002, kPlacement, {}, V({104, 4, 0})},
        {"SOLID", 13, kPlacement, {}, Variant(4.0)},
        {"SOLID", 32, kNone, {}, Variant(0.0)},
        {"SOLID", 10012, kPlacement, {}, kNothing},
        {"SOLID", 10030, kPlacement, {}, kNothing},
        {"SOLID", 8, kPlacement, {}, Variant("SOLID")},
        // DIMENSION: no extents (the empty box), points without object coordinates
        {"DIM", 10012, kPlacement, {}, V({1e31, 1e31, 1e31, -1e31, -1e31, -1e31})},
        {"DIM", 20, kNone, {}, Variant(5.0)},
        {"DIM", 11, kNone, {}, Variant(5.0)},
        {"DIM", 10001, kPlacement, {}, V({100, 10, 0})},
        {"DIM", 1, kNone, {}, Variant(0.0)},
        {"DIM", 42, kNone, {}, Variant(0.0)},
        // numbers from names: layer D8_25, no selection filter ("*")
        {"D8_25", 10020, kNone, Variant(1), Variant(8.25)},
        {"D8_25", 10020, kNone, Variant(0), Variant(8.25)},
        {"D8_25", 10020, kNone, Variant(2), kNothing},
        {"D8_25", 10021, kNone, Variant("d"), Variant(8.25)},
        {"D8_25", 10020, kNone, Variant(1.0), kNothing},
        {"D8_25", 10022, kNone, Variant(1), kNothing},
        // block attributes by tag (case-sensitive) and by index
        {"TAGGED", 10028, kNone, Variant("NAME"), Variant("Platte")},
        {"TAGGED", 10028, kNone, Variant("name"), kNothing},
        {"TAGGED", 10028, kPlacement, Variant(1), Variant("19")},
        {"TAGGED", 10029, kNone, Variant(0), Variant("NAME")},
        // extended data by application name
        {"EED", 1000, kNone, Variant("MOXA"), Variant("Bohrung")},
        {"EED", 1070, kPlacement, Variant("MOXA"), Variant(5)},
        {"EED", 10027, kNone, Variant("1040 MOXA"), Variant(2.25)},
        {"EED", 1000, kNone, Variant("NOPE"), kNothing},
    };
    const CCoordSystem identity, placement = Placement();
    CCoordSystem ocsPlacement = Placement();
    // An axis that would visibly change the result if it were used. LINE and SPLINE must answer as
    // under the plain placement, and LWDOWN must use its own (0, 0, -1): its second point (-5, 0,
    // -2.5) becomes (100 - 10, 0, -5) = (90, 0, -5).
    ocsPlacement.SetOcs(CPoint3D(0, 1, 0));
    for (const Row& row : rows) {
        CEntityView* v = OnLayer(*drawing_, row.layer);
        // OnLayer has already recorded the failure, so just this row is skipped and the others
        // still run.
        if (!v)
            continue;
        // The variant is both input and output: it carries the selector into the call and the
        // answer out of it. The copy keeps the row unchanged.
        Variant result = row.selector;
        // kNone becomes a null pointer, which is a different request from the identity system: the
        // circle delivers its centre point 10002 under a system but nothing without one.
        const CCoordSystem* system = row.sys == kNone        ? nullptr
                                     : row.sys == kIdentity  ? &identity
                                     : row.sys == kPlacement ? &placement
                                                             : &ocsPlacement;
        const bool delivered = v->GetValue(&result, row.id, system);
        const std::string what =
            std::string(row.layer) + " " + std::to_string(row.id) + " sys " + std::to_string(row.sys);
        // An empty expectation means that GetValue must return false. The value is compared only
        // if one was both expected and delivered, since otherwise the variant may still hold the
        // selector.
        EXPECT_EQ(delivered, !row.expected.isEmpty()) << what;
        if (delivered && !row.expected.isEmpty())
            Expect(result, row.expected, what);
    }
}

// 10008 is true for equal angles and 10009 for a sweep of more than half a turn. The sweep runs
// counterclockwise across angle 0: from 5.0 to 1.0 it is 1 - 5 + 2 pi, about 2.28, and so minor,
// while from 1.0 to 5.0 it is 4 and so major.
TEST_F(ViewValues, ArcFlagsFollowTheSweep)
{
    CArcView* arc = static_cast<CArcView*>(OnLayer(*drawing_, "ARC"));
    // The angles are changed directly in the shared drawing, and other tests expect this arc to
    // run from 0 to 90 degrees, so they are kept here and written back at the end.
    const double saved[2] = {arc->arc.start, arc->arc.end};
    struct Case {
        double start, end;
        bool equal, major;
    } cases[] = {
        {1.0, 1.0, true, false}, {0.0, Pi() + 0.1, false, true}, {5.0, 1.0, false, false}, {1.0, 5.0, false, true}};
    for (const Case& k : cases) {
        arc->arc.start = k.start;
        arc->arc.end = k.end;
        Variant r;
        ASSERT_TRUE(arc->GetValue(&r, 10008, nullptr));
        EXPECT_EQ(r, Flag(k.equal));
        ASSERT_TRUE(arc->GetValue(&r, 10009, nullptr));
        EXPECT_EQ(r, Flag(k.major)) << k.start << " " << k.end;
    }
    arc->arc.start = saved[0];
    arc->arc.end = saved[1];
}

// Each circle counts its own quarters: interleaved walks over two circles
// still give four quarters each.
TEST_F(ViewValues, CircleQuarterWalksAreIndependent)
{
    CEntityView* a = OnLayer(*drawing_, "CIRCLE");
    CEntityView* b = OnLayer(*drawing_, "D8_25");
    const CCoordSystem identity;
    Variant r;
    ASSERT_TRUE(a->GetValue(&r, 10015, &identity));
    // This comparison has no tolerance. The first quarter runs from (10 + 5, 20) to (10, 20 + 5).
    EXPECT_EQ(Doubles(r), (std::vector<double>{0, 0, 1, 15, 20, 0, std::sqrt(2.0) - 1, 10, 25, 0}));
    ASSERT_TRUE(b->GetValue(&r, 10015, &identity));
    // Both counts start at 1 because 10015 has already delivered the first quarter. A successful
    // call adds 1, so of the six further calls three succeed and three return false, giving 4.
    int quartersA = 1, quartersB = 1;
    for (int i = 0; i < 6; ++i) {
        quartersA += a->GetValue(&r, 10016, &identity);
        quartersB += b->GetValue(&r, 10019, &identity);
    }
    EXPECT_EQ(quartersA, 4);
    EXPECT_EQ(quartersB, 4);
    // The last quarter ends at angle 0 again.
    ASSERT_TRUE(a->GetValue(&r, 10018, &identity));
    // After 10018 has restarted the walk clockwise, three more calls bring the fourth quarter,
    // which stays in r. Elements 7 and 8 are the x and y of its end point.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a->GetValue(&r, 10019, &identity));
    EXPECT_NEAR(Doubles(r)[7], 15, 1e-12);
    EXPECT_NEAR(Doubles(r)[8], 20, 1e-12);
    // The used-up walk also ends the forward request: 10016 does not start over after the quarters
    // were taken with 10018 and 10019.
    EXPECT_FALSE(a->GetValue(&r, 10016, &identity));
}

// Walking into inserts: the block's line is answered in the insert's placement.
TEST_F(ViewValues, WalkDescendsIntoInserts)
{
    // Despite its name, start holds both end points of the placed line. For INSERT the block's
    // base (1, 1) lands on (50, 50), and the line's length of 1 along x is doubled and turned by
    // 90 degrees, which gives (50, 52).
    struct Case {
        const char* layer;
        std::vector<double> start;
    } cases[] = {
        {"INSERT", {50, 50, 0, 50, 52, 0}}, {"MIRROR", {60, 60, 0, 59, 60, 0}}, {"DOWNINS", {-70, 70, 0, -71, 70, 0}}};
    for (const Case& k : cases) {
        CEntityView* insert = OnLayer(*drawing_, k.layer);
        CEntityView::CWalkState state;
        state.entity = insert;
        // Next on an insert steps into its block: it returns the block's first entity and fills
        // the state with the insert as parent and the placement, which has to be passed on to
        // requests for entities inside.
        CEntityView* first = insert->Next(state);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(state.parent, insert);
        Variant r;
        ASSERT_TRUE(first->GetValue(&r, 10011, &state.coordSystem));
        Expect(r, V(k.start), k.layer);
        EXPECT_EQ(first->PathStatus(state, 15), 0u);
        // The line in the block must report the state of the insert's layer too, so a block's
        // entity counts as off when the insert that shows it is off.
        insert->Layer()->SetFlags(CLayer::kOff);
        EXPECT_EQ(first->PathStatus(state, 15), CLayer::kOff);
        EXPECT_EQ(first->Next(state), nullptr); // the block's end
        // Reaching the end of the block does not by itself leave it. LeaveBlock clears the parent
        // and sets the coordinate system back to a default one, so that entities after the insert
        // are not placed by it.
        static_cast<CInsertView*>(insert)->LeaveBlock(state);
        EXPECT_EQ(state.parent, nullptr);
        EXPECT_TRUE(state.coordSystem.IsEqual(CCoordSystem(), 0));
    }
}

// The answer is the id of the request that would deliver the point, or 0 if there is no match.
// Points are given in placed coordinates: the middle of the line under the placement is (105, 8).
// The first point of the closed polyline is also its last and answers 10003, and a circle answers
// for its centre but not for its point at angle 0.
TEST_F(ViewValues, CharacteristicPoints)
{
    const CCoordSystem identity, placement = Placement();
    struct Case {
        const char* layer;
        CPoint3D point;
        const CCoordSystem* system;
        int expected;
    } cases[] = {
        {"LINE", {1, 2, 0}, &identity, 10001},     {"LINE", {4, 6, 0}, &identity, 10003},
        {"LINE", {105, 8, 0}, &placement, 10002},  {"LINE", {5, 5, 0}, &identity, 0},
        {"ARC", {0, 0, 0}, &identity, 10002},      {"ARC", {0, 10, 0}, &identity, 10003},
        {"CIRCLE", {10, 20, 0}, &identity, 10002}, {"CIRCLE", {15, 20, 0}, &identity, 0},
        {"LWPOLY", {0, 0, 0}, &identity, 10003},   {"LWPOLY", {10, 10, 0}, &identity, 10004},
        {"ELLIPSE", {1, 2, 0}, &identity, 10002},  {"INSERT", {50, 50, 0}, &identity, 10001},
        {"SOLID", {0, 0, 0}, &identity, 0},        {"DIM", {0, 5, 0}, &identity, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(OnLayer(*drawing_, k.layer)->CharacteristicPoint(k.point, k.system, 1e-6), k.expected) << k.layer;
    }
}

TEST(ViewPrecisions, ReportedAsStoredAndUsedForSampling)
{
    CSamplingPrecision::Reset();
    // Both precisions are set before the drawing is loaded, so that reading and all later requests
    // work under them.
    ASSERT_TRUE(CSamplingPrecision::Set(CSamplingPrecision::kSpline, -0.01));
    ASSERT_TRUE(CSamplingPrecision::Set(CSamplingPrecision::kEllipse, -0.01));
    // The log is declared before the drawing, which keeps a pointer to it, and is therefore
    // destroyed after it.
    RecordingLog log;
    std::unique_ptr<CViewDrawing> d = Load("views.dxf", &log);
    Variant r;
    ASSERT_TRUE(OnLayer(*d, "SPLINE")->GetValue(&r, 20000, nullptr));
    // The spline reports its precision with the sign, which selects the polygon mode; the ellipse
    // given the same setting reports the plain size 0.01.
    EXPECT_EQ(r, Variant(-0.01));
    ASSERT_TRUE(OnLayer(*d, "ELLIPSE")->GetValue(&r, 20000, nullptr));
    EXPECT_EQ(r, Variant(0.01));
    EXPECT_TRUE(log.entries.empty());
    // The polygon mode of the spline: every vertex straight.
    const CVertexContour& c = static_cast<CSplineView*>(OnLayer(*d, "SPLINE"))->contour;
    // More than two vertices are required, so that the check for zero bulges runs over a sampled
    // curve and not over an empty contour or a single chord.
    ASSERT_GT(c.getCount(), 2u);
    for (CListNode* n = c.getHead(); n; n = n->getNext())
        EXPECT_EQ(CVertexContour::Node(n)->bulge, 0.0);
    // The settings belong to the whole process and not to the drawing, so they would reach the
    // tests that follow.
    CSamplingPrecision::Reset();
}

} // namespace

namespace {

// The flags choose which groups of lines appear, and a group without data adds none: TAGGED is
// asked for extended data as well but returns just its two attributes, and SOLID has no point
// lines.
TEST(ViewInfoLines, LinesOfTheInformationTree)
{
    CSamplingPrecision::Reset();
    std::unique_ptr<CViewDrawing> d = Load("views.dxf");
    struct Case {
        const char* layer;
        unsigned flags;
        std::vector<std::string> lines;
    } cases[] = {
        {"EED", CEntityView::kInfoExtendedData, {"1000 Bohrung [MOXA]", "1040 2.250000 [MOXA]", "1070 5 [MOXA]"}},
        {"TAGGED", CEntityView::kInfoAttributes | CEntityView::kInfoExtendedData, {"[NAME] [Platte]", "[DEPTH] [19]"}},
        {"ARCDOWN", CEntityView::kInfoOcs, {"OCS X 0.000  Y 0.000  Z -1.000"}},
        {"LINE",
         CEntityView::kInfoPoints,
         {"P0 :X 1.000000  Y 2.000000  Z 0.000000", "P1 :X 4.000000  Y 6.000000  Z 0.000000"}},
        {"DIM",
         CEntityView::kInfoPoints,
         {"P0 :X 0.000000  Y 5.000000  Z 0.000000", "P1 :X 0.000000  Y 0.000000  Z 0.000000"}},
        {"SOLID", CEntityView::kInfoPoints, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(OnLayer(*d, k.layer)->InfoLines(k.flags), k.lines) << k.layer;
    // First line, two attributes, the OCS line and two point lines, 12 pixels each.
    EXPECT_EQ(OnLayer(*d, "TAGGED")->MeasureInfoLines(10, 15), 12 * 6);
    // The first line is counted whatever the flags are: with the three extended data lines that
    // makes 4 lines of 12 pixels, or 48.
    EXPECT_EQ(OnLayer(*d, "EED")->MeasureInfoLines(10, 2), 12 * 4);
}

} // namespace

// The radius of a placed circle or arc follows the scales of the placed
// plane only, without their signs: a mirrored insert keeps the radius, one
// scaled (2, 2, 1) doubles it.
TEST_F(ViewValues, PlacedRadiusUsesThePlaneScales)
{
    // With unequal scales the radius follows the mean of their sizes in the plane: (1, 3, 1) gives
    // 5 * (1 + 3) / 2 = 10. The z scale has no part in it, so (2, 2, 1) also gives 10.
    struct Case {
        const char* layer;
        CPoint3D scale;
        double radius;
    } cases[] = {
        {"CIRCLE", {-1, 1, 1}, 5.0}, {"CIRCLE", {2, 2, 1}, 10.0}, {"CIRCLE", {1, -1, -1}, 5.0},
        {"CIRCLE", {1, 3, 1}, 10.0}, {"ARC", {-1, 1, 1}, 10.0},   {"ARC", {2, 2, 1}, 20.0},
    };
    for (const Case& c : cases) {
        CEntityView* v = OnLayer(*drawing_, c.layer);
        ASSERT_NE(v, nullptr) << c.layer;
        CCoordSystem system;
        system.SetScale(c.scale);
        Variant result;
        ASSERT_TRUE(v->GetValue(&result, -40, &system)) << c.layer;
        Expect(result, Variant(c.radius), std::string(c.layer) + " scale " + std::to_string(c.scale.x));
    }
}

// An ARC written a whole turn round (0 to 360, 10 to 370 degrees, as
// converters write a full circle) is the circle: its box is the circle's,
// its walk the four quarters from its start angle (reversed clockwise) and
// it is closed; one written with equal angles stays a point.
TEST(ViewArcs, AnArcOfAWholeTurnIsTheCircle)
{
    // The process id in the name keeps test processes that run at the same time from writing to
    // the same file.
    const std::string path = ::testing::TempDir() + "mox_whole_arc_" + std::to_string(getpid()) + ".dxf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it. All three arcs have centre (50, 20) and radius 10 and differ in
    // layer and angles, which DXF gives in degrees.
    std::ofstream(path, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n"
                                             "0\nARC\n8\nW\n10\n50\n20\n20\n40\n10\n50\n0\n51\n360\n"
                                             "0\nARC\n8\nT\n10\n50\n20\n20\n40\n10\n50\n10\n51\n370\n"
                                             "0\nARC\n8\nZ\n10\n50\n20\n20\n40\n10\n50\n30\n51\n30\n"
                                             "0\nENDSEC\n0\nEOF\n";
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath(path.c_str());
    ASSERT_EQ(reader.Read(drawing), CDxfReader::kOk);
    std::remove(path.c_str());
    const CCoordSystem identity;
    for (const char* layer : {"W", "T"}) {
        SCOPED_TRACE(layer);
        CEntityView* arc = OnLayer(drawing, layer);
        // T starts at 10 degrees, so its quarters meet at 10, 100, 190 and 280 degrees and not on
        // the axes; its box must still reach the full 50 +- 10 and 20 +- 10.
        const double start = layer[0] == 'W' ? 0.0 : 10.0 * Pi() / 180;
        CBoundingBox box;
        arc->ExtendBox(&box, &identity);
        EXPECT_NEAR(box.Min().x, 40, 1e-9);
        EXPECT_NEAR(box.Max().x, 60, 1e-9);
        EXPECT_NEAR(box.Min().y, 10, 1e-9);
        EXPECT_NEAR(box.Max().y, 30, 1e-9);
        Variant r;
        ASSERT_TRUE(arc->GetValue(&r, 10008, nullptr));
        // Closed although the written angles differ: a whole turn counts like equal angles here,
        // while the box and the walk still tell the two apart.
        EXPECT_EQ(r, Flag(true));
        for (bool reversed : {false, true}) {
            const double turn = reversed ? -HalfPi() : HalfPi();
            for (int k = 0; k < 4; ++k) {
                // The first request of a direction starts the walk anew, so the reversed pass can
                // follow the forward one on the same arc; the other three continue it.
                const short id = k == 0 ? (reversed ? 10018 : 10015) : (reversed ? 10019 : 10016);
                ASSERT_TRUE(arc->GetValue(&r, id, &identity)) << k;
                // Angles of the quarter's two ends. For T going forward, k = 0 runs from 10 to 100
                // degrees; reversed, it runs from 10 to -80 degrees, and tan(turn / 4) turns
                // negative with it.
                const double a = start + k * turn, b = start + (k + 1) * turn;
                Expect(r,
                       V({0, 0, 1, 50 + 10 * std::cos(a), 20 + 10 * std::sin(a), 0, std::tan(turn / 4),
                          50 + 10 * std::cos(b), 20 + 10 * std::sin(b), 0}),
                       std::to_string(k));
            }
            EXPECT_FALSE(arc->GetValue(&r, reversed ? 10019 : 10016, &identity));
        }
    }
    // Equal angles of 30 degrees must not be taken for a whole turn: the box has no width, where
    // the full circle's would be 20 wide, and the single segment has bulge 0.
    CBoundingBox point;
    OnLayer(drawing, "Z")->ExtendBox(&point, &identity);
    EXPECT_NEAR(point.Max().x - point.Min().x, 0, 1e-9);
    Variant r;
    ASSERT_TRUE(OnLayer(drawing, "Z")->GetValue(&r, 10015, &identity));
    EXPECT_EQ(Doubles(r)[6], 0.0);
}
