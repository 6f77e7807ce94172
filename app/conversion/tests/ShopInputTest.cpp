// Conversions of drawings and profiles as a shop writes them, through the real
// modules created by ProgID: layer names with umlauts and the diameter sign in
// every form a drawing holds them (make_layer_names.py, written by ezdxf), a
// drawing whose workpiece no rule finds, runs that find an error over a good
// former program, and the numeric items of the MPR header options.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/tests/TestSupport.h"
#include "platform/testing/ReadFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
namespace fs = std::filesystem;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

// The level of a run without warning: its messages are information.
constexpr short kSuccess = 1;

const char* const kDrawings[] = {"layer_names_cp1252.dxf", "layer_names_utf8.dxf", "layer_names_escaped.dxf"};

struct Rules {
    std::string header = "|MAT=DORVAN|INCH=0";
    std::vector<std::pair<std::string, std::string>> workpiece; // (selection, result)
    std::vector<std::pair<std::string, std::string>> vertical; // section 3
};

// The rules a German shop writes for the part: its own spelling of the names.
Rules ShopRules()
{
    Rules r;
    r.workpiece = {{"Polyline,Layer.FRÄSEN", "P.DI=19"}};
    r.vertical = {{"Circle,Layer.BOHRUNG_ø5", "Macro=102,P.TNO=1,P.TI=10"},
                  {"Circle,Layer.öffnung_é\\#", "Macro=102,P.TNO=2,P.TI=12"}};
    return r;
}

struct Hole {
    double x, y, du;
};

// The drawn holes (make_layer_names.py).
std::vector<Hole> DrawnHoles()
{
    std::vector<Hole> holes;
    std::ifstream in(kData + "/layer_names.txt");
    for (Hole h; in >> h.x >> h.y >> h.du;)
        holes.push_back(h);
    return holes;
}

// The holes a machine drills from the written macros 102: rows expanded by
// AN, AB and WI.
std::vector<Hole> DrilledHoles(const std::string& mpr)
{
    std::vector<Hole> holes;
    for (const auto& m : MacrosOf(mpr, "102")) {
        auto num = [&](const char* tag, double fallback) {
            const auto it = m.find(tag);
            return it == m.end() ? fallback : std::stod(it->second);
        };
        const double ab = num("AB", 0), wi = num("WI", 0) * M_PI / 180;
        for (int i = 0; i < int(num("AN", 1)); ++i)
            holes.push_back({num("XA", 0) + i * ab * std::cos(wi), num("YA", 0) + i * ab * std::sin(wi), num("DU", 0)});
    }
    return holes;
}

// Every drawn hole, moved by the zero point, is drilled once within the tolerance.
void ExpectHoles(const std::string& mpr, double zeroX, double zeroY)
{
    const std::vector<Hole> drawn = DrawnHoles(), drilled = DrilledHoles(mpr);
    ASSERT_EQ(drilled.size(), drawn.size()) << mpr;
    for (const Hole& d : drawn) {
        const auto near = std::count_if(drilled.begin(), drilled.end(), [&](const Hole& h) {
            return std::hypot(h.x - (d.x - zeroX), h.y - (d.y - zeroY)) <= 0.01 && std::fabs(h.du - d.du) <= 0.001;
        });
        EXPECT_EQ(near, 1) << d.x << " " << d.y << "\n" << mpr;
    }
}

class ShopInput : public ConversionFixture {
protected:
    ShopInput() : ConversionFixture("shop-input") {}

    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        ConversionFixture::SetUp();
        for (const char* drawing : kDrawings)
            CopyDrawing(drawing);
        // One drawing at a time: each load replaces the one before.
        connection->MultipleDocuments(0);
    }

    void LoadProfile(const Rules& rules)
    {
        ProfileTree tree;
        BaseOptions(tree, "0", rules.header);
        for (const auto& [select, result] : rules.workpiece)
            tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>(select, result));
        if (!rules.vertical.empty()) {
            postproc::ProfileNode& drill = tree.PlaceSection(std::make_unique<CSection>(3, 200));
            for (const auto& [select, result] : rules.vertical)
                tree.AppendChild(drill, std::make_unique<CRule>(select, result));
        }
        LoadProfileTree(editor.get(), tree, dir.path());
    }
    short Convert(const std::string& drawing) { return ConvertDrawing(*connection, *list, (dir / drawing).string()); }
    fs::path MprPath(const std::string& drawing) const { return mprDir / (fs::path(drawing).stem().string() + ".mpr"); }
    std::string Mpr(const std::string& drawing) const { return mox::testing::readFile(MprPath(drawing)); }
    // Whether any message of the run holds the text.
    bool Said(const std::string& text) const
    {
        return std::any_of(list->messages.begin(), list->messages.end(),
                           [&](const Message& m) { return m.text.find(text) != std::string::npos; });
    }
    std::string Messages() const
    {
        std::string all;
        for (const Message& m : list->messages)
            all += std::to_string(m.level) + " " + m.text + "\n";
        return all;
    }
};

} // namespace

// Layer names match a rule whatever the case of any letter, whether the
// drawing holds them in Windows-1252 (R2000), in UTF-8 (R2007) or as
// "\U+00C4" escapes: the contour on "Fräsen" is the workpiece, the holes on
// "Bohrung_Ø5" and "Öffnung_É8" are drilled where they are drawn. The drawing
// view selects by the same rule, and a plain vowel stays no umlaut.
TEST_F(ShopInput, LayerNamesMatchWithoutRegardToCaseInEveryForm)
{
    LoadProfile(ShopRules());
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        EXPECT_EQ(Convert(drawing), kSuccess) << Messages();
        const std::string mpr = Mpr(drawing);
        const auto workpiece = MacrosOf(mpr, "100");
        ASSERT_EQ(workpiece.size(), 1u) << mpr;
        EXPECT_EQ(workpiece[0].at("LA"), "300");
        EXPECT_EQ(workpiece[0].at("BR"), "200");
        EXPECT_EQ(workpiece[0].at("DI"), "19");
        ExpectHoles(mpr, 0, 0);

        com::IDispatch* cad = connection->CadDoc();
        ASSERT_TRUE(cad);
        const std::pair<const char*, std::int32_t> selections[] = {
            {"Layer.FRÄSEN", 1}, {"Circle,Layer.bohrung_ø5", 2}, {"Layer.ÖFFNUNG_é*", 1}, {"Layer.Fr?sen", 1},
            {"Layer.FRASEN", 0}, {"Layer.!fräsen", 3},
        };
        for (const auto& [criterion, count] : selections) {
            long ok = 0;
            std::int32_t selected = -1;
            CadDoc60Proxy(cad).SelectReset();
            ASSERT_FALSE(com::failed(CadDoc60Proxy(cad).Select(std::string(criterion), &ok)));
            EXPECT_EQ(ok, 1) << criterion;
            CadDoc60Proxy(cad).GetSelectedEntities(&selected);
            EXPECT_EQ(selected, count) << criterion;
        }
    }
}

// A drawing whose workpiece no rule finds (holes, no contour layer): the box
// of the drilled holes stands in for the workpiece, and the warning says so
// with the size taken; the holes lie where the drawing has them, measured
// from that box's corner.
TEST_F(ShopInput, AWorkpieceNoRuleFoundIsNamed)
{
    Rules rules = ShopRules();
    rules.workpiece = {{"Polyline,Layer.KONTUR", "P.DI=19"}};
    LoadProfile(rules);
    EXPECT_EQ(Convert("layer_names_utf8.dxf"), 2);
    const std::vector<Hole> drawn = DrawnHoles();
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const Hole& h : drawn) {
        minX = std::min(minX, h.x - h.du / 2), maxX = std::max(maxX, h.x + h.du / 2);
        minY = std::min(minY, h.y - h.du / 2), maxY = std::max(maxY, h.y + h.du / 2);
    }
    char size[96];
    std::snprintf(size, sizeof size, "[LA=%f  BR=%f  DI=%f]", maxX - minX, maxY - minY, 0.0);
    EXPECT_TRUE(Said("Werkstückexperte: Keine Werkstückregel hat ein Element gefunden: Größe und Nullpunkt des "
                     "Werkstücks kommen aus dem Rahmen der Elemente, die die übrigen Regeln bearbeiten "
                     + std::string(size)))
        << Messages();
    EXPECT_TRUE(Said("Konvertierung erfolgreich\n0 Fehler; 2 Warnung(en)")) << Messages();
    const std::string mpr = Mpr("layer_names_utf8.dxf");
    const auto workpiece = MacrosOf(mpr, "100");
    ASSERT_EQ(workpiece.size(), 1u) << mpr;
    EXPECT_DOUBLE_EQ(std::stod(workpiece[0].at("LA")), maxX - minX);
    EXPECT_DOUBLE_EQ(std::stod(workpiece[0].at("BR")), maxY - minY);
    ExpectHoles(mpr, minX, minY);

    // A rule that finds the contour: no such warning.
    LoadProfile(ShopRules());
    EXPECT_EQ(Convert("layer_names_utf8.dxf"), kSuccess);
    EXPECT_FALSE(Said("Keine Werkstückregel")) << Messages();
}

// A run whose level reaches error writes nothing: the good program of an
// earlier run stays byte for byte and is named, whatever the error (a
// selection the drawing module cannot read, a header item that is no
// number). A run that ends with warnings writes its program.
TEST_F(ShopInput, ARunThatFindsAnErrorKeepsTheFormerProgram)
{
    const std::string drawing = "layer_names_utf8.dxf";
    LoadProfile(ShopRules());
    ASSERT_EQ(Convert(drawing), kSuccess) << Messages();
    const std::string good = Mpr(drawing);
    ASSERT_EQ(good.rfind("[H\r\n", 0), 0u);

    struct Case {
        const char* name;
        Rules rules;
        std::string said; // the error's words
    };
    Rules selection = ShopRules(), emptyLayer = ShopRules(), header = ShopRules();
    selection.vertical.push_back({"Circle,Layr.KONTUR", "Macro=102,P.TNO=3"});
    emptyLayer.vertical.push_back({"Circle,Layer.", "Macro=102,P.TNO=3"});
    header.header = "|MAT=DORVAN|INCH=0|FM=1|FW=abc";
    const Case cases[] = {
        {"selection with an unknown keyword", selection, ""},
        {"empty layer name", emptyLayer, ""},
        {"header item that is no number", header,
         "Profil, Option \"MPR - Headeroptionen\", FW (Freifahren): ungültige Zahl [abc]: erlaubt sind Ziffern, ein "
         "Vorzeichen und ein Dezimalkomma oder -punkt; es wird nicht konvertiert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(MprPath(drawing), std::ios::binary | std::ios::trunc) << good;
        const fs::file_time_type before = fs::last_write_time(MprPath(drawing));
        LoadProfile(c.rules);
        CConversionRun run(*connection);
        ASSERT_TRUE(connection->LoadDrawing((dir / drawing).string(), 2));
        list->messages.clear();
        EXPECT_EQ(run.Convert(), 3) << Messages();
        EXPECT_FALSE(run.MprWritten());
        EXPECT_EQ(Mpr(drawing), good);
        EXPECT_EQ(fs::last_write_time(MprPath(drawing)), before);
        if (!std::string(c.said).empty())
            EXPECT_TRUE(Said(c.said)) << Messages();
        EXPECT_TRUE(Said("Fehler gefunden !!!")) << Messages();
        EXPECT_TRUE(Said("Die MPR-Datei [" + MprPath(drawing).string() + "] vom ")) << Messages();
        EXPECT_TRUE(Said("bleibt unverändert")) << Messages();
        // No temporary file of the abandoned program is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(mprDir), fs::directory_iterator()), 1) << Messages();
    }

    // Warnings only: the program is written.
    Rules warned = ShopRules();
    warned.workpiece = {{"Polyline,Layer.KONTUR", "P.DI=19"}};
    LoadProfile(warned);
    EXPECT_EQ(Convert(drawing), 2);
    EXPECT_NE(Mpr(drawing), good);
    EXPECT_EQ(Mpr(drawing).rfind("[H\r\n", 0), 0u);
    EXPECT_FALSE(Said("bleibt unverändert")) << Messages();
}

// The header's numeric item FW takes a decimal comma as a point and is
// written with a point; other items are written as they stand.
TEST_F(ShopInput, HeaderNumbersAreWrittenWithAPoint)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "FW=\"12.5\""},     {"12.5", "FW=\"12.5\""}, {"0", "FW=\"0\""},
        {" -3,25 ", "FW=\"-3.25\""}, {",5", "FW=\"0.5\""},
    };
    for (const auto& [typed, written] : cases) {
        SCOPED_TRACE(typed);
        Rules rules = ShopRules();
        rules.header = std::string("|MAT=DORVAN|INCH=0|FM=2|FW=") + typed + "|OP=1";
        LoadProfile(rules);
        EXPECT_EQ(Convert("layer_names_utf8.dxf"), kSuccess) << Messages();
        const std::string mpr = Mpr("layer_names_utf8.dxf");
        EXPECT_NE(mpr.find(std::string("\r\nFM=\"2\"\r\n") + written + "\r\nOP=\"1\"\r\n"), std::string::npos) << mpr;
    }
}
