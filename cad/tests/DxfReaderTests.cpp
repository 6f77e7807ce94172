// The DXF reader over fixtures written by an independent DXF writer and over
// small inline drawings for the edge cases and the bad inputs.

#include "DxfTestSupport.h"

#include "cad/AppName.h"
#include "cad/AttribRecord.h"
#include "cad/EedGroup.h"
#include "cad/ExtrusionPool.h"
#include "cad/Layer.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>

using namespace dxftest;

namespace {

constexpr int kCircle = CDxfEntity::kCircle, kArc = CDxfEntity::kArc, kEllipse = CDxfEntity::kEllipse,
              kLine = CDxfEntity::kLine, kPolyline = CDxfEntity::kPolyline, kSpline = CDxfEntity::kSpline,
              kInsert = CDxfEntity::kInsert, kDimension = CDxfEntity::kDimension;

// Group 8 is the layer name of a DXF entity. Reading it through TextOf tests the same attribute
// query as for other text groups, so a wrong layer shows up here as a wrong string.
std::string LayerOf(const CEntityAttributes& e) { return TextOf(e, 8); }

// Compares x, y and bulge in order with the wanted triples. An ASSERT inside a helper leaves only
// the helper, so the calling test goes on after a wrong count; the return type has to stay void
// for ASSERT to compile.
void ExpectVertices(const std::vector<CBulgeVertex>& v, std::initializer_list<std::array<double, 3>> want)
{
    // The loop below indexes v by the position in want, so a shorter v would be read past its end
    // without this check.
    ASSERT_EQ(v.size(), want.size());
    size_t i = 0;
    for (const auto& w : want) {
        EXPECT_DOUBLE_EQ(v[i].x, w[0]) << "vertex " << i;
        EXPECT_DOUBLE_EQ(v[i].y, w[1]) << "vertex " << i;
        EXPECT_DOUBLE_EQ(v[i].bulge, w[2]) << "vertex " << i;
        ++i;
    }
}

} // namespace

// Entities of five kinds share the direction (0, 0, -1) in groups 210 to 230. The test asks for it
// by single group codes, as a point through code 10000, and as the pooled pointer, and then checks
// that no coordinate was converted on the way.
TEST(DxfFixtures, ExtrusionDownwardsIsKeptPerEntityAndShared)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("extrusion.dxf")).code, 0);
    auto arcs = Entities<CPlainCurve>(d, kArc);
    auto circles = Entities<CPlainCurve>(d, kCircle);
    auto polys = Entities<CPlainPolyline>(d, kPolyline);
    auto inserts = Entities<CPlainInsert>(d, kInsert);
    auto ellipses = Entities<CPlainCurve>(d, kEllipse);
    // The counts are asserted, not just expected, because index 0 and 1 of these vectors are used
    // from here on.
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_EQ(circles.size(), 2u);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_EQ(ellipses.size(), 1u);

    // The casts give the braced list one element type; without them the compiler could not deduce
    // the type to loop over.
    for (CPlainEntity* e : {static_cast<CPlainEntity*>(arcs[0]), static_cast<CPlainEntity*>(circles[0]),
                            static_cast<CPlainEntity*>(polys[0]), static_cast<CPlainEntity*>(inserts[0]),
                            static_cast<CPlainEntity*>(ellipses[0])}) {
        EXPECT_EQ(Real(*e, 210), 0.0);
        EXPECT_EQ(Real(*e, 220), 0.0);
        EXPECT_EQ(Real(*e, 230), -1.0) << "kind " << e->Kind();
        EXPECT_EQ(LayerOf(*e), "OCS");
        // One shared pool entry for the one direction.
        EXPECT_EQ(e->Extrusion(), arcs[0]->Extrusion());
    }
    // The pointer comparison in the loop would also hold if all five were null, so this rules out
    // that no direction was stored at all.
    ASSERT_NE(arcs[0]->Extrusion(), nullptr);
    CAttributeValue v;
    // Code 10000 answers the whole direction at once as a point; index 2 is its z, the same number
    // that group 230 gives alone.
    ASSERT_TRUE(arcs[0]->GetValue(10000, v));
    EXPECT_EQ(v.Point()[2], -1.0);

    // Coordinates stay in the object coordinate system, as written.
    EXPECT_EQ(Real(*arcs[0], 10), 10.0);
    EXPECT_EQ(Real(*arcs[0], 20), 5.0);
    EXPECT_EQ(Real(*arcs[0], 40), 2.0);
    EXPECT_EQ(Real(*arcs[0], 50), 0.0);
    EXPECT_EQ(Real(*arcs[0], 51), 90.0);
    EXPECT_EQ(Real(*circles[0], 10), -4.0);
    EXPECT_EQ(Real(*circles[0], 40), 1.5);
    // The height of the polyline is one value for the whole entity and is held beside the
    // vertices, which carry x, y and bulge.
    EXPECT_DOUBLE_EQ(polys[0]->elevation, 2.5);
    EXPECT_EQ(polys[0]->vertices.size(), 3u);
    EXPECT_EQ(TextOf(*inserts[0], 2), "MARK");
    // A group code has its meaning by entity kind: 40 is the radius of the circle above (1.5) but
    // the ratio of minor to major axis here (0.5). Group 11 is the major axis as a vector from the
    // centre, and 41 and 42 are the start and end parameters.
    EXPECT_EQ(Real(*ellipses[0], 11), 3.0);
    EXPECT_EQ(Real(*ellipses[0], 40), 0.5);
    EXPECT_EQ(Real(*ellipses[0], 41), 0.5);
    EXPECT_EQ(Real(*ellipses[0], 42), 2.0);

    // The circle without groups 210-230 has the default direction and no entry.
    EXPECT_EQ(circles[1]->Extrusion(), nullptr);
    // The null pointer stands for the default direction, yet a query must still answer it: 230
    // reads 1.0 although the entity has no pool entry. Code that uses Extrusion() directly has to
    // handle null itself.
    EXPECT_EQ(Real(*circles[1], 230), 1.0);
}

// A bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise. It
// belongs to the segment that starts at its vertex, so on a closed polyline the last vertex's
// bulge shapes the segment back to the first.
TEST(DxfFixtures, BulgesNegativeMajorClosingAndMissing)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("bulges.dxf")).code, 0);
    auto polys = Entities<CPlainPolyline>(d, kPolyline);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_TRUE(polys[0]->lightWeight);
    EXPECT_TRUE(polys[0]->closed);
    // The values cover the distinct cases: -0.5 is a clockwise arc of about 106 degrees, 2.5 an
    // arc of about 273 degrees and so more than a half circle, 0 a straight segment, and 1.0 on
    // the last vertex a half circle from (0, 10) back to (0, 0).
    ExpectVertices(polys[0]->vertices, {{0, 0, -0.5}, {10, 0, 2.5}, {10, 10, 0}, {0, 10, 1.0}});
    EXPECT_FALSE(polys[1]->lightWeight);
    EXPECT_TRUE(polys[1]->closed);
    EXPECT_EQ(LayerOf(*polys[1]), "P2D");
    ExpectVertices(polys[1]->vertices, {{0, 0, -0.25}, {20, 0, 1.5}, {20, 20, 0.75}});

    // A drawing of its own keeps these entities out of the counts above. The vertices must come
    // out with a bulge of 0, not with a value left over from an earlier vertex.
    CPlainDrawing plain;
    ASSERT_EQ(Load(plain, Fixture("lwpolyline_no_bulge.dxf")).code, 0);
    auto lw = Entities<CPlainPolyline>(plain, kPolyline);
    ASSERT_EQ(lw.size(), 1u);
    EXPECT_FALSE(lw[0]->closed);
    ExpectVertices(lw[0]->vertices, {{1, 1, 0}, {2, 1, 0}, {2, 3, 0}});
}

TEST(DxfFixtures, SplinesOpenPeriodicRationalAndFitPointsOnly)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("splines.dxf")).code, 0);
    auto s = Entities<CPlainSpline>(d, kSpline);
    ASSERT_EQ(s.size(), 5u);

    EXPECT_EQ(LayerOf(*s[0]), "OPEN");
    EXPECT_EQ(s[0]->degree, 3);
    EXPECT_EQ(s[0]->controlCount, 5);
    // A spline has control points + degree + 1 knots in a DXF file: 5 + 3 + 1 = 9. The curve
    // leaves out the first and the last of them and keeps 7, so the two counts must not be mixed
    // up when knots are indexed.
    EXPECT_EQ(s[0]->knotCount, 9);
    EXPECT_EQ(s[0]->curve.CVCount(), 5);
    EXPECT_EQ(s[0]->curve.KnotCount(), 7); // the outer two knots are not kept
    EXPECT_TRUE(s[0]->curve.IsValid());
    double t0, t1;
    ASSERT_TRUE(s[0]->curve.GetDomain(&t0, &t1));
    // The curve is evaluated at the ends of its own domain instead of at fixed parameters, so the
    // check does not depend on how the knots are scaled.
    const CPoint3D start = s[0]->curve.PointAt(t0), end = s[0]->curve.PointAt(t1);
    EXPECT_NEAR(start.x, 0.0, 1e-9); // clamped: the curve runs from the first to the last point
    EXPECT_NEAR(end.x, 10.0, 1e-9);

    EXPECT_EQ(LayerOf(*s[1]), "PERIODIC");
    // Masking with both flags and comparing with 3 demands that both bits are set; testing the
    // masked value for non-zero would pass with just one of them.
    EXPECT_EQ(s[1]->flags & (CSplineEntity::kClosed | CSplineEntity::kPeriodic), 3u);
    EXPECT_EQ(s[1]->controlCount, 7);
    EXPECT_EQ(s[1]->controlRead, 7);
    // The same rule as for the open spline: 7 control points of degree 3 keep 7 + 3 - 1 = 9 knots.
    EXPECT_EQ(s[1]->curve.KnotCount(), 9);
    EXPECT_TRUE(s[1]->curve.IsValid());

    EXPECT_EQ(LayerOf(*s[2]), "RATIONAL");
    EXPECT_TRUE(s[2]->flags & CSplineEntity::kRational);
    EXPECT_TRUE(s[2]->curve.IsRational());
    EXPECT_EQ(s[2]->curve.CVCount(), 4);
    EXPECT_TRUE(s[2]->curve.IsValid());

    EXPECT_EQ(LayerOf(*s[3]), "FIT");
    // The counts are those of the entity as read: four fit points and no control points. The curve
    // made from such points is tested in the next test, which also covers the fifth spline.
    EXPECT_EQ(s[3]->fitCount, 4);
    EXPECT_EQ(s[3]->controlCount, 0);
}

// A SPLINE given only by fit points is the curve through them: every fit
// point (as ezdxf wrote it) lies on the curve, the ends are the first and
// last fit point, and given end tangents are the curve's directions there.
TEST(DxfFixtures, FitPointSplinesPassThroughTheirFitPoints)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("splines.dxf")).code, 0);
    auto s = Entities<CPlainSpline>(d, kSpline);
    ASSERT_EQ(s.size(), 5u);
    struct Case {
        const char* layer;
        std::vector<CPoint3D> fit;
        // A null pointer means that the case has no end tangents. Both must be set or both null,
        // as the check below tests startTangent alone and then uses the two.
        const CPoint3D* startTangent;
        const CPoint3D* endTangent;
    };
    // The cases keep pointers to these two, so they have to live as long as the table. They are of
    // length 1 because they are compared with normalised tangents.
    const CPoint3D up(0, 1, 0), back(-1, 0, 0);
    const Case cases[] = {
        {"FIT", {{0, 0, 0}, {3, 2, 0}, {6, 0, 0}, {9, 2, 0}}, nullptr, nullptr},
        {"FITTAN", {{0, 0, 0}, {4, 3, 1}, {8, 0, 0}}, &up, &back},
    };
    // The fit point splines are the fourth and fifth in the fixture, hence 3 + k; the cases must
    // stand in the order of the file. The layer name is compared first, so a changed order is
    // reported as such.
    for (std::size_t k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.layer);
        const CSplineCurve& curve = s[3 + k]->curve;
        EXPECT_EQ(LayerOf(*s[3 + k]), c.layer);
        // The count stays 0 although the curve is valid: building a curve from the fit points does
        // not alter what the entity says about its control points.
        EXPECT_EQ(s[3 + k]->controlCount, 0);
        ASSERT_TRUE(curve.IsValid());
        double t0, t1;
        ASSERT_TRUE(curve.GetDomain(&t0, &t1));
        EXPECT_NEAR((curve.PointAt(t0) - c.fit.front()).Length(), 0.0, 1e-9);
        EXPECT_NEAR((curve.PointAt(t1) - c.fit.back()).Length(), 0.0, 1e-9);
        // Every fit point is met by the curve: the nearest of a fine sampling lies on it.
        for (const CPoint3D& p : c.fit) {
            double best = 1e300;
            // The parameter of a fit point is not known here, so the domain is sampled in 20000
            // steps. On a curve some ten units long the samples lie about 0.0005 apart, which puts
            // one well within the 0.001 allowed below. Fewer steps would need a wider tolerance.
            for (int i = 0; i <= 20000; ++i)
                best = std::min(best, (curve.PointAt(t0 + (t1 - t0) * i / 20000.0) - p).Length());
            EXPECT_LT(best, 1e-3) << p.x << " " << p.y << " " << p.z;
        }
        if (c.startTangent) {
            // The length of a tangent depends on the parametrisation, and only the direction is
            // under test. Both are scaled to length 1 before the difference is taken.
            CPoint3D a = curve.Tangent(t0), b = curve.Tangent(t1);
            a = a * (1.0 / a.Length());
            b = b * (1.0 / b.Length());
            EXPECT_NEAR((a - *c.startTangent).Length(), 0.0, 1e-9);
            EXPECT_NEAR((b - *c.endTangent).Length(), 0.0, 1e-9);
        }
    }
}

TEST(DxfFixtures, InsertsScaledRotatedMirroredNestedWithAttributesAndArrays)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("inserts.dxf")).code, 0);
    auto ins = Entities<CPlainInsert>(d, kInsert);
    ASSERT_EQ(ins.size(), 7u);
    // One row per INSERT in file order, so the row index is also the index into ins. The x scale
    // of -1 is a mirrored insert, and 3 by 0.5 is a scale that differs by axis.
    struct Want {
        const char* block;
        double sx, sy, sz, rotation;
    } const want[] = {
        {"INNER", 2, 2, 2, 0}, {"INNER", 1, 1, 1, 30}, {"INNER", -1, 1, 1, 0}, {"INNER", 3, 0.5, 1, 0},
        {"OUTER", 1, 1, 1, 0}, {"TAGGED", 1, 1, 1, 0}, {"INNER", 1, 1, 1, 0},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextOf(*ins[i], 2), want[i].block);
        EXPECT_EQ(Real(*ins[i], 41), want[i].sx);
        EXPECT_EQ(Real(*ins[i], 42), want[i].sy);
        EXPECT_EQ(Real(*ins[i], 43), want[i].sz);
        EXPECT_EQ(Real(*ins[i], 50), want[i].rotation);
    }
    // Array of 3 rows and 4 columns.
    EXPECT_EQ(ins[6]->rows, 3);
    // Rows and columns differ (3 and 4), as do their spacings (10 and 20), so a mix-up of the two
    // directions would be noticed.
    EXPECT_EQ(ins[6]->columns, 4);
    EXPECT_EQ(ins[6]->rowSpacing, 10.0);
    EXPECT_EQ(ins[6]->columnSpacing, 20.0);

    // Attributes by index: 10028 the value, 10029 the tag.
    CPlainInsert& tagged = *ins[5];
    EXPECT_EQ(tagged.CountRecords(CEntityRecord::kAttribute), 2);
    CAttributeValue v;
    // The value is input and output at once: the index goes in as a long and the text comes back
    // in the same object. It therefore has to be set again before each query.
    v.SetLong(1);
    ASSERT_TRUE(tagged.GetValue(10029, v));
    EXPECT_STREQ(v.String(), "DEPTH");
    v.SetLong(0);
    ASSERT_TRUE(tagged.GetValue(10028, v));
    EXPECT_STREQ(v.String(), "Platte");
    v.SetLong(2);
    // With two attributes the valid indexes are 0 and 1, so 2 is the first one past the end. It
    // and -1 below must be refused with false.
    EXPECT_FALSE(tagged.GetValue(10029, v));
    v.SetLong(-1);
    EXPECT_FALSE(tagged.GetValue(10028, v));

    // Nesting: OUTER holds an INSERT of INNER and a line; their block is OUTER.
    CBlock* outer = d.FindBlock("OUTER");
    ASSERT_NE(outer, nullptr);
    auto inOuter = Entities(outer->Entities());
    ASSERT_EQ(inOuter.size(), 2u);
    EXPECT_EQ(inOuter[0]->Kind(), kInsert);
    EXPECT_EQ(TextOf(*inOuter[0], 2), "INNER");
    // An entity of a block definition points back to that definition, and code 10010 answers the
    // same relation as the block's name. The INSERT therefore has two blocks to tell apart: INNER,
    // which it places, and OUTER, which holds it.
    EXPECT_EQ(inOuter[0]->Block(), outer);
    EXPECT_EQ(TextOf(*inOuter[0], 10010), "OUTER");
    EXPECT_EQ(inOuter[1]->Kind(), kLine);
    CBlock* inner = d.FindBlock("INNER");
    ASSERT_NE(inner, nullptr);
    // The count is checked before the head of the list is cast and used, so the cast is never
    // applied to an empty list's head.
    ASSERT_EQ(inner->Entities().getCount(), 1u);
    EXPECT_EQ(LayerOf(*static_cast<CPlainEntity*>(inner->Entities().getHead())), "IN");
}

TEST(DxfFixtures, ExtendedDataOfSeveralApplications)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("eed.dxf")).code, 0);
    // Find takes no drawing: application names are looked up by name alone, not through d. The
    // load has to come first, as it is what brings in the names of the fixture.
    const CAppName* a = CAppName::Find("MOXA");
    const CAppName* b = CAppName::Find("MOXB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The handle is what the queries below pass in to choose the application. Equal handles would
    // make the data of the two applications impossible to tell apart.
    EXPECT_NE(a->Handle(), b->Handle());

    auto lines = Entities(d, kLine);
    auto circles = Entities(d, kCircle);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(circles.size(), 2u);
    struct Case {
        CPlainEntity* entity;
        const CAppName* app;
        int code;
        // The type expected in the answer; kNone means that the query must fail, either because
        // the entity has no data of that application or because it has no such code in it.
        CAttributeValue::Type type;
        // Holds the wanted number for doubles and longs alike. The longs used here, up to 70000,
        // are exact as doubles, so one field is enough.
        double number;
        const char* text;
    } const cases[] = {
        // MOXB's 1040 comes first in the file; the query for MOXA skips it.
        {lines[0], a, 1040, CAttributeValue::kDouble, 2.25, nullptr},
        {lines[0], b, 1040, CAttributeValue::kDouble, 9.5, nullptr},
        {lines[0], a, 1070, CAttributeValue::kLong, 5, nullptr},
        {lines[0], b, 1070, CAttributeValue::kLong, 3, nullptr},
        {lines[0], a, 1071, CAttributeValue::kLong, 70000, nullptr},
        {lines[0], a, 1000, CAttributeValue::kText, 0, "Bohrung"},
        {circles[0], a, 1070, CAttributeValue::kLong, 7, nullptr},
        {circles[0], a, 1010, CAttributeValue::kDouble, 1.0, nullptr},
        {circles[0], a, 1020, CAttributeValue::kDouble, 2.0, nullptr},
        {circles[0], b, 1070, CAttributeValue::kNone, 0, nullptr},
        {circles[1], a, 1070, CAttributeValue::kNone, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CAttributeValue v;
        // The handle of the wanted application goes in and the value found comes back in the same
        // object. On the line, code 1040 gives 2.25 for the handle of MOXA and 9.5 for that of
        // MOXB.
        v.SetLong(std::int32_t(c.app->Handle()));
        const bool found = c.entity->GetValue(c.code, v);
        ASSERT_EQ(found, c.type != CAttributeValue::kNone);
        if (!found)
            continue;
        ASSERT_EQ(v.GetType(), c.type);
        // The coordinates of a 1010 point are answered one by one as doubles: code 1010 gives x
        // (1.0) and 1020 gives y (2.0).
        if (c.type == CAttributeValue::kDouble) {
            EXPECT_EQ(v.Double(), c.number);
        } else if (c.type == CAttributeValue::kLong) {
            EXPECT_EQ(v.Long(), c.number);
        } else {
            EXPECT_STREQ(v.String(), c.text);
        }
    }
    // The application name asked for by 1001 answers its handle, not an address.
    CAttributeValue name;
    name.SetString("MOXA");
    ASSERT_TRUE(lines[0]->GetValue(1001, name));
    EXPECT_EQ(std::uint32_t(name.Long()), a->Handle());
    EXPECT_EQ(CAppName::FromHandle(a->Handle()), a);
    name.SetString("NOT-THERE");
    // An unknown name is no failed query: the call returns true and the handle is 0. Callers have
    // to test the value, not the return, to learn whether the application exists.
    ASSERT_TRUE(lines[0]->GetValue(1001, name));
    EXPECT_EQ(name.Long(), 0);
}

TEST(DxfFixtures, R12PolylineAndCodePageLayerNames)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("r12_cp1252.dxf")).code, 0);
    // The literal is split before the 8 because a hex escape takes every hex digit that follows;
    // written in one piece, the 8 would become part of the escape instead of a character of the
    // name.
    EXPECT_NE(d.FindLayer("Bohrung_\xC3\x98"
                          "8"),
              nullptr); // "Ø" from byte 0xD8
    EXPECT_NE(d.FindLayer("S\xC3\xA4ge"), nullptr); // "ä" from byte 0xE4
    auto polys = Entities<CPlainPolyline>(d, kPolyline);
    ASSERT_EQ(polys.size(), 1u); // VERTEX and SEQEND start no entity of their own
    EXPECT_EQ(LayerOf(*polys[0]), "S\xC3\xA4ge");
    EXPECT_FALSE(polys[0]->closed);
    // The polyline's points come from VERTEX entities here, and end up in the same vertex list as
    // those of an LWPOLYLINE, with a bulge of 0 where none is given.
    ExpectVertices(polys[0]->vertices, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    auto circles = Entities(d, kCircle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(LayerOf(*circles[0]), "Bohrung_\xC3\x98"
                                    "8");
    EXPECT_EQ(d.FindLayer("Bohrung_\xC3\x98"
                          "8")
                  ->Colour()
                  .Index(),
              1);
}

TEST(DxfFixtures, R2007Utf8AndUnicodeEscapes)
{
    CPlainDrawing d;
    ASSERT_EQ(Load(d, Fixture("r2007_utf8.dxf")).code, 0);
    auto lines = Entities(d, kLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LayerOf(*lines[0]), "Fr\xC3\xA4sen_\xCE\xA9");
    // Names are held as UTF-8 whatever way the file spells them: C3 84 is U+00C4 and E2 82 AC is
    // U+20AC. The lookup below must find the layer by these same bytes.
    EXPECT_EQ(LayerOf(*lines[1]), "L\xC3\x84nge_\xE2\x82\xAC");
    EXPECT_NE(d.FindLayer("L\xC3\x84nge_\xE2\x82\xAC"), nullptr);
}

TEST(DxfFixtures, SampleWorkpieceReads)
{
    CPlainDrawing d;
    // The sample lies outside the test data and is reached by a relative path from it, so moving
    // either directory breaks this test.
    ASSERT_EQ(Load(d, std::string(MOX_TEST_DATA_DIR) + "/../../../samples/Werkstueck.dxf").code, 0);
    auto polys = Entities<CPlainPolyline>(d, kPolyline);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(LayerOf(*polys[0]), "KONTUR");
    EXPECT_TRUE(polys[0]->closed);
    EXPECT_EQ(polys[0]->vertices.size(), 4u);
    int drill8 = 0, drill5 = 0;
    for (CPlainEntity* c : Entities(d, kCircle)) {
        // Group 40 is a radius, so the wanted 4.0 is a circle 8 across. Layer and radius are
        // tested together; a circle with the right size on the wrong layer is not counted.
        if (LayerOf(*c) == "BOHRUNG_8" && Real(*c, 40) == 4.0)
            ++drill8;
        if (LayerOf(*c) == "BOHRUNG_5" && Real(*c, 40) == 2.5)
            ++drill5;
    }
    EXPECT_EQ(drill8, 4);
    EXPECT_EQ(drill5, 3);
    auto lines = Entities(d, kLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LayerOf(*lines[0]), "SAEGE");
    // The box is ready after the load, with no further call to compute it.
    EXPECT_DOUBLE_EQ(d.Box().Max().x, 600.0);
    EXPECT_DOUBLE_EQ(d.Box().Max().y, 400.0);
}

// --- inline drawings -------------------------------------------------------

namespace {

std::string EntitiesSection(std::initializer_list<const char*> body)
{
    std::string s = Dxf({"0", "SECTION", "2", "ENTITIES"});
    s += Dxf(body);
    s += Dxf({"0", "ENDSEC", "0", "EOF"});
    return s;
}

} // namespace

TEST(DxfReader, SectionOrderDoesNotMatter)
{
    const std::string blocks = Dxf({"0",  "SECTION", "2",  "BLOCKS", "0", "BLOCK",  "2", "B",     "8",  "BL", "10", "1",
                                    "20", "2",       "30", "3",      "0", "LINE",   "8", "X",     "10", "0",  "20", "0",
                                    "11", "1",       "21", "1",      "0", "ENDBLK", "0", "ENDSEC"});
    const std::string entities =
        Dxf({"0", "SECTION", "2", "ENTITIES", "0",         "INSERT", "2", "B", "8", "0", "10",
             "5", "20",      "5", "0",        "DIMENSION", "2",      "B", "8", "0", "0", "ENDSEC"});
    // The same two sections in both orders. In the second, the INSERT and the DIMENSION name block
    // B before the file has defined it, and must still end up with a pointer to it.
    for (const std::string& text : {blocks + entities + "0\nEOF\n", entities + blocks + "0\nEOF\n"}) {
        CPlainDrawing d;
        ASSERT_EQ(LoadText(d, text).code, 0);
        CBlock* b = d.FindBlock("B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Entities().getCount(), 1u);
        EXPECT_EQ(b->BasePoint().z, 3.0);
        // The text has no layer table, so the layer BL exists only because the BLOCK names it.
        ASSERT_NE(b->Layer(), nullptr);
        EXPECT_STREQ(b->Layer()->Name(), "BL");
        auto ins = ::dxftest::Entities<CPlainInsert>(d, kInsert);
        ASSERT_EQ(ins.size(), 1u);
        // The insert holds the block object itself and not just its name; it must be the very one
        // that FindBlock gives.
        EXPECT_EQ(ins[0]->block, b);
        // Block definitions are read before the entities, so a DIMENSION finds its block.
        auto dims = ::dxftest::Entities<CPlainOther>(d, kDimension);
        ASSERT_EQ(dims.size(), 1u);
        EXPECT_EQ(dims[0]->block, b);
    }
}

TEST(DxfReader, HeaderVariablesAndDefaults)
{
    CPlainDrawing plain;
    ASSERT_EQ(LoadText(plain, EntitiesSection({"0", "LINE", "8", "0"})).code, 0);
    // Without a HEADER section the drawing keeps these defaults. The second drawing below changes
    // two of them and must leave the colour of 7 alone.
    EXPECT_EQ(plain.DimTxt(), 0.0);
    EXPECT_EQ(plain.DimClrt(), 7);
    EXPECT_EQ(plain.DimDec(), 3);

    CPlainDrawing d;
    // The lower-case $dimtxt must be recognised like the upper-case names. $DIMTXSTY stands last
    // to show that a variable of another type does not disturb the ones read before it.
    const std::string header =
        Dxf({"0", "SECTION", "2",        "HEADER", "9", "$dimtxt", "40",        "2.5", "9",   "$DIMDEC", "70",
             "1", "9",       "$DIMCLRT", "40",     "4", "9",       "$DIMTXSTY", "7",   "ISO", "0",       "ENDSEC"});
    // The empty ENTITIES section is needed: a file without one is reported as kNoEntities, however
    // good its header is.
    ASSERT_EQ(LoadText(d, header + EntitiesSection({})).code, 0);
    EXPECT_EQ(d.DimTxt(), 2.5);
    EXPECT_EQ(d.DimDec(), 1);
    EXPECT_EQ(d.DimClrt(), 7); // code 40 is not the code of $DIMCLRT
}

TEST(DxfReader, CodeLinesWithBlanksBeforeAreAcceptedOthersSkipped)
{
    CPlainDrawing d;
    // "10 " (trailing blank), "+20" and 65557 (no 16-bit code; it would wrap
    // to 21) are no code lines: they are skipped and the lines after them are
    // tried as code lines in turn.
    const std::string text =
        EntitiesSection({"0", "LINE", "8", "0", "   10", "4.5", "20 ", "+20", "20", "7", "65557", "21", "9"});
    ASSERT_EQ(LoadText(d, text).code, 0);
    auto lines = ::dxftest::Entities(d, kLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Real(*lines[0], 10), 4.5);
    // After 10 and 4.5, the lines "20 " and "+20" are dropped one at a time, which brings the
    // reader to "20" as a code with 7 as its value. Dropping them in pairs gives the same place
    // here, but the single 65557 below would then take the 21 with it.
    EXPECT_EQ(Real(*lines[0], 20), 7.0);
    // Had 65557 wrapped to 21, the next line "21" would have been taken as its value and this
    // would read 21. Skipped as a single line, it leaves 21 as the code and 9 as the value.
    EXPECT_EQ(Real(*lines[0], 21), 9.0);
    // A LINE without 11/21/31 ends at the origin.
    EXPECT_EQ(Real(*lines[0], 11), 0.0);
}

TEST(DxfReader, ExtendedDataNeedsAnApplication)
{
    CPlainDrawing d;
    ASSERT_EQ(
        LoadText(d, EntitiesSection({"0",    "LINE",    "8",    "0",      "1000", "dropped", "1001", "APP_ONE",
                                     "1000", "kept",    "1040", "1.5",    "1001", "APP_TWO", "1070", "4",
                                     "1099", "no type", "0",    "CIRCLE", "8",    "0",       "1000", "again dropped"}))
            .code,
        0);
    auto lines = ::dxftest::Entities(d, kLine);
    ASSERT_EQ(lines.size(), 1u);
    // Three of the LINE's groups count: 1000 and 1040 of APP_ONE and 1070 of APP_TWO. The 1000
    // before the first 1001 has no application, 1099 is not kept, and the 1001 groups themselves
    // only switch the application.
    EXPECT_EQ(lines[0]->CountRecords(CEntityRecord::kEedGroup), 3);
    const CEntityRecord* r = nullptr;
    std::vector<std::pair<std::string, int>> got;
    // The iteration starts from a null record and moves r on with each call, until the call
    // returns false. As the kind is given, each record met is a CEedGroup and the cast below
    // holds.
    while (lines[0]->NextRecord(CEntityRecord::kEedGroup, r)) {
        auto* g = static_cast<const CEedGroup*>(r);
        got.emplace_back(g->App()->Name(), g->Code());
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"APP_ONE", 1000}, {"APP_ONE", 1040}, {"APP_TWO", 1070}}));
    auto circles = ::dxftest::Entities(d, kCircle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->CountRecords(CEntityRecord::kEedGroup), 0); // group 0 clears the application
}

TEST(DxfReader, PolylinesLightWeightPolyfaceAndInBlocks)
{
    CPlainDrawing d;
    const std::string blocks =
        Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "LWB", "0", "LWPOLYLINE", "8",      "0", "90",
             "2", "10",      "1", "20",     "2", "10",    "3", "20",  "4", "0",          "ENDBLK", "0", "ENDSEC"});
    const std::string ents = EntitiesSection(
        {// 10, 20, 42, 10, 20, 10, 20: three vertices, the bulge on the first.
         "0", "LWPOLYLINE", "8", "0", "70", "1", "10", "0", "20", "0", "42", "0.5", "10", "1", "20", "0", "10", "1",
         "20", "1",
         // A polyface mesh: two mesh vertices (128 + 64), then a face record (128).
         "0", "POLYLINE", "8", "0", "70", "64", "0", "VERTEX", "8", "0", "10", "1", "20", "1", "70", "192", "0",
         "VERTEX", "8", "0", "10", "2", "20", "2", "70", "192", "0", "VERTEX", "8", "0", "10", "0", "20", "0", "70",
         "128", "71", "1", "72", "2", "0", "SEQEND", "8", "0", "0", "LINE", "8", "0"});
    ASSERT_EQ(LoadText(d, blocks + ents).code, 0);
    auto polys = ::dxftest::Entities<CPlainPolyline>(d, kPolyline);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_TRUE(polys[0]->closed);
    // Each group 10 begins a new vertex, and 20 and 42 go to the one begun last. So 0.5 belongs to
    // (0, 0), and the later vertices start again from 0.
    ExpectVertices(polys[0]->vertices, {{0, 0, 0.5}, {1, 0, 0}, {1, 1, 0}});
    // The face record also has 10 and 20, both 0. Its flags are 128 without 64, which is why no
    // third vertex at (0, 0) may appear.
    ExpectVertices(polys[1]->vertices, {{1, 1, 0}, {2, 2, 0}});
    // The LINE follows straight after SEQEND and must be read as an entity of its own, not
    // swallowed with the mesh.
    EXPECT_EQ(::dxftest::Entities(d, kLine).size(), 1u);
    auto inBlock = ::dxftest::Entities<CPlainPolyline>(d.FindBlock("LWB")->Entities(), kPolyline);
    ASSERT_EQ(inBlock.size(), 1u);
    ExpectVertices(inBlock[0]->vertices, {{1, 2, 0}, {3, 4, 0}});
}

TEST(DxfReader, SplineKnotsControlPointsAndWeights)
{
    CPlainDrawing d;
    const std::string text = EntitiesSection(
        {"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "11", "73", "7", "74", "0", "40", "0", "40", "0", "40",
         "0", "40", "0", "40", "1", "40", "2", "40", "3", "40", "4", "40", "4", "40", "4", "40", "4", "10", "0", "20",
         "0", "30", "0", "10", "1", "20", "1", "30", "0", "10", "2", "20", "0", "30", "0", "10", "3", "20", "1", "30",
         "0", "10", "4", "20", "0", "30", "0", "10", "5", "20", "1", "30", "0", "10", "6", "20", "0", "30", "0",
         // A rational line with its weights before, between and after its points: the
         // i-th weight belongs to the i-th point in every order.
         "0", "SPLINE", "8", "0", "70", "4", "71", "1", "72", "4", "73", "2", "40", "0", "40", "0", "40", "1", "40",
         "1", "41", "2", "41", "3", "10", "5", "20", "6", "10", "7", "20", "8", "0", "SPLINE", "8", "0", "70", "4",
         "71", "1", "72", "4", "73", "2", "40", "0", "40", "0", "40", "1", "40", "1", "10", "5", "20", "6", "41", "2",
         "10", "7", "20", "8", "41", "3", "0", "SPLINE", "8", "0", "70", "4", "71", "1", "72", "4", "73", "2", "40",
         "0", "40", "0", "40", "1", "40", "1", "10", "5", "20", "6", "10", "7", "20", "8", "41", "2", "41", "3"});
    ASSERT_EQ(LoadText(d, text).code, 0);
    auto s = ::dxftest::Entities<CPlainSpline>(d, kSpline);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]->curve.Degree(), 3);
    EXPECT_EQ(s[0]->curve.CVCount(), 7);
    ASSERT_EQ(s[0]->curve.KnotCount(), 9);
    // The file gives 11 knots: 0 four times, then 1, 2, 3, then 4 four times. Without the first
    // and the last, nine remain, with each end value three times.
    const double inner[] = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s[0]->curve.Knot(i), inner[i]) << i;
    EXPECT_TRUE(s[0]->curve.IsValid());
    // Starts at 1 because s[0] is the plain spline. The other three describe the same line with
    // the weights 2 and 3 at different places among the groups, so they must all give the same
    // point.
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i]->controlRead, 2);
        ASSERT_TRUE(s[i]->curve.IsValid());
        // Half-way in the knots: (2 (5, 6) + 3 (7, 8)) / 5.
        const CPoint3D p = s[i]->curve.PointAt(0.5);
        // x is (2 * 5 + 3 * 7) / 5 = 6.2 and y is (2 * 6 + 3 * 8) / 5 = 7.2. Weights that were
        // ignored would give (6, 7), and swapped ones (5.8, 6.8).
        EXPECT_NEAR(p.x, 6.2, 1e-12);
        EXPECT_NEAR(p.y, 7.2, 1e-12);
    }
}

TEST(DxfReader, UnknownEntitiesAndSectionsAreSkipped)
{
    CPlainDrawing d;
    const std::string unknown = Dxf({"0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "10", "x", "0", "ENDSEC"});
    const std::string text =
        unknown + EntitiesSection({"0", "TEXT",  "8",  "T", "10", "not a number", "0",  "MTEXT", "10", "1,5",
                                   "0", "POINT", "10", "1", "0",  "HATCH",        "10", "1",     "0",  "CIRCLE",
                                   "8", "0",     "40", "3"});
    const LoadResult r = LoadText(d, text);
    // "not a number" and "1,5" would fail the load in a LINE or CIRCLE. Here they stand in
    // entities that are not read, so their values are passed over without being converted.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(d.getCount(), 1u);
    EXPECT_EQ(::dxftest::Entities(d, kCircle).size(), 1u);
    // Only the entities' own layers were created.
    EXPECT_EQ(d.FindLayer("T"), nullptr);
}

TEST(DxfReader, GroupsOfAnInsertAreListedAgainWithItsAttributes)
{
    const std::string text =
        EntitiesSection({"0",  "LINE", "8", "0",      "0", "INSERT", "8", "0",    "66", "1",      "2", "B",
                         "10", "1",    "0", "ATTRIB", "2", "T1",     "1", "V1",   "0",  "ATTRIB", "2", "T2",
                         "1",  "V2",   "0", "SEQEND", "8", "0",      "0", "LINE", "8",  "0"});
    TempFile f(text);
    CPlainDrawing d;
    ASSERT_EQ(Load(d, f.Path()).code, 0);
    auto ins = ::dxftest::Entities(d, kInsert);
    ASSERT_EQ(ins.size(), 1u);
    EXPECT_EQ(ins[0]->FileLine(), 9); // the code line of its group 0

    CDxfReader reader;
    reader.SetPath(f.Path().c_str());
    std::vector<std::string> got;
    int code = -1;
    // The same position is passed each time: the first call goes there and the following ones give
    // the next group, until null marks the end of the entity.
    for (const char* v = reader.ReadGroupAt(ins[0]->FilePosition(), &code); v;
         v = reader.ReadGroupAt(ins[0]->FilePosition(), &code)) {
        got.push_back(std::to_string(code) + "=" + v);
    }
    // The listing runs on through the ATTRIBs, as they belong to the insert, and stops before
    // SEQEND. The LINE behind it is not reached.
    EXPECT_EQ(got, (std::vector<std::string>{"0=INSERT", "8=0", "66=1", "2=B", "10=1", "0=ATTRIB", "2=T1", "1=V1",
                                             "0=ATTRIB", "2=T2", "1=V2"}));
    // Reaching the end closes the file, so a caller that reads until null has nothing to close.
    EXPECT_FALSE(reader.IsOpen());
    // A position that is no group 0 gives nothing.
    EXPECT_EQ(reader.ReadGroupAt(ins[0]->FilePosition() + 2, &code), nullptr);
}

// --- bad input -------------------------------------------------------------

TEST(DxfReader, BadInputGivesItsCodeAndLine)
{
    struct Case {
        const char* name;
        std::string text;
        int code;
        int line; // 0: not checked
        // How many entities the drawing holds after the failed read. Those completed before the
        // error stay in it, so a failure code does not mean an empty drawing.
        size_t entities;
    };
    const std::string head = Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "8", "0", "40", "2"});
    // The length has to be given because the literal contains zero bytes, at which the string
    // would otherwise end. It is 18 for the words, 2 for CR LF, 1 for 1A, 3 zeros, 7 for SECTION
    // and a last zero: 32.
    std::string binary("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0", 32);
    std::string garbage;
    // A formula instead of random numbers gives the same bytes in every run. As 7919 is odd, each
    // run of 256 bytes holds every byte value once, among them zero, CR and LF.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 256);
    const Case cases[] = {
        {"empty file", "", CDxfReader::kNoEntities, 0, 0},
        {"no ENTITIES", Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}), CDxfReader::kNoEntities, 0, 0},
        {"cut off inside ENTITIES", head, CDxfReader::kTruncated, 10, 1},
        {"group code without value", head + "0\nLINE\n8\n0\n10", CDxfReader::kTruncated, 15, 1},
        {"decimal comma", head + Dxf({"0", "LINE", "8", "0", "10", "1,5", "0", "ENDSEC"}), CDxfReader::kBadNumber, 16,
         1},
        {"text for a number", EntitiesSection({"0", "CIRCLE", "40", "abc"}), CDxfReader::kBadNumber, 8, 0},
        // Every spelling of a value that is no finite number fails as a word does.
        {"nan", EntitiesSection({"0", "CIRCLE", "10", "nan"}), CDxfReader::kBadNumber, 8, 0},
        {"NAN with a payload", EntitiesSection({"0", "CIRCLE", "10", "NAN(0x7)"}), CDxfReader::kBadNumber, 8, 0},
        {"-Infinity", EntitiesSection({"0", "LINE", "11", "-Infinity"}), CDxfReader::kBadNumber, 8, 0},
        {"+inf radius", EntitiesSection({"0", "CIRCLE", "40", "+inf"}), CDxfReader::kBadNumber, 8, 0},
        {"too large for a double", EntitiesSection({"0", "CIRCLE", "40", "1e400"}), CDxfReader::kBadNumber, 8, 0},
        {"cut off header", Dxf({"0", "SECTION", "2", "HEADER", "9", "$DIMTXT", "40", "1"}), CDxfReader::kTruncated, 8,
         0},
        {"binary DXF", binary, CDxfReader::kBinary, 1, 0},
        {"garbage bytes", garbage, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlainDrawing d;
        const LoadResult r = LoadText(d, c.text);
        // A code of -1 stands for any failure: what garbage fails with depends on where its bytes
        // happen to form lines, so only success is ruled out.
        if (c.code >= 0) {
            EXPECT_EQ(r.code, c.code);
        } else {
            EXPECT_NE(r.code, CDxfReader::kOk);
        }
        if (c.line) {
            EXPECT_EQ(r.line, c.line);
        }
        EXPECT_EQ(d.getCount(), c.entities);
    }
    CPlainDrawing d;
    EXPECT_EQ(Load(d, "/nonexistent/dir/file.dxf").code, CDxfReader::kCannotOpen);
}

namespace {

// Reads an ENTITIES section that holds the entity's groups between two good
// lines: the entity's group 0 is line 17 (the section's four lines and the
// first line's twelve come before it).
int ReadBetweenTwoLines(const std::vector<std::string>& entity, CPlainDrawing& d, CDxfReader& reader)
{
    const std::vector<std::string> good = {"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0"};
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // The good line is written on both sides, so finding two lines afterwards proves that the
    // reader picked up again at the right group after the entity.
    for (const std::vector<std::string>* part : {&good, &entity, &good})
        for (const std::string& g : *part)
            text += g + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    TempFile file(text);
    reader.SetPath(file.Path().c_str());
    // The temporary file has to exist until Read returns. The caller looks at the reader's lists
    // only afterwards, which is why drawing and reader are its own objects.
    return reader.Read(d);
}

} // namespace

TEST(DxfReader, EntitiesWithValuesBeyondTheBoundAreSkippedAndListed)
{
    // Each drawing: one entity whose values reach past 1e9 drawing units
    // between two good lines; the bad one is skipped, named by type and line.
    struct Case {
        const char* name;
        // The bound is inclusive: a radius of 1e9 is kept and 1.5e9 is not. It applies to what the
        // values lead to and not just to single numbers: 2000 columns at a spacing of 1e7 are each
        // within it, but the array reaches about 2e10.
        std::vector<std::string> groups;
        const char* type; // nullptr: within the bound, kept
    } cases[] = {
        {"coordinate 1e308", {"0", "LINE", "8", "0", "10", "1e308", "20", "0", "11", "1", "21", "0"}, "LINE"},
        {"radius", {"0", "CIRCLE", "8", "0", "10", "0", "20", "0", "40", "1.5e9"}, "CIRCLE"},
        {"radius at the bound", {"0", "CIRCLE", "8", "0", "10", "0", "20", "0", "40", "1e9"}, nullptr},
        {"bulge of 1e300",
         {"0", "LWPOLYLINE", "8", "0", "90", "2", "10", "0", "20", "0", "42", "1e300", "10", "1", "20", "0"},
         "LWPOLYLINE"},
        {"bulge of 1e300 on the closing segment",
         {"0", "LWPOLYLINE", "8", "0", "90", "2", "70", "1", "10", "0", "20", "0", "10", "1", "20", "0", "42", "1e300"},
         "LWPOLYLINE"},
        {"bulge of 1e300 behind the last vertex of an open polyline",
         {"0", "LWPOLYLINE", "8", "0", "90", "2", "10", "0", "20", "0", "10", "1", "20", "0", "42", "1e300"},
         nullptr},
        // Less than a half turn at a radius beyond the bound lies within a
        // few thousandths of its chord: read straight (below).
        {"bulge of 1e-8 on a chord of 600 (radius 1.5e10)",
         {"0", "LWPOLYLINE", "8", "0", "90", "2", "10", "0", "20", "0", "42", "1e-8", "10", "600", "20", "0"},
         nullptr},
        {"bulge of -1e-7 on a closing chord of 600 (radius 1.5e9)",
         {"0", "LWPOLYLINE", "8", "0", "90", "2", "70", "1", "10", "0", "20", "0", "10", "600", "20", "0", "42",
          "-1e-7"},
         nullptr},
        {"insert scale", {"0", "INSERT", "8", "0", "2", "B", "10", "0", "20", "0", "41", "1e12"}, "INSERT"},
        {"array extent", {"0", "INSERT", "8", "0", "2", "B", "70", "2000", "44", "1e7"}, "INSERT"},
        {"spline control point", {"0", "SPLINE", "8", "0", "10", "0", "20", "3e9"}, "SPLINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlainDrawing d;
        CDxfReader reader;
        // A skipped entity does not make the read fail. The code is kOk, and only the Skipped list
        // tells that something is missing from the drawing.
        ASSERT_EQ(ReadBetweenTwoLines(c.groups, d, reader), CDxfReader::kOk);
        EXPECT_EQ(::dxftest::Entities(d, kLine).size(), 2u);
        if (!c.type) {
            EXPECT_TRUE(reader.Skipped().empty());
            // In the kept polylines only the open one has a vertex at x = 1; no segment starts
            // there, so its bulge of 1e300 stays as written. In the others the radius is chord /
            // (4 * bulge) for so small a bulge, 600 / 4e-8 = 1.5e10, and the arc beyond the bound
            // is replaced by a straight segment with bulge 0.
            for (const auto* p : Entities<CPlainPolyline>(d, kPolyline))
                for (const CBulgeVertex& v : p->vertices)
                    EXPECT_EQ(v.bulge, v.x == 1 ? 1e300 : 0.0);
            continue;
        }
        ASSERT_EQ(reader.Skipped().size(), 1u);
        EXPECT_EQ(reader.Skipped()[0].type, c.type);
        // The section's four lines and the good line's twelve come before it.
        EXPECT_EQ(reader.Skipped()[0].line, 17);
    }
}

TEST(DxfReader, RationalSplinesWithAWeightThatIsNotPositiveAreLeftOutAndNamed)
{
    // A rational line of two points between two good lines; a weight of 0 or
    // below (on either point) gives no curve: the spline is left out and
    // named by its handle and line. A plain spline does not use its weights.
    struct Case {
        const char* name;
        // Group 70 is a sum of bits. 12 is 8 + 4, where 4 marks the spline as rational; 8 alone
        // leaves it plain, so its weight of 0 has no effect and the spline is kept.
        const char* flags;
        const char* first;
        const char* second;
        bool kept;
    } cases[] = {
        {"weight 0", "12", "1", "0", false},
        {"weight -1", "12", "-1", "1", false},
        {"weights above 0", "12", "0.5", "2", true},
        {"a plain spline's weight 0", "8", "0", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each 41 stands right after the point it belongs to. The knots 0, 0, 1, 1 fit degree 1
        // with two points (2 + 1 + 1 = 4), so the weights are the only thing that can make the
        // spline unusable.
        const std::vector<std::string> spline = {"0",     "SPLINE", "5",  "2F", "8",  "0",  "70",    c.flags, "71",
                                                 "1",     "72",     "4",  "73", "2",  "40", "0",     "40",    "0",
                                                 "40",    "1",      "40", "1",  "10", "5",  "20",    "6",     "41",
                                                 c.first, "10",     "7",  "20", "8",  "41", c.second};
        CPlainDrawing d;
        CDxfReader reader;
        ASSERT_EQ(ReadBetweenTwoLines(spline, d, reader), CDxfReader::kOk);
        EXPECT_EQ(::dxftest::Entities(d, kLine).size(), 2u);
        EXPECT_EQ(::dxftest::Entities(d, kSpline).size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_TRUE(reader.Warnings().empty());
            continue;
        }
        // Such a spline is reported in Warnings, with a kind of its own, and the read still ends
        // with kOk. A caller that looks at the return code alone would not notice the gap.
        ASSERT_EQ(reader.Warnings().size(), 1u);
        EXPECT_EQ(reader.Warnings()[0].kind, CDxfReader::Warning::kSplineWeight);
        EXPECT_EQ(reader.Warnings()[0].name, "2F");
        // The section's four lines and the good line's twelve come before it.
        EXPECT_EQ(reader.Warnings()[0].line, 17);
    }
}

TEST(DxfReader, NumbersIgnoreTheUserLocale)
{
    // A decimal comma locale must not change how "2.5" reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite what the pointer refers to,
    // and it is needed to restore the locale.
    const std::string saved = previous ? previous : "C";
    // Without the German locale the test would check nothing: it fails
    // instead (scripts/setup.sh generates de_DE.UTF-8).
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is not installed";
    // Noted now, while the German locale is active, but asserted only after the old one is back.
    const bool comma = std::string(std::localeconv()->decimal_point) == ",";
    CPlainDrawing d;
    // Besides the locale, the values try blanks on both sides, an exponent with a plus sign and a
    // number without a digit before the point.
    const LoadResult r =
        LoadText(d, EntitiesSection({"0", "CIRCLE", "8", "0", "40", "  2.5  ", "10", "1e+2", "20", "-.5"}));
    // The locale belongs to the whole process. It is restored before the next ASSERT, since one
    // that fails leaves the test at once and would leave the comma to the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(comma) << "de_DE.UTF-8 without a decimal comma";
    ASSERT_EQ(r.code, 0);
    auto c = ::dxftest::Entities(d, kCircle);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(Real(*c[0], 40), 2.5);
    EXPECT_EQ(Real(*c[0], 10), 100.0);
    EXPECT_EQ(Real(*c[0], 20), -0.5);
}

TEST(DxfReader, NumbersReadExactlyAsTheLibraryConvertsThem)
{
    // Plain decimals take a shortcut past from_chars; the result must be the
    // same double in every case, also at the edges of the shortcut (19
    // digits, 2^53, 22 decimals) and beyond them.
    std::vector<std::string> values = {
        "0",
        "-0",
        "-0.000000",
        "5.",
        ".5",
        "-.5",
        "0.1",
        "0.3",
        "1234.000000",
        "-98765.432100",
        "9007199254740992",
        "9007199254740993",
        "9007199254740992.5",
        "1234567890123456789",
        "12345678901234567890",
        "0.1234567890123456789",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "179769313486231570000",
        "1e-5",
        "2.5E+3",
        "000000000000000000012.5",
        "+7.25",
        "  3.5  ",
    };
    // A fixed start value makes the generated numbers the same in each run, so a failure can be
    // repeated. It must not be 0, from which the shifts and xors below would never get away.
    std::uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 400; ++i) {
        // Random digits with a point somewhere: from short coordinates to
        // mantissas too long for the shortcut.
        const int digits = 1 + int(next() % 21);
        // Runs from 0 to digits inclusive. With three digits, 0 gives ".123", 1 gives "1.23" and 3
        // gives "123."; the last is added after the loop, which ends before it reaches that
        // position.
        const int point = int(next() % unsigned(digits + 1));
        std::string v = next() % 2 ? "-" : "";
        for (int k = 0; k < digits; ++k) {
            if (k == point)
                v += '.';
            v += char('0' + next() % 10);
        }
        if (point == digits)
            v += '.';
        values.push_back(v);
    }
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // One ARC per value keeps arcs[i] and values[i] in step, which the comparison below relies on.
    for (const std::string& v : values)
        // An arc's start angle: a number without the bound of a size.
        text.append("0\nARC\n8\n0\n50\n").append(v).append("\n");
    text += "0\nENDSEC\n0\nEOF\n";
    CPlainDrawing d;
    ASSERT_EQ(LoadText(d, text).code, 0);
    const auto arcs = ::dxftest::Entities(d, kArc);
    // An equal count shows that no value made the reader drop its arc, so the pairs below are the
    // right ones.
    ASSERT_EQ(arcs.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        std::string v = values[i];
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        // from_chars accepts neither leading blanks nor a plus sign, while the reader takes both.
        // They are stepped over here so that the two convert the same digits.
        size_t b = v.find_first_not_of(' ');
        if (v[b] == '+')
            ++b;
        double want = 0;
        ASSERT_EQ(std::from_chars(v.data() + b, v.data() + v.size(), want).ec, std::errc()) << values[i];
        const double got = Real(*arcs[i], 50);
        // The bytes are compared because 0.0 == -0.0 holds: an equality test would let "-0" lose
        // its sign, and it would not show which of the two was read.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << values[i] << " gives " << got << ", not " << want;
    }
}

TEST(DxfReader, CodePagesOfOlderFiles)
{
    struct Case {
        // The version decides before the code page does: with AC1021 the bytes C3 A4 are taken as
        // UTF-8 although the file names ANSI_1252, which would turn them into two characters.
        const char* version;
        const char* codePage;
        // The name as bytes in the file; the next field is the same name in UTF-8. For ANSI_1251,
        // for example, the byte C4 is U+0414 and becomes D0 94.
        const char* rawLayer;
        const char* layer;
    } const cases[] = {
        {"AC1009", "ANSI_1252", "S\xE4ge", "S\xC3\xA4ge"},
        {"AC1015", "ANSI_1251", "\xC4\xE5\xF0\xE5\xE2\xEE", "\xD0\x94\xD0\xB5\xD1\x80\xD0\xB5\xD0\xB2\xD0\xBE"},
        {"AC1015", "ANSI_9999", "S\xE4ge", "S\xC3\xA4ge"}, // unknown code page: Windows-1252
        {"AC1021", "ANSI_1252", "S\xC3\xA4ge", "S\xC3\xA4ge"}, // UTF-8 from AC1021 on
        {"AC1015", "ANSI_1252", "A\\U+00C4\\U+D800x", "A\xC3\x84\\U+D800x"}, // a lone surrogate stays as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string text =
            Dxf({"0", "SECTION", "2", "HEADER",  "9", "$ACADVER", "1", c.version, "9", "$DWGCODEPAGE", "3", c.codePage,
                 "0", "ENDSEC",  "0", "SECTION", "2", "ENTITIES", "0", "LINE",    "8", c.rawLayer,     "0", "ENDSEC"});
        CPlainDrawing d;
        ASSERT_EQ(LoadText(d, text).code, 0);
        // No layer table is in the text, so the layer can only come from the LINE's group 8. It is
        // found only if that name was converted before the layer was created.
        EXPECT_NE(d.FindLayer(c.layer), nullptr);
    }
}

TEST(DxfReader, BaseNameAndDirectory)
{
    const std::string dir = std::string(MOX_TEST_DATA_DIR) + "/dxf";
    CPlainDrawing d;
    CDxfReader reader;
    // The base name is joined to the directory given to SetPath, so this reads eed.dxf in dir. In
    // the other tests SetPath is given the file itself and no base name is set.
    reader.SetBaseName("eed.anything"); // the extension is dropped; ".dxf" is used
    reader.SetPath(dir.c_str());
    EXPECT_EQ(reader.Read(d), 0);
    // The one line and two circles of the fixture, which shows that the right file was opened.
    EXPECT_EQ(d.getCount(), 3u);

    CPlainDrawing none;
    CDxfReader missing;
    missing.SetBaseName("no_such_drawing");
    missing.SetPath(dir.c_str());
    // The directory exists and only the file is missing; that gives the same code as a path that
    // does not exist at all.
    EXPECT_EQ(missing.Read(none), CDxfReader::kCannotOpen);
}
