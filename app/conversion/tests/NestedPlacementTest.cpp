// Blocks placed in blocks, through the whole conversion by the real modules
// created by ProgID, on drawings that ezdxf wrote
// (tests/data/make_nested_placements.py): a row per chain of inserts (a
// stretch around a turn, a turn around a stretch, mirrors around a turn,
// stretches that cancel, stretches that make a hole an oval, three levels,
// MINSERTs, a side panel and a door's hinge), each placing a saw line, an
// arc, a hole and an outline (the workpiece). What a machine rebuilds from
// the written numbers lies where the inserts' matrices, composed as
// matrices, place the drawn elements.

#include "app/conversion/tests/TestSupport.h"
#include "app/conversion/tests/WrittenContours.h"
#include "platform/testing/ReadFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

using Macro = std::map<std::string, std::string>;

struct Curve {
    std::string what; // "arc" or "outline"
    double radius = 0; // an arc that stays an arc: its radius
    std::vector<Pt> points;
};

// One row of nest_placements.txt: the drawing and its elements as placed.
struct Row {
    std::string name, drawing;
    std::array<double, 4> box{}; // the outlines' box: the workpiece
    std::vector<std::array<double, 4>> saws; // start and end
    std::vector<std::array<double, 3>> holes; // centre and diameter
    std::vector<std::array<double, 4>> ovals; // centre, smallest and largest diameter
    std::vector<Curve> curves;
};

std::vector<Row> ReadRows()
{
    std::vector<Row> rows;
    std::ifstream in(kData + "/nest_placements.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string tag;
        w >> tag;
        if (tag == "ROW") {
            rows.emplace_back();
            w >> rows.back().name >> rows.back().drawing;
            continue;
        }
        if (rows.empty())
            continue;
        Row& r = rows.back();
        if (tag == "BOX") {
            w >> r.box[0] >> r.box[1] >> r.box[2] >> r.box[3];
        } else if (tag == "SAW") {
            auto& s = r.saws.emplace_back();
            w >> s[0] >> s[1] >> s[2] >> s[3];
        } else if (tag == "HOLE") {
            auto& h = r.holes.emplace_back();
            w >> h[0] >> h[1] >> h[2];
        } else if (tag == "OVAL") {
            auto& o = r.ovals.emplace_back();
            w >> o[0] >> o[1] >> o[2] >> o[3];
        } else if (tag == "CURVE") {
            Curve& c = r.curves.emplace_back();
            w >> c.what >> c.radius;
        } else if (tag == "P" && !r.curves.empty()) {
            Pt p;
            w >> p.x >> p.y;
            r.curves.back().points.push_back(p);
        }
    }
    return rows;
}

double Num(const Macro& m, const char* tag)
{
    const auto it = m.find(tag);
    return it == m.end() ? NAN : std::atof(it->second.c_str());
}

// The written numbers carry three decimals: a point may be off by half a
// unit of the last decimal in each axis.
constexpr double kWritten = 0.0008;
// What a curve fitted in world units keeps to: the drawing module's curve
// precision, the written decimals, and the chords of the expected points.
constexpr double kCurveBound = 0.01 + kWritten + 0.0005;

double DistanceToCurve(Pt p, const std::vector<Pt>& curve)
{
    std::vector<std::pair<double, double>> line;
    line.reserve(curve.size());
    for (const Pt& q : curve)
        line.emplace_back(q.x, q.y);
    return DistanceToPolyline(p.x, p.y, line);
}

// The largest distance of the contour's elements (each at 32 points along
// it) from the curve, and of the curve's points from the elements.
std::pair<double, double> Deviations(const Contour& c, const std::vector<Pt>& curve)
{
    double off = 0, missed = 0;
    for (const Element& el : c.elements)
        for (int i = 0; i <= 32; ++i)
            off = std::max(off, DistanceToCurve(el.At(i / 32.0), curve));
    for (const Pt& p : curve) {
        double best = HUGE_VAL;
        for (const Element& el : c.elements)
            best = std::min(best, el.DistanceTo(p));
        missed = std::max(missed, best);
    }
    return {off, missed};
}

class NestedPlacement : public ConversionFixture {
protected:
    NestedPlacement() : ConversionFixture("nested") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        connection->MultipleDocuments(0); // each load replaces the drawing
        ProfileTree tree;
        BaseOptions(tree);
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>("Layer.WST", "P.DI=19"));
        tree.AppendChild(tree.PlaceSection(std::make_unique<CSection>(3, 103)),
                         std::make_unique<CRule>("Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"));
        tree.AppendChild(tree.PlaceSection(std::make_unique<CSection>(4, 104)),
                         std::make_unique<CRule>("Layer.SAW", "Macro=109"));
        postproc::ProfileNode& contours = tree.PlaceSection(std::make_unique<CSection>(5, 105));
        for (const char* select : {"Layer.K", "Layer.WST"})
            tree.AppendChild(contours, std::make_unique<CRule>(select, "Macro=105,P.TNO=7"));
        LoadProfileTree(editor.get(), tree, dir.path());
    }
    short Convert(const std::string& drawing)
    {
        CopyDrawing(drawing);
        return ConvertDrawing(*connection, *list, (dir / drawing).string());
    }
    std::string Mpr(const std::string& drawing)
    {
        std::string out;
        for (char ch : mox::testing::readFile(mprDir / (drawing.substr(0, drawing.rfind('.')) + ".mpr")))
            if (ch != '\r')
                out += ch;
        return out;
    }
};

// Every row: the workpiece is the placed outlines' box; each saw line, each
// round hole (centre and diameter, also where holes join a row) and each
// contour (the arc and the outline, one contour each) lies where the
// composed matrices place it, a curve that the placement stretches fitted
// within the curve precision in world units, one that it keeps round
// written as one arc of its radius. A hole that the placement makes an oval
// is not drilled: a warning names the stretches of its placement (the
// oval's diameters over the drawn one) and the run ends with status 2.
TEST_F(NestedPlacement, EveryElementLiesWhereTheComposedInsertsPlaceIt)
{
    const std::vector<Row> rows = ReadRows();
    ASSERT_EQ(rows.size(), 12u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const short status = Convert(row.drawing);
        if (row.ovals.empty())
            EXPECT_LT(status, 2);
        else
            EXPECT_EQ(status, 2);
        const std::string mpr = Mpr(row.drawing);
        const std::vector<Macro> piece = MacrosOf(mpr, "100");
        ASSERT_EQ(piece.size(), 1u) << mpr;
        EXPECT_NEAR(Num(piece[0], "LA"), row.box[2] - row.box[0], 0.001);
        EXPECT_NEAR(Num(piece[0], "BR"), row.box[3] - row.box[1], 0.001);
        // The program's zero point is the workpiece's lower left corner.
        const Pt origin{row.box[0], row.box[1]};

        const std::vector<Macro> saws = MacrosOf(mpr, "109");
        EXPECT_EQ(saws.size(), row.saws.size()) << mpr;
        for (const auto& s : row.saws) {
            int found = 0;
            for (const Macro& m : saws) {
                const Pt a{Num(m, "XA") + origin.x, Num(m, "YA") + origin.y};
                const Pt b{Num(m, "XE") + origin.x, Num(m, "YE") + origin.y};
                const Pt p{s[0], s[1]}, q{s[2], s[3]};
                found += (Dist(a, p) < kWritten && Dist(b, q) < kWritten)
                         || (Dist(a, q) < kWritten && Dist(b, p) < kWritten);
            }
            EXPECT_EQ(found, 1) << "saw line " << s[0] << " " << s[1] << " " << s[2] << " " << s[3] << "\n" << mpr;
        }

        // Each hole as a machine drills it: a row's from its first one, its
        // count (AN), pitch (AB) and angle (WI).
        std::vector<std::array<double, 3>> drilled;
        for (const Macro& m : MacrosOf(mpr, "102")) {
            const int n = m.count("AN") ? int(Num(m, "AN")) : 1;
            const double ab = m.count("AB") ? Num(m, "AB") : 0, wi = m.count("WI") ? Num(m, "WI") * M_PI / 180 : 0;
            for (int i = 0; i < n; ++i)
                drilled.push_back({Num(m, "XA") + origin.x + i * ab * std::cos(wi),
                                   Num(m, "YA") + origin.y + i * ab * std::sin(wi), Num(m, "DU")});
        }
        EXPECT_EQ(drilled.size(), row.holes.size()) << mpr;
        for (const auto& h : row.holes) {
            int found = 0;
            for (const auto& d : drilled)
                found += Dist({d[0], d[1]}, {h[0], h[1]}) < kWritten && std::fabs(d[2] - h[2]) < 0.001;
            EXPECT_EQ(found, 1) << "hole " << h[0] << " " << h[1] << " " << h[2] << "\n" << mpr;
        }
        std::vector<std::string> ovals;
        for (const std::string& w : list->At(2))
            if (w.find("Kreis auf Layer [BOHR] wird nicht gebohrt: die Einfügung (Skalierung X ") != std::string::npos)
                ovals.push_back(w);
        ASSERT_EQ(ovals.size(), row.ovals.size());
        for (std::size_t i = 0; i < ovals.size(); ++i) {
            // The scales named are the stretches that make the block's hole
            // of 8 the oval.
            const std::string& w = ovals[i];
            const std::size_t x = w.find("Skalierung X "), y = w.find(", Y ", x);
            double a = std::fabs(std::atof(w.c_str() + x + 13)), b = std::fabs(std::atof(w.c_str() + y + 4));
            if (a > b)
                std::swap(a, b);
            EXPECT_NEAR(8 * a, row.ovals[i][2], 0.001) << w;
            EXPECT_NEAR(8 * b, row.ovals[i][3], 0.001) << w;
        }

        const auto from = mpr.find("]1\n");
        ASSERT_NE(from, std::string::npos) << mpr;
        const std::vector<Contour> contours = ReadContours(mpr.substr(from), origin);
        EXPECT_EQ(contours.size(), row.curves.size()) << mpr.substr(from);
        for (const Curve& curve : row.curves) {
            SCOPED_TRACE(curve.what);
            const Contour* best = nullptr;
            std::pair<double, double> deviation{HUGE_VAL, HUGE_VAL};
            for (const Contour& c : contours) {
                if (c.elements.empty())
                    continue;
                const auto d = Deviations(c, curve.points);
                if (std::max(d.first, d.second) < std::max(deviation.first, deviation.second)) {
                    best = &c;
                    deviation = d;
                }
            }
            ASSERT_TRUE(best) << mpr.substr(from);
            EXPECT_LT(deviation.first, kCurveBound) << "the elements stray from the curve";
            EXPECT_LT(deviation.second, kCurveBound) << "the elements miss part of the curve";
            if (curve.radius > 0) {
                ASSERT_EQ(best->elements.size(), 1u);
                EXPECT_TRUE(best->elements[0].arc);
                EXPECT_NEAR(best->elements[0].radius, curve.radius, kWritten);
            }
        }
    }
}

// The shop's reports, as drawn: the saw line of a block turned by 30
// degrees inside one stretched (2, 1) at (500, 400) runs from (493.397,
// 305.718) to (666.603, 355.718); a side panel turned by a quarter inside a
// block stretched 1.05 along X is a workpiece of 420 x 600; a hole of 8
// turned by a quarter at (1, 2) inside (2, 1) is an oval of 8 x 32, not a
// hole of 16.
TEST_F(NestedPlacement, TheShopsReportsAreAsDrawn)
{
    std::map<std::string, Row> rows;
    for (Row& r : ReadRows())
        rows[r.name] = r;
    ASSERT_EQ(rows.count("stretch_rotate") + rows.count("side_panel") + rows.count("oval"), 3u);
    {
        const Row& r = rows["stretch_rotate"];
        Convert(r.drawing);
        const std::vector<Macro> saws = MacrosOf(Mpr(r.drawing), "109");
        ASSERT_EQ(saws.size(), 1u);
        EXPECT_NEAR(Num(saws[0], "XA") + r.box[0], 493.397, kWritten);
        EXPECT_NEAR(Num(saws[0], "YA") + r.box[1], 305.718, kWritten);
        EXPECT_NEAR(Num(saws[0], "XE") + r.box[0], 666.603, kWritten);
        EXPECT_NEAR(Num(saws[0], "YE") + r.box[1], 355.718, kWritten);
    }
    {
        const Row& r = rows["side_panel"];
        Convert(r.drawing);
        const std::vector<Macro> piece = MacrosOf(Mpr(r.drawing), "100");
        ASSERT_EQ(piece.size(), 1u);
        EXPECT_EQ(Num(piece[0], "LA"), 420);
        EXPECT_EQ(Num(piece[0], "BR"), 600);
    }
    {
        const Row& r = rows["oval"];
        EXPECT_EQ(Convert(r.drawing), 2);
        EXPECT_TRUE(MacrosOf(Mpr(r.drawing), "102").empty());
        ASSERT_EQ(r.ovals.size(), 1u);
        EXPECT_NEAR(r.ovals[0][2], 8, 1e-6);
        EXPECT_NEAR(r.ovals[0][3], 32, 1e-6);
        EXPECT_EQ(list->At(2).size(), 1u);
    }
}

} // namespace
