// Elements that a conversion cannot hold as XY geometry, and polylines as
// exporters write them, through the whole conversion by the real modules
// created by ProgID: each drawing (tests/data/make_left_out.py, written by
// ezdxf) converted with an outline rule, a drilling rule and a contour rule;
// the workpiece, the holes and the contour as a machine rebuilds them from
// the written numbers against ezdxf's geometry, the status and the words of
// the warning that names what was left out.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/tests/TestSupport.h"
#include "platform/testing/ReadFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
namespace fs = std::filesystem;

namespace {

using Points = std::vector<std::pair<double, double>>;

struct Drawn {
    Points holes;
    Points outline;
};

std::map<std::string, Drawn> ReadDrawn()
{
    std::map<std::string, Drawn> out;
    std::ifstream in(kData + "/left_out.txt");
    std::string kind, name;
    double x = 0, y = 0;
    while (in >> kind >> name >> x >> y)
        (kind == "HOLE" ? out[name].holes : out[name].outline).emplace_back(x, y);
    return out;
}

// The values of a key in the order the MPR file writes them.
std::vector<double> Values(const std::string& mpr, const std::string& key)
{
    std::vector<double> values;
    for (std::size_t at = mpr.find("\n" + key + "=\""); at != std::string::npos;
         at = mpr.find("\n" + key + "=\"", at + 1))
        values.push_back(std::atof(mpr.c_str() + at + key.size() + 3));
    return values;
}

// The holes of the vertical drillings (macro 102) as a machine rebuilds
// them: the first at XA, YA, a row's further ones AB apart at the angle WI.
Points Holes(const std::string& mpr)
{
    Points holes;
    for (std::size_t at = mpr.find("\n<102\n"); at != std::string::npos; at = mpr.find("\n<102\n", at + 1)) {
        const std::string macro = mpr.substr(at, mpr.find("\n<", at + 1) - at);
        const std::vector<double> xa = Values(macro, "XA"), ya = Values(macro, "YA");
        const std::vector<double> an = Values(macro, "AN"), ab = Values(macro, "AB"), wi = Values(macro, "WI");
        if (xa.empty() || ya.empty())
            continue;
        const int count = an.empty() ? 1 : int(an[0]);
        const double step = ab.empty() ? 0 : ab[0], angle = (wi.empty() ? 0 : wi[0]) * M_PI / 180;
        for (int k = 0; k < count; ++k)
            holes.emplace_back(xa[0] + k * step * std::cos(angle), ya[0] + k * step * std::sin(angle));
    }
    return holes;
}

// The end points of the elements of the first contour (its lines and arcs).
Points ContourEnds(const std::string& mpr) { return ContourSectionPoints(mpr); }

class LeftOut : public ConversionFixture {
protected:
    LeftOut() : ConversionFixture("left-out") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        connection->MultipleDocuments(0); // each load replaces the drawing
        postproc::ProfileTree tree;
        BaseOptions(tree);
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<postproc::CRule>("Layer.KONTUR", "P.DI=19"));
        postproc::ProfileNode& drill = tree.PlaceSection(std::make_unique<postproc::CSection>(3, 200));
        tree.AppendChild(drill, std::make_unique<postproc::CRule>("Circle,Layer.BOHRUNG", "Macro=102,P.TNO=1"));
        postproc::ProfileNode& contour = tree.PlaceSection(std::make_unique<postproc::CSection>(5, 300));
        tree.AppendChild(contour, std::make_unique<postproc::CRule>("Layer.KONTUR", "Macro=105,P.TNO=7"));
        LoadProfileTree(editor.get(), tree, dir.path());
    }

    // The drawing loaded and converted; the messages of both are kept.
    short Convert(const std::string& name)
    {
        CopyDrawing(name);
        list->messages.clear();
        EXPECT_TRUE(connection->LoadDrawing((dir / name).string(), 2));
        const short level = CConversionRun(*connection).Convert();
        if (std::getenv("MOX_SHOW_LOG"))
            for (const Message& m : list->messages)
                std::printf("LOG %d %s\n", m.level, m.text.c_str());
        return level;
    }
    std::string Mpr(const std::string& name)
    {
        std::string out;
        for (char ch : mox::testing::readFile(mprDir / fs::path(name).replace_extension(".mpr")))
            if (ch != '\r')
                out += ch;
        return out;
    }
    // The warnings that hold every one of the words.
    std::vector<std::string> Warnings(const std::vector<std::string>& words) const
    {
        std::vector<std::string> found;
        for (const Message& m : list->messages) {
            bool all = m.level == 2;
            for (const std::string& w : words)
                all = all && m.text.find(w) != std::string::npos;
            if (all)
                found.push_back(m.text);
        }
        return found;
    }
};

// Each drawing's workpiece is its outline's box (500 x 300 unless the
// outline says otherwise), every hole and contour point lies where ezdxf puts
// it (the workpiece's lower left corner is the drawing's 0, 0), and what
// cannot be held is named once, by its kind, handle, layer and line, with
// the reason: status 2. What maps back into the XY plane stays exact.
TEST_F(LeftOut, WhatCannotBeHeldIsNamedAndLeftOut)
{
    const char* tilted = "nicht in einer Ebene parallel zur XY-Ebene";
    struct Case {
        const char* drawing;
        short level; // the conversion's level (the load's warnings are the load's)
        std::vector<std::string> words; // of the warnings naming what was left out (none: no warning)
        std::size_t named; // how many such warnings
        double length, width;
    } cases[] = {
        {"lo_circle.dxf", 2, {"[CIRCLE, Handle ", ", Layer BOHRUNG, Zeile ", tilted}, 1, 500, 300},
        {"lo_arc.dxf", 2, {"[ARC, Handle ", ", Layer KONTUR, Zeile ", tilted}, 1, 500, 300},
        {"lo_ellipse.dxf", 2, {"[ELLIPSE, Handle ", ", Layer KONTUR, Zeile ", tilted}, 1, 500, 300},
        {"lo_bulge.dxf", 2, {"[LWPOLYLINE, Handle ", ", Layer KONTUR, Zeile ", tilted}, 1, 500, 300},
        {"lo_spline.dxf", 2, {"[SPLINE, Handle ", ", Layer KONTUR, Zeile ", tilted}, 1, 500, 300},
        {"lo_insert.dxf",
         2,
         {"[CIRCLE, Handle ", ", Layer BOHRUNG, Zeile ", ", eingefügt in Zeile ",
          "in einer Einfügung, deren Ebene zur XY-Ebene geneigt ist"},
         1,
         500,
         300},
        {"lo_back.dxf", 1, {}, 0, 500, 300},
        {"lo_mesh.dxf", 2, {"[POLYLINE, Handle ", ", Layer KONTUR, Zeile ", "ist ein Netz"}, 2, 500, 300},
        {"lo_fit.dxf", 1, {}, 0, 240, 240},
        {"lo_noise.dxf", 1, {}, 0, 100, 60},
        // An arc of all but a whole turn at a radius no program holds reaches
        // that far: left out when read.
        {"lo_bound.dxf",
         1,
         {"[LWPOLYLINE] in Zeile ", "die Ausbuchtung 1e+12 ergibt einen Bogen mit Radius 2.5", "wird übergangen"},
         1,
         500,
         300},
        // An edge bent by less than the join tolerance at such a radius is straight.
        {"lo_flat8.dxf", 1, {}, 0, 600, 400},
        {"lo_flat7.dxf", 1, {}, 0, 600, 400},
        {"lo_xref.dxf", 1, {"Block [FEHLT] ist in der Datei nicht definiert", "(zuerst in Zeile "}, 1, 500, 300},
    };
    const std::map<std::string, Drawn> drawn = ReadDrawn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        EXPECT_EQ(Convert(c.drawing), c.level);
        const std::string mpr = Mpr(c.drawing);
        ASSERT_FALSE(mpr.empty());
        EXPECT_EQ(Values(mpr, "LA"), std::vector<double>{c.length}) << mpr;
        EXPECT_EQ(Values(mpr, "BR"), std::vector<double>{c.width}) << mpr;
        const Drawn& d = drawn.at(c.drawing);
        // Each written hole on a drawn one, and each drawn one written.
        const Points holes = Holes(mpr);
        EXPECT_EQ(holes.size(), d.holes.size()) << mpr;
        for (const auto& [x, y] : d.holes) {
            const auto near = std::find_if(holes.begin(), holes.end(), [&](const auto& h) {
                return std::hypot(h.first - x, h.second - y) < 0.001;
            });
            EXPECT_NE(near, holes.end()) << x << " " << y << "\n" << mpr;
        }
        // The contour runs along the drawn outline's straight edges from corner to corner.
        const Points path = ContourEnds(mpr);
        const double left = d.outline.empty() ? 0 : std::min_element(d.outline.begin(), d.outline.end())->first;
        double bottom = HUGE_VAL;
        for (const auto& p : d.outline)
            bottom = std::min(bottom, p.second);
        ASSERT_EQ(path.size(), d.outline.size()) << mpr;
        for (std::size_t i = 0; i < path.size(); ++i) {
            EXPECT_NEAR(path[i].first + left, d.outline[i].first, 0.0005) << i;
            EXPECT_NEAR(path[i].second + bottom, d.outline[i].second, 0.0005) << i;
        }
        if (c.words.empty())
            EXPECT_FALSE(list->Has("übergangen"));
        else
            EXPECT_EQ(Warnings(c.words).size(), c.named);
    }
}

// An external reference is named as one, once however often it is
// inserted, beside the undefined block; the load counts both warnings.
TEST_F(LeftOut, InsertsThatPlaceNothingAreNamedOncePerBlock)
{
    EXPECT_EQ(Convert("lo_xref.dxf"), 1); // the load warned
    EXPECT_EQ(Warnings({"Block [XREF] ist eine externe Referenz"}).size(), 1u);
    EXPECT_EQ(Warnings({"Block [FEHLT]"}).size(), 1u);
    // The load says what it warned of.
    EXPECT_TRUE(list->Has("0 Fehler; 2 Warnung(en)"));
}

} // namespace
