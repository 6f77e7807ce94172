// Where entities land in the world, through the whole conversion by the real
// modules created by ProgID, against the world geometry that ezdxf computes
// for the same drawings (tests/data/make_geometry.py): entities whose points
// the DXF gives in world coordinates beside planar ones under the extrusion
// (0, 0, -1), curves in scaled blocks, nested mirrored and turned inserts,
// curves that the next element continues, and drawings whose entities stand
// in several ENTITIES sections.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/tests/TestSupport.h"
#include "app/conversion/tests/WrittenContours.h"
#include "platform/testing/ReadFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

// One case of a fixture: its cell, its start point and what ezdxf makes of
// its entity.
struct Expected {
    char kind = 0; // 'A' arc, 'C' circle, 'L' line, 'K' curve
    Pt centre, start, end;
    double radius = 0;
    int ccw = -1;
    std::vector<Pt> points; // curves
};
struct Case {
    std::string name;
    double x0, y0, x1, y1;
    Pt first;
    std::vector<Expected> parts;
};

std::vector<Case> ReadCases(const std::string& file)
{
    std::vector<Case> out;
    std::ifstream in(kData + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string tag;
        w >> tag;
        if (tag == "CASE") {
            Case c;
            w >> c.name >> c.x0 >> c.y0 >> c.x1 >> c.y1 >> c.first.x >> c.first.y;
            out.push_back(c);
            continue;
        }
        Expected e;
        if (tag == "ARC") {
            e.kind = 'A';
            w >> e.centre.x >> e.centre.y >> e.radius >> e.ccw >> e.start.x >> e.start.y >> e.end.x >> e.end.y;
        } else if (tag == "CIRCLE") {
            e.kind = 'C';
            w >> e.centre.x >> e.centre.y >> e.radius >> e.ccw;
        } else if (tag == "LINE") {
            e.kind = 'L';
            w >> e.start.x >> e.start.y >> e.end.x >> e.end.y;
        } else if (tag == "CURVE") {
            e.kind = 'K';
            w >> e.ccw;
        } else if (tag == "P") {
            Pt p;
            w >> p.x >> p.y;
            out.back().parts.back().points.push_back(p);
            continue;
        }
        out.back().parts.push_back(e);
    }
    return out;
}

double DistanceToPoints(Pt p, const std::vector<Pt>& line)
{
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(line.size());
    for (const Pt& q : line)
        pairs.emplace_back(q.x, q.y);
    return DistanceToPolyline(p.x, p.y, pairs);
}

// The written numbers carry three decimals: a point may be off by half a
// unit of the last decimal in each axis, a worked-out centre a little more.
constexpr double kWritten = 0.0008;
// The profile's sampling tolerance (the module's default) in world units.
constexpr double kTolerance = 0.01;
// What a sampled curve keeps to in world units: the tolerance, and the
// rounding of the written numbers (a curve in a block at scale 13.39 sampled
// in block units would be off by 13 times).
constexpr double kCurveBound = kTolerance + kWritten;

// Every point of ezdxf's curve lies within the tolerance of the elements
// (the sampling's measure: the curve's distance from its contour), and the
// elements run along the curve: each one's middle lies near it too.
void ExpectFollowsCurve(const std::vector<Element>& elements, const std::vector<Pt>& curve)
{
    double worst = 0;
    for (const Pt& p : curve) {
        double best = HUGE_VAL;
        for (const Element& el : elements)
            best = std::min(best, el.DistanceTo(p));
        worst = std::max(worst, best);
    }
    EXPECT_LT(worst, kCurveBound);
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_LT(DistanceToPoints(elements[i].At(0.5), curve), kCurveBound) << "element " << i;
}

// The largest distance from ezdxf's curve of any point of the elements, each
// element measured at a hundred points along it (its ends included).
double LargestDistanceAlong(const std::vector<Element>& elements, const std::vector<Pt>& curve)
{
    std::vector<std::pair<double, double>> line;
    line.reserve(curve.size());
    for (const Pt& q : curve)
        line.emplace_back(q.x, q.y);
    double worst = 0;
    for (const Element& el : elements) {
        for (int i = 0; i <= 100; ++i) {
            const Pt p = el.At(i / 100.0);
            worst = std::max(worst, DistanceToPolyline(p.x, p.y, line));
        }
    }
    return worst;
}

// Compares the contour with the case: exact elements (arcs, circles, lines)
// one by one in direction, centre and radius; a curve element by element,
// each within the tolerance of ezdxf's curve at its ends and in between,
// turning the curve's way; the contour's first point is the case's start.
void ExpectMatches(const Contour& c, const Case& k)
{
    SCOPED_TRACE(k.name);
    // A circle has no start of its own: a placement may begin it anywhere.
    if (k.parts.empty() || k.parts[0].kind != 'C')
        EXPECT_LT(Dist(c.first, k.first), kWritten);
    std::size_t at = 0;
    for (const Expected& e : k.parts) {
        if (e.kind == 'K') {
            ASSERT_LT(at, c.elements.size());
            ExpectFollowsCurve(std::vector<Element>(c.elements.begin() + long(at), c.elements.end()), e.points);
            for (; at < c.elements.size(); ++at) {
                const Element& el = c.elements[at];
                if (el.arc && e.ccw >= 0)
                    EXPECT_EQ(el.ccw, e.ccw == 1) << "element " << at;
            }
            EXPECT_LT(Dist(c.elements.back().end, e.points.back()), kWritten);
            continue;
        }
        if (e.kind == 'C') {
            // A circle is written as arcs around its centre, back to its start.
            ASSERT_LT(at, c.elements.size());
            for (; at < c.elements.size(); ++at) {
                const Element& el = c.elements[at];
                ASSERT_TRUE(el.arc) << "element " << at;
                EXPECT_NEAR(el.radius, e.radius, kWritten);
                EXPECT_LT(Dist(el.centre, e.centre), 4 * kWritten) << "element " << at;
                EXPECT_EQ(el.ccw, e.ccw == 1) << "element " << at;
            }
            EXPECT_LT(Dist(c.elements.back().end, c.first), kWritten);
            continue;
        }
        ASSERT_LT(at, c.elements.size()) << "missing element " << at;
        const Element& el = c.elements[at++];
        EXPECT_EQ(el.arc, e.kind == 'A') << "element " << at - 1;
        EXPECT_LT(Dist(el.start, e.start), kWritten) << "element " << at - 1;
        EXPECT_LT(Dist(el.end, e.end), kWritten) << "element " << at - 1;
        if (e.kind == 'A' && el.arc) {
            EXPECT_EQ(el.ccw, e.ccw == 1) << "element " << at - 1;
            EXPECT_NEAR(el.radius, e.radius, kWritten) << "element " << at - 1;
            EXPECT_LT(Dist(el.centre, e.centre), 4 * kWritten) << "element " << at - 1;
        }
    }
    EXPECT_EQ(at, c.elements.size()) << "elements beyond the case's entity";
}

class WorldGeometry : public ConversionFixture {
protected:
    WorldGeometry() : ConversionFixture("world") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        connection->MultipleDocuments(0); // each load replaces the drawing
    }

    // The workpiece from the layers, contours from the selections; the
    // curve precisions (options 4 and 5) where one is given, and the
    // contour rules' keywords.
    void LoadProfile(const std::vector<std::string>& workpiece, const std::vector<std::string>& contours,
                     const char* curvePrecision = nullptr, const std::string& keywords = "")
    {
        ProfileTree tree;
        BaseOptions(tree);
        if (curvePrecision) {
            tree.AddOption(4, nullptr)->SetValue(curvePrecision);
            tree.AddOption(5, nullptr)->SetValue(curvePrecision);
        }
        for (const std::string& select : workpiece)
            tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>(select, "P.DI=19"));
        postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<CSection>(5, 300));
        for (const std::string& select : contours)
            tree.AppendChild(section, std::make_unique<CRule>(select, "Macro=105" + keywords + ",P.TNO=7"));
        LoadProfileTree(editor.get(), tree, dir.path());
    }
    short Convert(const std::string& drawing)
    {
        if (!std::filesystem::exists(dir / drawing))
            CopyDrawing(drawing);
        return ConvertDrawing(*connection, *list, (dir / drawing).string());
    }
    std::string Mpr(const std::string& drawing)
    {
        std::string out;
        const std::string name = drawing.substr(0, drawing.rfind('.')) + ".mpr";
        for (char ch : mox::testing::readFile(mprDir / name))
            if (ch != '\r')
                out += ch;
        return out;
    }
    // Converts a drawing of cases (workpiece frame on WST from the origin)
    // and compares every case with the contour that starts in its cell, and
    // checks it further where `more` is given.
    void ExpectCases(const std::string& drawing, const std::string& expected,
                     const std::vector<std::string>& contourSelections,
                     const std::function<void(const Contour&, const Case&)>& more = nullptr)
    {
        const std::vector<Case> cases = ReadCases(expected);
        ASSERT_FALSE(cases.empty());
        LoadProfile({"Layer.WST"}, contourSelections);
        EXPECT_LT(Convert(drawing), 3);
        const std::string mpr = Mpr(drawing);
        const auto from = mpr.find("]1\n");
        ASSERT_NE(from, std::string::npos) << mpr.substr(0, 2000);
        const std::vector<Contour> contours = ReadContours(mpr.substr(from), {0, 0});
        EXPECT_EQ(contours.size(), cases.size());
        for (const Case& k : cases) {
            const Contour* found = nullptr;
            for (const Contour& c : contours)
                if (c.first.x > k.x0 && c.first.x < k.x1 && c.first.y > k.y0 && c.first.y < k.y1)
                    found = &c;
            if (!found) {
                ADD_FAILURE() << k.name << ": no contour starts in its cell";
                continue;
            }
            ExpectMatches(*found, k);
            if (more)
                more(*found, k);
        }
    }
};

// The arc of a case as drawn, from the fixture's own numbers.
Element DrawnArc(const Expected& e)
{
    Element a;
    a.arc = true;
    a.start = e.start;
    a.end = e.end;
    a.radius = e.radius;
    a.centre = e.centre;
    a.ccw = e.ccw == 1;
    a.sweep = SweepOf(a);
    return a;
}

double Number(const std::string& mpr, const std::string& key)
{
    const auto at = mpr.find("\n" + key + "=\"");
    return at == std::string::npos ? NAN : std::atof(mpr.c_str() + at + key.size() + 3);
}

// One entity of each kind with the extrusion (0, 0, -1), together with an
// anchor line for the workpiece: LINE, SPLINE, ELLIPSE (centre and axis) and
// a 3D polyline are placed by world coordinates, the planar ones (ARC,
// CIRCLE, both polylines, INSERT) in the object coordinate system.
// The workpiece's size shows where the entity went, the written contour
// (where the kind makes one) that it lies on ezdxf's geometry.
TEST_F(WorldGeometry, ExtrusionPlacesEachKindAsTheFormatSays)
{
    struct Kind {
        const char* layer;
        const char* contour; // selection of the contour rule, or none
    };
    const Kind kinds[] = {
        {"LINE", "Layer.LINE"},     {"SPLINE", "Layer.SPLINE"}, {"ELLIPSE", "Layer.ELLIPSE"},
        {"POLY3D", "Layer.POLY3D"}, {"ARC", "Layer.ARC"},       {"CIRCLE", "Layer.CIRCLE"},
        {"LWPOLY", "Layer.LWPOLY"}, {"POLY2D", "Layer.POLY2D"}, {"INSERT", "Layer.INSERT,Line,Arc"},
    };
    std::map<std::string, std::pair<std::array<double, 4>, std::vector<Pt>>> expected;
    {
        std::ifstream in(kData + "/extrusion.txt");
        std::string tag, layer;
        while (in >> tag >> layer) {
            auto& e = expected[layer];
            if (tag == "BOX") {
                in >> e.first[0] >> e.first[1] >> e.first[2] >> e.first[3];
            } else {
                Pt p;
                in >> p.x >> p.y;
                e.second.push_back(p);
            }
        }
    }
    ASSERT_EQ(expected.size(), std::size(kinds));
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.layer);
        const auto& [box, points] = expected.at(k.layer);
        LoadProfile({"Layer.ANCHOR", std::string("Layer.") + k.layer},
                    k.contour ? std::vector<std::string>{k.contour} : std::vector<std::string>{});
        EXPECT_LT(Convert("extrusion.dxf"), 2);
        const std::string mpr = Mpr("extrusion.dxf");
        EXPECT_NEAR(Number(mpr, "LA"), box[2] - box[0], 0.01) << mpr;
        EXPECT_NEAR(Number(mpr, "BR"), box[3] - box[1], 0.01) << mpr;
        if (!k.contour)
            continue;
        const auto from = mpr.find("]1\n");
        ASSERT_NE(from, std::string::npos) << mpr;
        const std::vector<Contour> contours = ReadContours(mpr.substr(from), {box[0], box[1]});
        ASSERT_EQ(contours.size(), 1u) << mpr;
        const Contour& c = contours[0];
        ASSERT_FALSE(c.elements.empty());
        EXPECT_LT(DistanceToPoints(c.first, points), kWritten);
        for (const Element& el : c.elements)
            for (double f : {0.0, 0.5, 1.0})
                EXPECT_LT(DistanceToPoints(el.At(f), points), kTolerance + kWritten) << f;
    }
}

// The same full ellipse, spline and bulged polyline, each in a block of its
// own, inserted at the scales 0.1, 1, 13.39 and -13.39 (mirrored): every
// placement's contour stays within the tolerance of ezdxf's curve in world
// units, the polyline's arcs exactly as ezdxf places them.
TEST_F(WorldGeometry, CurvesInScaledBlocksKeepTheToleranceInTheWorld)
{
    ExpectCases("scaled.dxf", "scaled.txt", {"Layer.ELL", "Layer.SPL", "Layer.BUL"});
}

// Generated chains of two and three nested inserts (x, y or both scales
// negative, turned by 0, 30, 90 or 180 degrees, the extrusion (0, 0, 1) or
// (0, 0, -1) at each level, block base points away from the origin) around
// an arc, a circle, a bulged polyline or an elliptic arc: every arc element's
// direction, centre and radius as ezdxf's virtual entities have them.
TEST_F(WorldGeometry, NestedInsertsPlaceArcsAsTheVirtualEntities)
{
    ExpectCases("nested.dxf", "nested.txt", {"Layer.K"});
}

// Elliptic arcs and splines of fit points, each continued by a line from its
// end: the curve's elements begin at its start and end exactly at its end,
// where the line goes on, with no short bridging element between.
TEST_F(WorldGeometry, CurvesEndWhereTheNextElementBegins)
{
    const std::vector<Case> cases = ReadCases("curve_ends.txt");
    ASSERT_FALSE(cases.empty());
    LoadProfile({"Layer.WST"}, {"Layer.K"});
    EXPECT_LT(Convert("curve_ends.dxf"), 3);
    const std::string mpr = Mpr("curve_ends.dxf");
    const auto from = mpr.find("]1\n");
    ASSERT_NE(from, std::string::npos);
    const std::vector<Contour> contours = ReadContours(mpr.substr(from), {0, 0});
    EXPECT_EQ(contours.size(), cases.size());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<Pt>& curve = k.parts.at(0).points;
        const Contour* found = nullptr;
        for (const Contour& c : contours)
            if (Dist(c.first, curve.front()) < 0.01 || Dist(c.first, curve.back()) < 0.01)
                found = &c;
        ASSERT_TRUE(found);
        // The contour may run either way; in curve direction it is the curve,
        // then the line of 5.
        std::vector<Element> els = found->elements;
        ASSERT_GE(els.size(), 2u);
        if (Dist(found->first, curve.front()) >= 0.01) {
            std::reverse(els.begin(), els.end());
            for (Element& e : els) {
                std::swap(e.start, e.end);
                e.sweep = -e.sweep;
                e.ccw = !e.ccw;
            }
        }
        const Element line = els.back();
        els.pop_back();
        EXPECT_FALSE(line.arc);
        EXPECT_NEAR(Dist(line.start, line.end), 5.0, 2 * kWritten);
        EXPECT_LT(Dist(els.front().start, curve.front()), kWritten);
        EXPECT_LT(Dist(els.back().end, curve.back()), kWritten);
        ExpectFollowsCurve(els, curve);
        // No short element bridges the curve's last point and its end.
        EXPECT_GT(Dist(els.back().start, els.back().end), 0.01);
    }
}

// An ellipse near a circle (semi-axes 21.6 and 19.1, its major axis at 138
// degrees) sampled at the tolerance, in model space and in a block inserted
// at the scales 2 and 13.39: every point of every written arc and line, not
// only its ends, lies within the tolerance of ezdxf's curve (flattened at
// 0.0002) and the half unit of the written third decimal.
TEST_F(WorldGeometry, EveryPointOfAFittedElementKeepsTheTolerance)
{
    ASSERT_EQ(ReadCases("ellipse_fit.txt").size(), 6u);
    ExpectCases("ellipse_fit.dxf", "ellipse_fit.txt", {"Layer.K"}, [](const Contour& c, const Case& k) {
        EXPECT_LE(LargestDistanceAlong(c.elements, k.parts.at(0).points), kTolerance + 0.0005);
    });
}

// Curves as exporters draw them (tests/data/make_drawn_curves.py): ellipses
// of ratio 1 (a quarter at R 50 and R 150, a turned axis with the parameters
// 0.3 .. 1.9, a full and a half one) and of the ratios 0.9999 and 0.99; an
// ARC, a circle of two bulge-1 segments, a CIRCLE, a SPLINE and an elliptic
// arc in blocks inserted at different X and Y scales, also mirrored, turned
// and under the extrusion (0, 0, -1), which makes circles and arcs
// elliptic. Every point of every written element, rebuilt as a machine does,
// lies within the tolerance of ezdxf's curve and every point of the curve
// within it of the elements, from the curve's start to its end.
TEST_F(WorldGeometry, CurvesAreWrittenAsDrawnAlsoInStretchedBlocks)
{
    ASSERT_EQ(ReadCases("drawn_curves.txt").size(), 18u);
    ExpectCases("drawn_curves.dxf", "drawn_curves.txt", {"Layer.K"}, [](const Contour& c, const Case& k) {
        EXPECT_LE(LargestDistanceAlong(c.elements, k.parts.at(0).points), kCurveBound);
    });
}

// A circle that its insert stretches (a hinge cup of 35 in a block inserted
// with the scales 2 and 1, an oval of 70 x 35) is no round hole: the
// drilling leaves it out with a warning that names it and its layer, and
// the run ends with status 2. The round holes beside it, one in a block of
// the scale 2, are drilled as drawn.
TEST_F(WorldGeometry, AStretchedCircleIsNotDrilledRound)
{
    ProfileTree tree;
    BaseOptions(tree);
    tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>("Layer.WST", "P.DI=19"));
    postproc::ProfileNode& drill = tree.PlaceSection(std::make_unique<CSection>(3, 200));
    tree.AppendChild(drill, std::make_unique<CRule>("Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"));
    LoadProfileTree(editor.get(), tree, dir.path());
    EXPECT_EQ(Convert("oval_holes.dxf"), 2);
    const std::string mpr = Mpr("oval_holes.dxf");
    std::vector<std::array<double, 3>> holes; // XA, YA, DU of each macro 102
    for (auto at = mpr.find("<102"); at != std::string::npos; at = mpr.find("<102", at + 1)) {
        const std::string macro = mpr.substr(at, mpr.find("\n<", at + 1) - at);
        holes.push_back({Number(macro, "XA"), Number(macro, "YA"), Number(macro, "DU")});
    }
    std::sort(holes.begin(), holes.end());
    ASSERT_EQ(holes.size(), 2u) << mpr;
    EXPECT_EQ(holes[0], (std::array<double, 3>{100, 100, 8})) << mpr;
    EXPECT_EQ(holes[1], (std::array<double, 3>{400, 100, 16})) << mpr;
    const std::vector<std::string> warnings = list->At(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Kreis auf Layer [BOHR] wird nicht gebohrt: die Einfügung (Skalierung X 2, Y 1) macht "
                               "aus ihm eine Ellipse, keine runde Bohrung (Entity "),
              std::string::npos)
        << warnings[0];
}

// The workpiece taken from one curve has the curve's own box, within the
// rounding of the written numbers, not the box of its fitted arcs (which
// bulge beyond it by up to the precision, here a coarse 0.1): a Bezier
// spline whose top lies at y = 341.6, a spline of five control points and a
// turned elliptic arc, against their boxes from 400,000 of ezdxf's points
// each.
TEST_F(WorldGeometry, TheWorkpieceOfACurveIsTheCurvesBox)
{
    std::ifstream in(kData + "/curve_boxes.txt");
    std::string tag, layer;
    double box[4];
    int layers = 0;
    while (in >> tag >> layer >> box[0] >> box[1] >> box[2] >> box[3]) {
        SCOPED_TRACE(layer);
        ++layers;
        LoadProfile({"Layer." + layer}, {}, "0.1");
        EXPECT_LT(Convert("curve_boxes.dxf"), 2);
        const std::string mpr = Mpr("curve_boxes.dxf");
        EXPECT_NEAR(Number(mpr, "LA"), box[2] - box[0], 0.0006) << mpr;
        EXPECT_NEAR(Number(mpr, "BR"), box[3] - box[1], 0.0006) << mpr;
    }
    EXPECT_EQ(layers, 3);
}

// A closed periodic cubic spline of seven Bezier pieces, the drawing's only
// entity: all its control points at z = 0, each piece's last one repeated as
// the next piece's first, every inner knot four-fold; plain, and rational
// with weights that differ at the repeated points. It is planar: the
// workpiece takes its box, and its contour runs along ezdxf's curve from its
// start back to it.
TEST_F(WorldGeometry, ASplineOfRepeatedControlPointsIsPlanar)
{
    LoadProfile({"Layer.KONTUR"}, {"Layer.KONTUR"});
    for (const std::string name : {"spline_bezier", "spline_bezier_rational"}) {
        SCOPED_TRACE(name);
        const std::vector<Case> cases = ReadCases(name + ".txt");
        ASSERT_EQ(cases.size(), 1u);
        const Case& k = cases[0];
        const std::vector<Pt>& curve = k.parts.at(0).points;
        list->messages.clear();
        EXPECT_LT(Convert(name + ".dxf"), 2);
        EXPECT_FALSE(list->Has("nicht komplett in der XY-Ebene"));
        const std::string mpr = Mpr(name + ".dxf");
        auto [xs, xe] = std::minmax_element(curve.begin(), curve.end(), [](Pt a, Pt b) { return a.x < b.x; });
        auto [ys, ye] = std::minmax_element(curve.begin(), curve.end(), [](Pt a, Pt b) { return a.y < b.y; });
        EXPECT_NEAR(Number(mpr, "LA"), xe->x - xs->x, 0.01) << mpr;
        EXPECT_NEAR(Number(mpr, "BR"), ye->y - ys->y, 0.01) << mpr;
        const auto from = mpr.find("]1\n");
        ASSERT_NE(from, std::string::npos) << mpr;
        // The workpiece's zero point is the corner of its own box: the
        // contour is placed in the world by its first point, the curve's start.
        const std::vector<Contour> placed = ReadContours(mpr.substr(from), {0, 0});
        ASSERT_EQ(placed.size(), 1u) << mpr;
        const std::vector<Contour> contours =
            ReadContours(mpr.substr(from), {k.first.x - placed[0].first.x, k.first.y - placed[0].first.y});
        ExpectMatches(contours[0], k);
        ASSERT_FALSE(contours[0].elements.empty());
        EXPECT_LT(Dist(contours[0].elements.back().end, k.first), kWritten);
    }
}

// Lines in three ENTITIES sections (10, 8 and 7 lines, 0 to 240 apart) are
// all read, in file order, and the load says how many sections it joined.
TEST_F(WorldGeometry, EntitiesOfEverySectionAreRead)
{
    LoadProfile({"Layer.L"}, {});
    CopyDrawing("sections.dxf");
    list->messages.clear();
    ASSERT_TRUE(connection->LoadDrawing((dir / "sections.dxf").string(), 2));
    EXPECT_TRUE(list->Has("aus 3 Entity-Sektionen")) << "a warning naming the sections joined";
    EXPECT_EQ(list->At(2).size(), 1u);
    EXPECT_TRUE(list->At(3).empty());
    EXPECT_LT(CConversionRun(*connection).Convert(), 2);
    const std::string mpr = Mpr("sections.dxf");
    EXPECT_NEAR(Number(mpr, "LA"), 100, 0.001) << mpr;
    EXPECT_NEAR(Number(mpr, "BR"), 240, 0.001) << mpr;
}

// Arcs of 179, 179.9, 180, 180.1, 181, 270 and 359 degrees, counter-clockwise
// with a level chord and clockwise from odd angles, at the radii 0.5,
// 7.43337, 100 and 2681.667: each contour is rebuilt from the written
// numbers as a machine does (the centre from the ends, R and DS), and every
// element, at its middle and at points all along it, lies within the
// tolerance of the drawn arc; together the elements run the drawn arc's way
// from its start to its end. The tolerance is the profile's curve precision:
// 0.01 (the drawing document's start value) and 0.002; with "@" (every
// value after a contour's start written as the step from the last point)
// 0.01 again.
TEST_F(WorldGeometry, ArcsNearAHalfCircleKeepTheToleranceAsAMachineRebuildsThem)
{
    const std::vector<Case> cases = ReadCases("half_arcs.txt");
    ASSERT_EQ(cases.size(), 56u);
    struct Precision {
        const char* option;
        double tolerance;
        const char* keywords;
    };
    // The precisions are the drawing module's own settings, kept from one
    // profile to the next where a profile gives none: each round gives its
    // own, and the last one leaves the module's start value for the tests
    // after this one.
    for (const Precision p :
         {Precision{"0.01", kTolerance, ""}, Precision{"0.002", 0.002, ""}, Precision{"0.01", kTolerance, ",@"}}) {
        SCOPED_TRACE(std::to_string(p.tolerance) + p.keywords);
        LoadProfile({"Layer.WST"}, {"Layer.K"}, p.option, p.keywords);
        EXPECT_LT(Convert("half_arcs.dxf"), 2);
        const std::string mpr = Mpr("half_arcs.dxf");
        const auto from = mpr.find("]1\n");
        ASSERT_NE(from, std::string::npos) << mpr.substr(0, 2000);
        EXPECT_EQ(mpr.find("X=@", from) != std::string::npos, *p.keywords != 0);
        const std::vector<Contour> contours = ReadContours(mpr.substr(from), {0, 0});
        EXPECT_EQ(contours.size(), cases.size());
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            const Contour* found = nullptr;
            for (const Contour& c : contours)
                if (c.first.x > k.x0 && c.first.x < k.x1 && c.first.y > k.y0 && c.first.y < k.y1)
                    found = &c;
            ASSERT_TRUE(found) << "no contour starts in its cell";
            ASSERT_EQ(k.parts.size(), 1u);
            const Element drawn = DrawnArc(k.parts[0]);
            ASSERT_FALSE(found->elements.empty());
            EXPECT_LT(Dist(found->first, drawn.start), kWritten);
            EXPECT_LT(Dist(found->elements.back().end, drawn.end), kWritten);
            double worst = 0, sweep = 0;
            for (std::size_t i = 0; i < found->elements.size(); ++i) {
                const Element& el = found->elements[i];
                ASSERT_TRUE(el.arc) << "element " << i;
                EXPECT_EQ(el.ccw, drawn.ccw) << "element " << i;
                EXPECT_LE(drawn.DistanceTo(el.At(0.5)), p.tolerance) << "the middle of element " << i;
                for (int j = 0; j <= 64; ++j)
                    worst = std::max(worst, drawn.DistanceTo(el.At(j / 64.0)));
                sweep += el.sweep;
            }
            EXPECT_LE(worst, p.tolerance) << found->elements.size() << " elements";
            // Measured about each rebuilt centre, which may lie the tolerance
            // away from the drawn one.
            EXPECT_NEAR(sweep, drawn.sweep, 2 * (p.tolerance + kWritten) / drawn.radius + 0.001);
        }
    }
}

// An ellipse 2 x 1 drawn in inches, converted with the scale 25.4 (option
// 9): its contour keeps the curve precision in the program's millimetres
// against ezdxf's ellipse, both ways, as a curve drawn in millimetres does.
TEST_F(WorldGeometry, CurvesOfADrawingInInchesKeepThePrecisionInMillimetres)
{
    std::vector<Pt> curve;
    {
        std::ifstream in(kData + "/units_ellipse.txt");
        for (Pt p; in >> p.x >> p.y;)
            curve.push_back({p.x * 25.4, p.y * 25.4});
    }
    ASSERT_GT(curve.size(), 50u);
    ProfileTree tree;
    BaseOptions(tree);
    tree.AddOption(9, nullptr)->SetValue("25.4");
    tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>("Layer.WST", "P.DI=19"));
    postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<CSection>(5, 300));
    tree.AppendChild(section, std::make_unique<CRule>("Layer.KONTUR", "Macro=105,P.TNO=7"));
    LoadProfileTree(editor.get(), tree, dir.path());
    EXPECT_LT(Convert("units_inch.dxf"), 2);
    const std::string mpr = Mpr("units_inch.dxf");
    const auto from = mpr.find("]1\n");
    ASSERT_NE(from, std::string::npos) << mpr;
    const std::vector<Contour> contours = ReadContours(mpr.substr(from), {0, 0});
    ASSERT_EQ(contours.size(), 1u) << mpr;
    ExpectFollowsCurve(contours[0].elements, curve);
    EXPECT_LT(LargestDistanceAlong(contours[0].elements, curve), kCurveBound);
}

} // namespace
