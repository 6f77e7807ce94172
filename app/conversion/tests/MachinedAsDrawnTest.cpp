// A program machines what the drawing shows and nothing else, through the
// whole conversion by the real modules created by ProgID, on drawings that
// ezdxf wrote (tests/data/make_machined_as_drawn.py): rows of holes whose
// every hole a machine rebuilds from the written numbers lies within the
// join tolerance of its drawn centre, lines without length and circles
// without diameter left out and named, and drawings in units other than
// millimetres named unless the profile's scale turns them into millimetres.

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

double Num(const Macro& m, const char* tag, double fallback = NAN)
{
    const auto it = m.find(tag);
    return it == m.end() ? fallback : std::stod(it->second);
}

class MachinedAsDrawn : public ConversionFixture {
protected:
    MachinedAsDrawn() : ConversionFixture("drawn") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        connection->MultipleDocuments(0); // each load replaces the drawing
    }

    struct Rules {
        std::string tolerance = "0.001"; // option 6
        std::string scale; // option 9, when given
        std::vector<std::pair<std::string, std::string>> vertical, saw, horizontal, contour;
    };
    void LoadProfile(const Rules& r)
    {
        ProfileTree tree;
        BaseOptions(tree);
        tree.AddOption(6, nullptr)->SetValue(r.tolerance);
        if (!r.scale.empty())
            tree.AddOption(9, nullptr)->SetValue(r.scale);
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>("Layer.WST", "P.DI=19"));
        const std::pair<int, const std::vector<std::pair<std::string, std::string>>*> sections[] = {
            {3, &r.vertical}, {4, &r.saw}, {7, &r.horizontal}, {5, &r.contour}};
        for (auto [id, rules] : sections) {
            if (rules->empty())
                continue;
            postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<CSection>(id, 100 + id));
            for (const auto& [select, result] : *rules)
                tree.AppendChild(section, std::make_unique<CRule>(select, result));
        }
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
        return mox::testing::readFile(mprDir / (drawing.substr(0, drawing.rfind('.')) + ".mpr"));
    }
    int Warnings(const std::string& part) const
    {
        int n = 0;
        for (const Message& m : list->messages)
            n += m.level == 2 && m.text.find(part) != std::string::npos;
        return n;
    }
};

struct DrawnHole {
    std::string row;
    double du, x, y;
};

// Rows at awkward pitches and angles (rows.dxf), converted at the join
// tolerances 0.001 and 0.01: every hole a machine rebuilds from the written
// XA, YA, AN, AB and WI lies within the tolerance of the centre that ezdxf
// read back, one for one. A row whose far holes would drift (31.9996 written
// as 32) is split; one that holds stays a single macro; two holes far apart
// at an angle that three decimals cannot hold are drilled one by one.
TEST_F(MachinedAsDrawn, EveryHoleOfARowWithinTheToleranceAsAMachineRebuildsIt)
{
    std::vector<DrawnHole> drawn;
    {
        std::ifstream in(kData + "/rows.txt");
        for (DrawnHole h; in >> h.row >> h.du >> h.x >> h.y;)
            drawn.push_back(h);
    }
    ASSERT_GT(drawn.size(), 100u);
    for (const char* tolerance : {"0.001", "0.01"}) {
        SCOPED_TRACE(tolerance);
        const double t = std::atof(tolerance);
        Rules r;
        r.tolerance = tolerance;
        r.vertical = {{"Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"}};
        LoadProfile(r);
        EXPECT_LT(Convert("rows.dxf"), 2);
        const std::vector<Macro> macros = MacrosOf(Mpr("rows.dxf"), "102");
        std::map<std::string, std::vector<std::pair<double, double>>> rebuilt; // by row, through the diameter
        std::map<std::string, int> macrosOfRow;
        for (const Macro& m : macros) {
            const DrawnHole* of = nullptr;
            for (const DrawnHole& h : drawn)
                if (std::fabs(h.du - Num(m, "DU")) < 1e-6)
                    of = &h;
            ASSERT_TRUE(of) << "DU " << Num(m, "DU");
            ++macrosOfRow[of->row];
            const int n = int(Num(m, "AN", 1));
            const double ab = Num(m, "AB", 0), wi = Num(m, "WI", 0) * M_PI / 180.0;
            for (int i = 0; i < n; ++i)
                rebuilt[of->row].emplace_back(Num(m, "XA") + i * ab * std::cos(wi),
                                              Num(m, "YA") + i * ab * std::sin(wi));
        }
        std::map<std::string, int> holesOfRow;
        for (const DrawnHole& h : drawn) {
            ++holesOfRow[h.row];
            const auto& mine = rebuilt[h.row];
            int near = 0;
            for (auto [x, y] : mine)
                near += std::hypot(x - h.x, y - h.y) <= t;
            EXPECT_EQ(near, 1) << h.row << " " << h.x << " " << h.y;
        }
        for (const auto& [row, n] : holesOfRow) {
            SCOPED_TRACE(row);
            EXPECT_EQ(rebuilt[row].size(), std::size_t(n));
        }
        EXPECT_EQ(macrosOfRow["pitch_32"], 1);
        EXPECT_EQ(macrosOfRow["pitch_100_at_45"], 1);
        EXPECT_EQ(macrosOfRow["pitch_25_at_30"], 1);
        EXPECT_GT(macrosOfRow["pitch_31.9996"], 1);
        EXPECT_LT(macrosOfRow["pitch_31.9996"], 30);
        // 19 steps of 0.0004 stay within 0.01.
        if (t < 0.005) {
            EXPECT_GT(macrosOfRow["pitch_32.0004_up"], 1);
            EXPECT_EQ(macrosOfRow["two_far_apart"], 2);
        }
    }
}

// A saw line of length 0 and one shorter than the join tolerance, circles of
// radius 0 and -4 on the drilling layer of the vertical and of the
// horizontal drilling: none of them is machined, each is named in a warning
// (status 2), the sound line and hole are written as drawn.
TEST_F(MachinedAsDrawn, NothingIsMachinedWhereNothingIsDrawn)
{
    for (bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal drilling" : "vertical drilling");
        Rules r;
        r.saw = {{"Layer.SAW", "Macro=109"}};
        (horizontal ? r.horizontal : r.vertical) = {{"Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"}};
        LoadProfile(r);
        EXPECT_EQ(Convert("nothing_drawn.dxf"), 2);
        const std::string mpr = Mpr("nothing_drawn.dxf");
        const std::vector<Macro> cuts = MacrosOf(mpr, "109");
        ASSERT_EQ(cuts.size(), 1u) << mpr;
        EXPECT_EQ(Num(cuts[0], "XA"), 10);
        EXPECT_EQ(Num(cuts[0], "XE"), 60);
        const std::vector<Macro> holes = MacrosOf(mpr, "102");
        ASSERT_EQ(holes.size(), 1u) << mpr;
        EXPECT_EQ(Num(holes[0], "XA"), 120);
        EXPECT_EQ(Num(holes[0], "YA"), 40);
        EXPECT_EQ(Num(holes[0], "DU"), 8);
        EXPECT_EQ(Warnings("Sägeschnitt ohne Länge übergangen: Linie auf Layer [SAW]"), 2);
        EXPECT_EQ(Warnings("Länge 0 (Entity"), 1);
        EXPECT_EQ(Warnings("Länge 0.0005 (Entity"), 1);
        EXPECT_EQ(Warnings("Bohrung ohne Durchmesser übergangen: Kreis auf Layer [BOHR]"), 2);
        EXPECT_EQ(Warnings("Radius 0 (Entity"), 1);
        EXPECT_EQ(Warnings("Radius -4 (Entity"), 1);
    }
}

// Drawings in inches ($INSUNITS 1, or $MEASUREMENT 0 alone) and metres: a
// warning names the unit and the profile's scale (status 2) unless the
// scale turns the unit into millimetres; a drawing in millimetres or one
// whose scale converts is converted without it, at the converted size, and
// so is one whose header says metres while the unit would make it larger
// than any workpiece. An inch header not believed for the size it would
// give is taken as millimetres and said so; a drawing in millimetres that
// the scale makes larger than a header is believed for is named.
TEST_F(MachinedAsDrawn, ADrawingUnitOtherThanMillimetresIsNamedUnlessTheScaleConverts)
{
    struct Case {
        const char* drawing;
        const char* scale;
        const char* warning; // the words it must hold, none: no warning
        double la, br;
    } cases[] = {
        {"units_inch.dxf", "", "in Zoll angegeben ($INSUNITS=1)", 24, 16},
        {"units_inch.dxf", "1", "mit n = 1 nicht in Millimeter um (dafür n = 25.4)", 24, 16},
        {"units_measurement.dxf", "", "in Zoll angegeben ($MEASUREMENT=0)", 24, 16},
        {"units_inch.dxf", "25.4", nullptr, 609.6, 406.4},
        {"units_measurement.dxf", "25.4", nullptr, 609.6, 406.4},
        {"units_inch.dxf", "25", "mit n = 25 nicht", 600, 400},
        {"units_mm.dxf", "", nullptr, 24, 16},
        {"units_metre.dxf", "", "in Meter angegeben ($INSUNITS=6)", 0.6, 0.4},
        {"units_metre.dxf", "1000", nullptr, 600, 400},
        // 600 x 400 in metres would be no workpiece: the header is not believed.
        {"units_metre_header.dxf", "", nullptr, 600, 400},
        // 240 inches would be 6096 mm: the header is not believed, and said so.
        {"units_inch_panel.dxf", "",
         "in Zoll angegeben ($INSUNITS=1); das ergäbe ein Werkstück von 6096 x 762 mm, größer als 6000 mm: die "
         "Angabe wird nicht geglaubt, die Zeichnung wird als in Millimeter gezeichnet genommen",
         240, 30},
        {"units_inch_panel.dxf", "25.4", nullptr, 6096, 762},
        {"units_mm_plate.dxf", "", nullptr, 600, 400},
        {"units_mm_plate.dxf", "25.4",
         "in Millimeter angegeben ($INSUNITS=4); Option \"MPR-Koordinaten = 'n' * DXF-Koordinaten\" macht sie mit n = "
         "25.4 zu einem Werkstück von 15240 x 10160 mm, größer als 6000 mm",
         15240, 10160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drawing) + " scale " + c.scale);
        Rules r;
        r.scale = c.scale;
        r.vertical = {{"Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"}};
        LoadProfile(r);
        const short level = Convert(c.drawing);
        const int named = Warnings("Die Zeichnung ist in ");
        EXPECT_EQ(named, c.warning ? 1 : 0);
        if (c.warning)
            EXPECT_EQ(Warnings(c.warning), 1);
        if (c.warning)
            EXPECT_EQ(level, 2);
        else
            EXPECT_LT(level, 2);
        const std::string mpr = Mpr(c.drawing);
        const std::vector<Macro> box = MacrosOf(mpr, "100");
        ASSERT_EQ(box.size(), 1u) << mpr;
        EXPECT_NEAR(Num(box[0], "LA"), c.la, 0.001);
        EXPECT_NEAR(Num(box[0], "BR"), c.br, 0.001);
        const std::vector<Macro> holes = MacrosOf(mpr, "102");
        ASSERT_EQ(holes.size(), 1u) << mpr;
        EXPECT_NEAR(Num(holes[0], "XA"), c.la / 6, 0.001);
        EXPECT_NEAR(Num(holes[0], "DU"), c.la / 38.4, 0.001);
    }
}

// Each warning about one element (places.dxf: a saw line of length 0, saw
// polylines of one point, open and closed, and one with a segment of length
// 0, a circle of radius 0, an oval hole in a block, an arc of radius 0)
// names the element's type, handle, layer and line as ezdxf wrote them
// (places.txt), once, and still ends with the entity number that a click on
// the message selects. Only the polyline's segments that have a length are
// sawn.
TEST_F(MachinedAsDrawn, AWarningAboutAnElementNamesItsHandleAndLine)
{
    const std::string noLength = "Sägeschnitt ohne Länge übergangen: Linie auf Layer [SAW], Länge 0 (Entity ";
    const std::map<std::string, std::string> reasons = {
        {"saw", noLength},
        {"click", noLength},
        {"loop", noLength},
        {"repeat", noLength},
        {"drill", "Bohrung ohne Durchmesser übergangen: Kreis auf Layer [BOHR], Radius 0 (Entity "},
        {"oval", "Kreis auf Layer [BOHR] wird nicht gebohrt: die Einfügung (Skalierung X 2, Y 1)"},
        {"contour", "Konturelement ohne schreibbare Geometrie übergangen (Entity "},
    };
    Rules r;
    r.saw = {{"Layer.SAW", "Macro=109"}};
    r.vertical = {{"Circle,Layer.BOHR", "Macro=102,P.TNO=1,P.TI=10"}};
    r.contour = {{"Layer.KONTUR", "Macro=105,P.TNO=7"}};
    LoadProfile(r);
    EXPECT_EQ(Convert("places.dxf"), 2);
    std::string all;
    for (const Message& m : list->messages)
        all += std::to_string(m.level) + " " + m.text + "\n";
    std::ifstream in(kData + "/places.txt");
    int rows = 0;
    for (std::string key, type, handle, layer, line; in >> key >> type >> handle >> layer >> line; ++rows) {
        SCOPED_TRACE(key);
        const std::string place = "[" + type + ", Handle " + handle + ", Layer " + layer + ", Zeile " + line + "] ";
        std::vector<std::string> found;
        for (const Message& m : list->messages)
            if (m.level == 2 && m.text.find(place) != std::string::npos)
                found.push_back(m.text);
        ASSERT_EQ(found.size(), 1u) << place << "\n" << all;
        const std::string& text = found[0];
        const std::size_t reason = text.find(reasons.at(key));
        EXPECT_NE(reason, std::string::npos) << text;
        EXPECT_LT(text.find(place), reason) << text;
        // The entity number stays last, as a click on the message reads it.
        const std::size_t entity = text.rfind(" (Entity ");
        ASSERT_NE(entity, std::string::npos) << text;
        EXPECT_EQ(text.back(), ')') << text;
        const std::string number = text.substr(entity + 9, text.size() - entity - 10);
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << text;
    }
    EXPECT_EQ(rows, 7);
    // The two segments of the polyline that have a length, and no plunge.
    const std::vector<Macro> cuts = MacrosOf(Mpr("places.dxf"), "109");
    ASSERT_EQ(cuts.size(), 2u);
    std::vector<std::vector<double>> ends;
    for (const Macro& m : cuts)
        ends.push_back({Num(m, "XA"), Num(m, "YA"), Num(m, "XE"), Num(m, "YE")});
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::vector<double>>{{150, 20, 250, 20}, {250, 20, 250, 60}}));
}

// Closed curves (closed_curves.dxf): ARCs from 0 to 360 and from 10 to 370
// degrees and teardrops of one cubic spline span, closed exactly or within
// 0.0005, are each machined as one closed contour, as drawn: every point of
// the contour as a machine rebuilds it lies within the tolerance of the
// curve that ezdxf computes, and every point of that curve within it of the
// contour; no warning.
TEST_F(MachinedAsDrawn, AClosedCurveIsMachinedAsDrawn)
{
    std::map<std::string, std::vector<std::pair<double, double>>> drawn;
    {
        std::ifstream in(kData + "/closed_curves.txt");
        std::string key;
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::string word;
            w >> word;
            if (word == "CURVE")
                w >> key;
            else
                drawn[key].emplace_back(std::atof(word.c_str()), [&] {
                    double y = 0;
                    w >> y;
                    return y;
                }());
        }
    }
    ASSERT_EQ(drawn.size(), 4u);
    Rules r;
    r.contour = {{"Layer.KONTUR", "Macro=105,P.TNO=7"}};
    LoadProfile(r);
    EXPECT_EQ(Convert("closed_curves.dxf"), 1);
    EXPECT_EQ(Warnings(""), 0);
    const std::string mpr = Mpr("closed_curves.dxf");
    const auto contours = RebuiltContours(mpr, 256);
    ASSERT_EQ(contours.size(), 4u) << mpr;
    // The sampling precision of the drawing document (0.01), and ezdxf's flattening.
    const double tolerance = 0.011;
    for (const auto& [key, curve] : drawn) {
        SCOPED_TRACE(key);
        // The contour that starts on this curve.
        const auto* contour = &contours[0];
        for (const auto& c : contours)
            if (DistanceToPolyline(c[0].first, c[0].second, curve)
                < DistanceToPolyline((*contour)[0].first, (*contour)[0].second, curve))
                contour = &c;
        ASSERT_GT(contour->size(), 4u) << mpr;
        EXPECT_LT(std::hypot(contour->front().first - contour->back().first,
                             contour->front().second - contour->back().second),
                  0.001);
        double out = 0, missed = 0;
        for (auto [x, y] : *contour)
            out = std::max(out, DistanceToPolyline(x, y, curve));
        for (auto [x, y] : curve)
            missed = std::max(missed, DistanceToPolyline(x, y, *contour));
        EXPECT_LT(out, tolerance) << mpr;
        EXPECT_LT(missed, tolerance) << mpr;
    }
}

} // namespace
