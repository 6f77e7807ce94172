// The contour expert through the real modules created by ProgID: fixture
// drawings written by an independent DXF writer, contours chained from
// their entities and written as the MPR contour section.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/tests/TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
namespace fs = std::filesystem;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

// Three lines, each added as a contour of its own (the third closes the gap
// between the first two); the marked item is the one just added.
const char* const kExpectedDump = "Konturbearbeitungsexperte ADDED\n"
                                  "CExpertContoures; Epsilon Join:[0.001000] Splines:[0.010000]:Ellipses:[0.010000]\n"
                                  "Flags:\n"
                                  "  S:ingle Item\n"
                                  "  C:losed Item\n"
                                  "  !:Swapped\n"
                                  "  [:first Item of Contoure\n"
                                  "  ]:last Item of Contoure\n"
                                  "CExpertContoures; [1] CCtrItem's:\n"
                                  "  CCtrItem hCoorSys hEntity\n"
                                  "* 00000001 00000001 00000001 []  10.0   85.0   -T 30.0   85.0   0.0   \n"
                                  "\n"
                                  "Konturbearbeitungsexperte ADDED\n"
                                  "CExpertContoures; [2] CCtrItem's:\n"
                                  "  CCtrItem hCoorSys hEntity\n"
                                  "  00000001 00000001 00000001 []  10.0   85.0   -T 30.0   85.0   0.0   \n"
                                  "* 00000002 00000001 00000002 []  40.0   85.0   -T 60.0   85.0   0.0   \n"
                                  "\n"
                                  "Konturbearbeitungsexperte ADDED\n"
                                  "CExpertContoures; [3] CCtrItem's:\n"
                                  "  CCtrItem hCoorSys hEntity\n"
                                  "  00000001 00000001 00000001 []  10.0   85.0   -T 30.0   85.0   0.0   \n"
                                  "  00000002 00000001 00000002 []  40.0   85.0   -T 60.0   85.0   0.0   \n"
                                  "* 00000003 00000001 00000003 []  30.0   85.0   -T 40.0   85.0   0.0   \n"
                                  "\n";

// The item, system and entity handles of a dump, each column numbered 1, 2,
// ... in the order its values first appear: the modules' handle tables live
// as long as the process, so the numbers depend on what ran before, but the
// same item or entity keeps its number from one dump to the next.
std::string NumberHandlesInOrder(const std::string& dump)
{
    static const std::regex row("^([* ] )([0-9A-Fa-f]{8}) ([0-9A-Fa-f]{8}) ([0-9A-Fa-f]{8})");
    std::array<std::map<std::string, int>, 3> seen;
    std::istringstream lines(dump);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) {
            std::string numbered = m[1].str();
            for (std::size_t column = 0; column < 3; ++column) {
                auto [at, added] = seen[column].try_emplace(m[column + 2].str(), int(seen[column].size()) + 1);
                char text[16];
                std::snprintf(text, sizeof text, "%08X", at->second);
                numbered += text;
                numbered += column < 2 ? " " : "";
            }
            line = numbered + m.suffix().str();
        }
        out += line + '\n';
    }
    return out;
}

class ContourExpert : public ConversionFixture {
protected:
    ContourExpert() : ConversionFixture("contours") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        CopyDrawing("contours.dxf");
    }

    // A profile with the workpiece from layer WST and one contour rule per (selection, result).
    void LoadProfile(const std::vector<std::pair<std::string, std::string>>& rules, const std::string& option7 = {},
                     const std::string& zeroMode = "0")
    {
        ProfileTree tree;
        BaseOptions(tree, zeroMode);
        if (!option7.empty())
            tree.AddOption(7, nullptr)->SetValue(option7);
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>("Layer.WST", "P.DI=19"));
        postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<CSection>(5, 300));
        for (const auto& [select, result] : rules)
            tree.AppendChild(section, std::make_unique<CRule>(select, result));
        LoadProfileTree(editor.get(), tree, dir.path());
    }

    short Convert(const std::string& drawing = "contours.dxf")
    {
        return ConvertDrawing(*connection, *list, (dir / drawing).string());
    }

    // The lines of the MPR file (CR LF ends removed).
    std::string Mpr(const std::string& name = "contours.mpr")
    {
        std::string text = mox::testing::readFile(mprDir / name);
        std::string out;
        for (char ch : text)
            if (ch != '\r')
                out += ch;
        return out;
    }
    // The text between the first contour start and the first macro ("<").
    static std::string Section(const std::string& mpr)
    {
        const auto from = mpr.find("]1\n");
        if (from == std::string::npos)
            return {};
        const auto to = mpr.find("\n<", from);
        return mpr.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
    }
};

// A rectangle with rounded corners (a closed polyline with bulges): four
// lines and four quarter arcs turning left, R 10 each.
TEST_F(ContourExpert, RoundedRectangleSection)
{
    LoadProfile({{"Layer.RUND", "Macro=105,P.TNO=7"}});
    EXPECT_LT(Convert(), 3);
    const std::string expected = "]1\n$E0\nKP\nX=20\nY=10\nZ=0\nKO=00\n"
                                 "$E1\nKL\nX=80\nY=10\nZ=0\n"
                                 "$E2\nKA\nDS=1\nR=10\nX=90\nY=20\nZ=0\n"
                                 "$E3\nKL\nX=90\nY=60\nZ=0\n"
                                 "$E4\nKA\nDS=1\nR=10\nX=80\nY=70\nZ=0\n"
                                 "$E5\nKL\nX=20\nY=70\nZ=0\n"
                                 "$E6\nKA\nDS=1\nR=10\nX=10\nY=60\nZ=0\n"
                                 "$E7\nKL\nX=10\nY=20\nZ=0\n"
                                 "$E8\nKA\nDS=1\nR=10\nX=20\nY=10\nZ=0\n";
    const std::string mpr = Mpr();
    EXPECT_EQ(Section(mpr), expected) << mpr;
    EXPECT_NE(mpr.find("<105\nTNO=\"7\"\nEA="), std::string::npos) << mpr;
    EXPECT_NE(mpr.find("EA=\"1:0\"\nEE=\"1:8\"\n"), std::string::npos) << mpr;
}

// An open polyline with a half circle to the left (bulge 1) and a flatter
// arc to the right (bulge -0.5: R 12.5 over a chord of 20).
TEST_F(ContourExpert, BulgedPolylineSection)
{
    LoadProfile({{"Layer.BULGE", "Macro=105,P.TNO=7"}});
    EXPECT_LT(Convert(), 3);
    const std::string expected = "]1\n$E0\nKP\nX=110\nY=10\nZ=0\nKO=00\n"
                                 "$E1\nKL\nX=130\nY=10\nZ=0\n"
                                 "$E2\nKA\nDS=1\nR=10\nX=130\nY=30\nZ=0\n"
                                 "$E3\nKA\nDS=0\nR=12.5\nX=150\nY=30\nZ=0\n";
    EXPECT_EQ(Section(Mpr()), expected) << Mpr();
}

// Four lines drawn in mixed directions chain into one contour, the
// reversed ones run backwards; one macro spans all four elements. With
// contour optimisation off (option 7 "10": depth 0) each line is its own contour.
TEST_F(ContourExpert, LinesChainIntoOneContour)
{
    struct Case {
        std::string option7;
        std::string section;
        std::vector<std::string> spans;
    } cases[] = {
        {"",
         "]1\n$E0\nKP\nX=110\nY=50\nZ=0\nKO=00\n$E1\nKL\nX=160\nY=50\nZ=0\n$E2\nKL\nX=160\nY=80\nZ=0\n"
         "$E3\nKL\nX=110\nY=80\nZ=0\n$E4\nKL\nX=110\nY=50\nZ=0\n",
         {"EA=\"1:0\"\nEE=\"1:4\"\n"}},
        {"10",
         "]1\n$E0\nKP\nX=110\nY=50\nZ=0\nKO=00\n$E1\nKL\nX=160\nY=50\nZ=0\n"
         "]2\n$E0\nKP\nX=160\nY=80\nZ=0\nKO=00\n$E1\nKL\nX=160\nY=50\nZ=0\n"
         "]3\n$E0\nKP\nX=110\nY=80\nZ=0\nKO=00\n$E1\nKL\nX=160\nY=80\nZ=0\n"
         "]4\n$E0\nKP\nX=110\nY=50\nZ=0\nKO=00\n$E1\nKL\nX=110\nY=80\nZ=0\n",
         {"EA=\"1:0\"\nEE=\"1:1\"\n", "EA=\"4:0\"\nEE=\"4:1\"\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option7);
        LoadProfile({{"Layer.LINES", "Macro=105,P.TNO=7"}}, c.option7);
        EXPECT_LT(Convert(), 3);
        const std::string mpr = Mpr();
        EXPECT_EQ(Section(mpr), c.section) << mpr;
        for (const std::string& span : c.spans)
            EXPECT_NE(mpr.find(span), std::string::npos) << span << mpr;
        // Every case converts the drawing afresh.
        connection->Disconnect();
        connection = std::make_unique<CDocConnection>(log.get());
        ASSERT_EQ(connection->Connect(editor.get()), 1);
        ASSERT_TRUE(connection->SelectContext("Test"));
    }
}

// Joining and output cases, each the contour section it must give: a line
// that closes the gap between two contours joins them (one join per new
// item); "ByOrder" keeps a chain from being turned round, so a line meeting
// its start stays a contour of its own; "@" writes every value after a
// contour's start relative; coordinates given by contour parameters are the
// parameters' values when constant, else their expressions as they read; a
// line with a coordinate beyond what a machine program holds was left out at
// load (with its warning) and never reaches the contour.
TEST_F(ContourExpert, JoiningAndCoordinateTable)
{
    struct Case {
        const char* layer;
        const char* result;
        std::string section;
    } cases[] = {
        {"GAP", "Macro=105",
         "]1\n$E0\nKP\nX=10\nY=85\nZ=0\nKO=00\n$E1\nKL\nX=30\nY=85\nZ=0\n$E2\nKL\nX=40\nY=85\nZ=0\n"
         "$E3\nKL\nX=60\nY=85\nZ=0\n"},
        {"ORDER", "Macro=105",
         "]1\n$E0\nKP\nX=120\nY=85\nZ=0\nKO=00\n$E1\nKL\nX=100\nY=85\nZ=0\n$E2\nKL\nX=80\nY=85\nZ=0\n"
         "$E3\nKL\nX=70\nY=85\nZ=0\n"},
        {"ORDER", "Macro=105,ByOrder",
         "]1\n$E0\nKP\nX=80\nY=85\nZ=0\nKO=00\n$E1\nKL\nX=100\nY=85\nZ=0\n$E2\nKL\nX=120\nY=85\nZ=0\n"
         "]2\n$E0\nKP\nX=70\nY=85\nZ=0\nKO=00\n$E1\nKL\nX=80\nY=85\nZ=0\n"},
        {"LINES", "Macro=105,@",
         "]1\n$E0\nKP\nX=110\nY=50\nZ=0\nKO=00\n$E1\nKL\nX=@50\nY=@0\nZ=@0\n$E2\nKL\nX=@0\nY=@30\nZ=@0\n"
         "$E3\nKL\nX=@-50\nY=@0\nZ=@0\n$E4\nKL\nX=@0\nY=@-30\nZ=@0\n"},
        {"GAP", "Macro=105,Ctr.ZA='2*3',Ctr.ZE='2*3'",
         "]1\n$E0\nKP\nX=10\nY=85\nZ=6\nKO=00\n$E1\nKL\nX=30\nY=85\nZ=6\n$E2\nKL\nX=40\nY=85\nZ=6\n"
         "$E3\nKL\nX=60\nY=85\nZ=6\n"},
        {"GAP", "Macro=105,Ctr.ZA='-T',Ctr.ZE='-T'",
         "]1\n$E0\nKP\nX=10\nY=85\nZ=-T\nKO=00\n$E1\nKL\nX=30\nY=85\nZ=-T\n$E2\nKL\nX=40\nY=85\nZ=-T\n"
         "$E3\nKL\nX=60\nY=85\nZ=-T\n"},
        {"BAD", "Macro=105", "]1\n$E0\nKP\nX=20\nY=92\nZ=0\nKO=00\n$E1\nKL\nX=40\nY=92\nZ=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.result);
        LoadProfile({{std::string("Layer.") + c.layer, c.result}});
        Convert();
        const std::string mpr = Mpr();
        EXPECT_EQ(Section(mpr), c.section) << mpr;
        EXPECT_EQ(mpr.find("nan"), std::string::npos);
        EXPECT_EQ(mpr.find("inf"), std::string::npos);
        EXPECT_EQ(mpr.find("e+"), std::string::npos);
        // Every case converts the drawing afresh.
        connection->Disconnect();
        connection = std::make_unique<CDocConnection>(log.get());
        ASSERT_EQ(connection->Connect(editor.get()), 1);
        ASSERT_TRUE(connection->SelectContext("Test"));
    }
}

// The item dump (log item 0800) of three lines: the tolerances and the legend
// with the first item, then the items with their flags and the points of
// contour ends and of the marked item, a coordinate given by a parameter as
// that parameter's text.
TEST_F(ContourExpert, ItemDumpOfASmallContour)
{
    com::invoke(log, IMsgLog::File, (dir / "dump.log").string(), std::string("0800"));
    LoadProfile({{"Layer.GAP", "Macro=105,Ctr.ZA='-T'"}});
    Convert();
    // The dump goes to the log file only (trace level); the log's own lines around it stay out.
    std::string file;
    for (char ch : mox::testing::readFile(dir / "dump.log"))
        if (ch != '\r')
            file += ch;
    // Each dump starts with a line titled with a step and ends with an empty line.
    std::string dump;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t lineEnd = file.find('\n', at);
        if (lineEnd == std::string::npos)
            break;
        const std::string line = file.substr(at, lineEnd - at);
        bool title = false;
        for (const char* step : {" ADDED", " EXTENDED", " EXT+JOINED"})
            title = title
                    || (line.size() >= std::strlen(step)
                        && line.compare(line.size() - std::strlen(step), std::string::npos, step) == 0);
        if (!title) {
            at = lineEnd + 1;
            continue;
        }
        const std::size_t end = file.find("\n\n", at);
        ASSERT_NE(end, std::string::npos) << file;
        dump += file.substr(at, end + 2 - at);
        at = end + 2;
    }
    EXPECT_EQ(NumberHandlesInOrder(dump), kExpectedDump) << dump;
}

// Two rules selecting the same lines: each entity stays one item (duplicates
// dropped), so the geometry is written once and both macros span it.
TEST_F(ContourExpert, SameEntitiesOfTwoRulesAreOneContour)
{
    LoadProfile({{"Layer.LINES", "Macro=105,P.TNO=7"}, {"Layer.LINES", "Macro=106,P.TNO=8"}});
    EXPECT_LT(Convert(), 3);
    const std::string mpr = Mpr();
    EXPECT_EQ(Section(mpr).find("]2\n"), std::string::npos) << mpr;
    EXPECT_NE(Section(mpr).find("$E4\n"), std::string::npos) << mpr;
    EXPECT_EQ(Section(mpr).find("$E5\n"), std::string::npos) << mpr;
    EXPECT_NE(mpr.find("<105\nTNO=\"7\"\nEA=\"1:0\"\nEE=\"1:4\"\n"), std::string::npos) << mpr;
    EXPECT_NE(mpr.find("<106\nTNO=\"8\"\nEA=\"1:0\"\nEE=\"1:4\"\n"), std::string::npos) << mpr;
}

// Three rules on the same lines, the second with other contour values: its
// items are made beside the first rule's, and the third rule, equal to the
// first, finds the first rule's items behind them, so its macro machines
// exactly the elements of the first.
TEST_F(ContourExpert, EqualItemsAreFoundBehindOtherItemsOfTheirEntity)
{
    LoadProfile({{"Layer.LINES", "Macro=105,P.TNO=7,Ctr.ZA='-5'"},
                 {"Layer.LINES", "Macro=105,P.TNO=8,Ctr.ZA='-9'"},
                 {"Layer.LINES", "Macro=106,P.TNO=9,Ctr.ZA='-5'"}});
    EXPECT_LT(Convert(), 3);
    const std::string mpr = Mpr();
    EXPECT_NE(mpr.find("<105\nTNO=\"7\"\nEA=\"1:0\"\nEE=\"1:3\"\n<105\nTNO=\"7\"\nEA=\"2:0\"\nEE=\"2:1\"\n"),
              std::string::npos)
        << mpr;
    EXPECT_NE(mpr.find("<105\nTNO=\"8\"\nEA=\"1:3\"\nEE=\"1:6\"\n<105\nTNO=\"8\"\nEA=\"2:1\"\nEE=\"2:2\"\n"),
              std::string::npos)
        << mpr;
    EXPECT_NE(mpr.find("<106\nTNO=\"9\"\nEA=\"1:0\"\nEE=\"1:3\"\n<106\nTNO=\"9\"\nEA=\"2:0\"\nEE=\"2:1\"\n"),
              std::string::npos)
        << mpr;
}

// An arc with the extrusion (0, 0, -1) comes out as drawn in the world:
// end points, radius and turn direction as the fixture generator computed them.
TEST_F(ContourExpert, MirroredExtrusionArcTurnsTheRightWay)
{
    std::ifstream in(kData + "/contours_expected.txt");
    std::string line;
    std::getline(in, line);
    double sx, sy, ex, ey, cx, cy, r;
    int ccw;
    ASSERT_TRUE(in >> sx >> sy >> ex >> ey >> cx >> cy >> r >> ccw);
    LoadProfile({{"Layer.NEG", "Macro=105,P.TNO=7"}});
    EXPECT_LT(Convert(), 3);
    const std::string section = Section(Mpr());
    std::map<std::string, std::vector<double>> values;
    std::istringstream lines(section);
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && line[0] != 'K')
            values[line.substr(0, eq)].push_back(std::atof(line.c_str() + eq + 1));
    }
    ASSERT_EQ(values["X"].size(), 2u) << section;
    EXPECT_NEAR(values["X"][0], sx, 0.001);
    EXPECT_NEAR(values["Y"][0], sy, 0.001);
    EXPECT_NEAR(values["X"][1], ex, 0.001);
    EXPECT_NEAR(values["Y"][1], ey, 0.001);
    ASSERT_EQ(values["R"].size(), 1u) << section;
    EXPECT_NEAR(values["R"][0], r, 0.001);
    // DS 1 is counter-clockwise for an arc of at most half a circle.
    EXPECT_EQ(int(values["DS"].at(0)) & 1, ccw) << section;
}

// A SPLINE given only by fit points (written by ezdxf) is a contour: it
// starts and ends at its first and last fit point, and the written path
// passes every fit point.
TEST_F(ContourExpert, FitPointSplineIsAContour)
{
    std::vector<std::pair<double, double>> fit;
    std::ifstream in(kData + "/spline_fit.txt");
    for (double x, y; in >> x >> y;)
        fit.emplace_back(x, y);
    ASSERT_EQ(fit.size(), 4u);
    LoadProfile({{"Layer.SPL", "Macro=105,P.TNO=7"}});
    EXPECT_LT(Convert(), 3);
    const std::string section = Section(Mpr());
    std::vector<std::pair<double, double>> path;
    std::istringstream lines(section);
    std::string line;
    double x = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("X=", 0) == 0)
            x = std::atof(line.c_str() + 2);
        else if (line.rfind("Y=", 0) == 0)
            path.emplace_back(x, std::atof(line.c_str() + 2));
    }
    ASSERT_GE(path.size(), 4u) << section;
    EXPECT_NEAR(path.front().first, fit.front().first, 0.001);
    EXPECT_NEAR(path.front().second, fit.front().second, 0.001);
    EXPECT_NEAR(path.back().first, fit.back().first, 0.001);
    EXPECT_NEAR(path.back().second, fit.back().second, 0.001);
    // The distance of each fit point from the path's chords: within the sampling precision.
    for (const auto& [fx, fy] : fit) {
        const double best = DistanceToPolyline(fx, fy, path);
        EXPECT_LT(best, 0.1) << fx << " " << fy << "\n" << section;
    }
}

// Degenerate entities (two arcs of radius 0, a line of length 0, a
// polyline whose vertices coincide) are each skipped with the same warning
// naming the entity; no arc of radius 0 and no contour without elements
// reaches the file, and the sound line and arc between them are written.
TEST_F(ContourExpert, DegenerateElementsAreSkippedWithAWarning)
{
    fs::copy_file(kData + "/degenerate.dxf", dir / "degenerate.dxf");
    LoadProfile({{"Layer.DEG", "Macro=105,P.TNO=7"}});
    EXPECT_EQ(Convert("degenerate.dxf"), 2);
    const std::string mpr = Mpr("degenerate.mpr");
    const std::string section = Section(mpr);
    EXPECT_EQ(section.find("R=0\n"), std::string::npos) << section;
    // Every contour start is followed by an element before the next contour.
    for (std::size_t at = section.find("]"); at != std::string::npos; at = section.find("\n]", at + 1)) {
        const std::size_t next = section.find("\n]", at + 1);
        const std::size_t element = section.find("$E1\n", at);
        EXPECT_TRUE(element != std::string::npos && (next == std::string::npos || element < next)) << section;
    }
    EXPECT_NE(section.find("X=30\nY=10\nZ=0\n"), std::string::npos) << section;
    EXPECT_NE(section.find("KA\nDS=1\nR=10\nX=80\nY=40\n"), std::string::npos) << section;
    int skipped = 0;
    for (const std::string& text : list->At(2))
        skipped += text.find("Konturelement ohne schreibbare Geometrie übergangen (Entity") != std::string::npos;
    EXPECT_EQ(skipped, 4) << mpr;
}

// A drawing of only an ENTITIES section with these lines, one group code or value per line.
std::string LinesDrawing(const std::vector<std::array<double, 4>>& lines)
{
    std::ostringstream out;
    out << "0\nSECTION\n2\nENTITIES\n";
    for (const auto& l : lines)
        out << "0\nLINE\n8\n0\n10\n"
            << l[0] << "\n20\n"
            << l[1] << "\n30\n0\n11\n"
            << l[2] << "\n21\n"
            << l[3] << "\n31\n0\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

// The four lines of a rectangle, in every order and each either way round
// (4! x 2^4 drawings), chain into one closed contour: four elements from
// the first line's start back to it, each corner of the rectangle once.
TEST_F(ContourExpert, RectangleInEveryOrderIsOneClosedContour)
{
    LoadProfile({{"Line", "Tool=3"}});
    connection->MultipleDocuments(0); // each load replaces the drawing
    const std::array<std::array<double, 4>, 4> sides = {
        {{0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 0}}};
    std::array<int, 4> order = {0, 1, 2, 3};
    int cases = 0;
    do {
        for (int flips = 0; flips < 16; ++flips, ++cases) {
            std::vector<std::array<double, 4>> lines;
            for (int i = 0; i < 4; ++i) {
                auto l = sides[std::size_t(order[std::size_t(i)])];
                if (flips & (1 << i))
                    l = {l[2], l[3], l[0], l[1]};
                lines.push_back(l);
            }
            const std::string name = "rect" + std::to_string(cases) + ".dxf";
            std::ofstream(dir / name, std::ios::binary) << LinesDrawing(lines);
            SCOPED_TRACE(LinesDrawing(lines));
            EXPECT_LT(Convert(name), 3);
            const std::string section = Section(Mpr("rect" + std::to_string(cases) + ".mpr"));
            EXPECT_EQ(section.find("]2\n"), std::string::npos) << section;
            std::vector<std::pair<double, double>> points;
            std::istringstream in(section);
            std::string line;
            double x = 0;
            while (std::getline(in, line)) {
                if (line.rfind("X=", 0) == 0)
                    x = std::atof(line.c_str() + 2);
                else if (line.rfind("Y=", 0) == 0)
                    points.emplace_back(x, std::atof(line.c_str() + 2));
            }
            ASSERT_EQ(points.size(), 5u) << section;
            EXPECT_EQ(points.front(), points.back()) << section;
            std::vector<std::pair<double, double>> corners(points.begin(), points.end() - 1);
            std::sort(corners.begin(), corners.end());
            EXPECT_EQ(corners, (std::vector<std::pair<double, double>>{{0, 0}, {0, 50}, {100, 0}, {100, 50}}))
                << section;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 384);
}

// Polygon files: pieces apart start with "U", the point and "D"; a start
// that equals the last end at one decimal continues the piece; an arc has
// its centre and its turn, which the zero point at the lower right mirrors;
// a group without NM takes the drawing's title; a group without contour
// (a point) gives the SIZE line only. Files are CR LF.
TEST_F(ContourExpert, PolygonFiles)
{
    fs::copy_file(kData + "/polygons.dxf", dir / "polygons.dxf");
    std::ifstream in(kData + "/polygons_expected.txt");
    double sx, sy, ex, ey, cx, cy;
    ASSERT_TRUE(in >> sx >> sy >> ex >> ey >> cx >> cy);
    // The arc's own box, and the mirrored frame of zero point 1 (x from the right).
    const double minX = std::min(sx, ex), maxX = std::max(sx, ex), minY = std::min(sy, ey);
    char arc[256], mirrored[256];
    std::snprintf(arc, sizeof arc, "SIZE X20.0 Y20.0\r\nU\r\nX%.1f Y%.1f\r\nD\r\nX%.1f Y%.1f I%.1f J%.1f CCW\r\n",
                  sx - minX, sy - minY, ex - minX, ey - minY, cx - minX, cy - minY);
    std::snprintf(mirrored, sizeof mirrored,
                  "SIZE X20.0 Y20.0\r\nU\r\nX%.1f Y%.1f\r\nD\r\nX%.1f Y%.1f I%.1f J%.1f CW\r\n", maxX - sx, sy - minY,
                  maxX - ex, ey - minY, maxX - cx, cy - minY);
    struct Case {
        const char* layer;
        const char* result;
        const char* file;
        std::string text;
        const char* zeroMode = "0";
        std::string statistics = {};
    } cases[] = {
        {"PA", "Macro=152,P.NM='PA'", "PA.ply",
         "SIZE X80.0 Y20.0\r\nU\r\nX0.0 Y0.0\r\nD\r\nX40.0 Y0.0\r\nU\r\nX50.0 Y20.0\r\nD\r\nX80.0 Y20.0\r\n", "0",
         "2 Kontur(en) / 2 Element(e)"},
        {"PB", "Macro=152,P.NM='PB'", "PB.ply",
         "SIZE X60.0 Y0.0\r\nU\r\nX0.0 Y0.0\r\nD\r\nX30.0 Y0.0\r\nX60.0 Y0.0\r\n", "0", "1 Kontur(en) / 2 Element(e)"},
        {"PC", "Macro=152,P.NM='PC'", "PC.ply", arc},
        {"PC", "Macro=152,P.NM='PC'", "PC.ply", mirrored, "1"},
        {"PA", "Macro=152", "polygons.ply",
         "SIZE X80.0 Y20.0\r\nU\r\nX0.0 Y0.0\r\nD\r\nX40.0 Y0.0\r\nU\r\nX50.0 Y20.0\r\nD\r\nX80.0 Y20.0\r\n"},
        {"PE", "Macro=152,P.NM='PE'", "PE.ply", "SIZE X10.0 Y0.0\r\n", "0", "0 Kontur(en) / 0 Element(e)"},
    };
    connection->MultipleDocuments(0); // each load replaces the drawing
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.result + " zero " + c.zeroMode);
        fs::remove(mprDir / c.file);
        LoadProfile({{std::string("Layer.") + c.layer, c.result}}, {}, c.zeroMode);
        Convert("polygons.dxf");
        EXPECT_EQ(mox::testing::readFile(mprDir / c.file), c.text);
        if (!c.statistics.empty())
            EXPECT_TRUE(list->Has(c.statistics));
        // The polygon macro names the file without its directory.
        if (std::string(c.layer) != "PE")
            EXPECT_NE(Mpr("polygons.mpr").find(std::string("<152\nNM=\"") + c.file + "\"\n"), std::string::npos)
                << Mpr("polygons.mpr");
    }
}

// Two groups whose names give one file ("A.1" and "A.2" keep only the
// title "A") are an error: the first group's file is written, never
// overwritten by the second.
TEST_F(ContourExpert, PolygonGroupsNamingOneFileAreAnError)
{
    fs::copy_file(kData + "/polygons.dxf", dir / "polygons.dxf");
    LoadProfile({{"Layer.PA", "Macro=152,P.NM='A.1'"}, {"Layer.PB", "Macro=152,P.NM='A.2'"}});
    EXPECT_GE(Convert("polygons.dxf"), 3);
    EXPECT_EQ(mox::testing::readFile(mprDir / "A.ply").substr(0, 18), "SIZE X80.0 Y20.0\r\n");
    EXPECT_TRUE(list->Has("wird von mehreren Polygongruppen benannt")) << list->messages.size();
}

// A polygon file that cannot be written (a directory stands in its place)
// is an error of the run, and the MPR file is still written.
TEST_F(ContourExpert, PolygonFileThatCannotBeWritten)
{
    fs::copy_file(kData + "/polygons.dxf", dir / "polygons.dxf");
    fs::create_directories(mprDir / "PA.ply");
    LoadProfile({{"Layer.PA", "Macro=152,P.NM='PA'"}});
    EXPECT_GE(Convert("polygons.dxf"), 3);
    EXPECT_TRUE(list->Has("Polygonzugdatei [" + (mprDir / "PA.ply").string() + "] kann nicht geschrieben werden"));
    EXPECT_TRUE(fs::exists(mprDir / "polygons.mpr"));
}

// When the MPR file cannot be written, the polygon files of the earlier
// run stay as they were, beside the earlier MPR file that names them.
TEST_F(ContourExpert, PolygonFilesStayWhenTheMprFileFails)
{
    fs::copy_file(kData + "/polygons.dxf", dir / "polygons.dxf");
    std::ofstream(mprDir / "PA.ply", std::ios::binary) << "old\r\n";
    fs::create_directories(mprDir / "polygons.mpr");
    LoadProfile({{"Layer.PA", "Macro=152,P.NM='PA'"}});
    EXPECT_GE(Convert("polygons.dxf"), 3);
    EXPECT_EQ(mox::testing::readFile(mprDir / "PA.ply"), "old\r\n");
}

} // namespace
