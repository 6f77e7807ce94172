// Ellipses and splines through the whole conversion, by the real modules
// created by ProgID: the workpiece taken from one curve and the contour
// written from it, against the box and the points that ezdxf computes for
// the same drawing (tests/data/make_curve_parts.py).

#include "app/conversion/ConversionRun.h"
#include "app/conversion/tests/TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
namespace fs = std::filesystem;

namespace {

struct Expected {
    double box[4] = {0, 0, 0, 0};
    std::vector<std::pair<double, double>> points;
};

std::map<std::string, Expected> ReadExpected()
{
    std::map<std::string, Expected> out;
    std::ifstream in(kData + "/curve_parts.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, layer;
        words >> kind >> layer;
        Expected& e = out[layer];
        if (kind == "BOX")
            words >> e.box[0] >> e.box[1] >> e.box[2] >> e.box[3];
        else {
            double x = 0, y = 0;
            words >> x >> y;
            e.points.emplace_back(x, y);
        }
    }
    return out;
}

class CurveConversion : public ConversionFixture {
protected:
    CurveConversion() : ConversionFixture("curves") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        CopyDrawing("curve_parts.dxf");
        connection->MultipleDocuments(0); // each load replaces the drawing
    }

    // The workpiece and one contour from the entity of the layer; with a
    // spline precision of the profile's (option 5) where one is given.
    short ConvertLayer(const std::string& layer, const char* splinePrecision = nullptr)
    {
        postproc::ProfileTree tree;
        BaseOptions(tree);
        if (splinePrecision)
            tree.AddOption(5, nullptr)->SetValue(splinePrecision);
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<postproc::CRule>("Layer." + layer, "P.DI=19"));
        postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<postproc::CSection>(5, 300));
        tree.AppendChild(section, std::make_unique<postproc::CRule>("Layer." + layer, "Macro=105,P.TNO=7"));
        LoadProfileTree(editor.get(), tree, dir.path());
        return ConvertDrawing(*connection, *list, (dir / "curve_parts.dxf").string());
    }
    std::string Mpr()
    {
        std::string out;
        for (char ch : mox::testing::readFile(mprDir / "curve_parts.mpr"))
            if (ch != '\r')
                out += ch;
        return out;
    }
};

double Number(const std::string& mpr, const std::string& key)
{
    const auto at = mpr.find("\n" + key + "=\"");
    return at == std::string::npos ? NAN : std::atof(mpr.c_str() + at + key.size() + 3);
}

// The points of the first contour, moved from the workpiece's frame (its
// lower left corner at 0, 0) into the drawing's by the box's corner.
std::vector<std::pair<double, double>> ContourPoints(const std::string& mpr, const Expected& e)
{
    std::vector<std::pair<double, double>> path = ContourSectionPoints(mpr);
    for (auto& [x, y] : path) {
        x += e.box[0];
        y += e.box[1];
    }
    return path;
}

// Each curve becomes the workpiece of the size of its own box (a half
// ellipse 20 x 5, also with the extrusion (0, 0, -1); a full ellipse whose
// end is written as 2 pi rounded up; an arc through parameter 0; a spline of
// fit points as CAD programs draw it) and one contour whose points lie on
// the curve within the sampling precision, from its first to its last point;
// nothing is skipped.
TEST_F(CurveConversion, CurvesGiveWorkpieceAndContour)
{
    const std::map<std::string, Expected> expected = ReadExpected();
    ASSERT_EQ(expected.size(), 5u);
    for (const auto& [layer, e] : expected) {
        SCOPED_TRACE(layer);
        EXPECT_LT(ConvertLayer(layer), 2);
        EXPECT_FALSE(list->Has("Konturelement ohne schreibbare Geometrie")) << layer;
        const std::string mpr = Mpr();
        EXPECT_NEAR(Number(mpr, "LA"), e.box[2] - e.box[0], 0.01) << mpr;
        EXPECT_NEAR(Number(mpr, "BR"), e.box[3] - e.box[1], 0.01) << mpr;
        // A spline's box is that of its contour, within the sampling precision of ezdxf's.
        const std::vector<std::pair<double, double>> path = ContourPoints(mpr, e);
        ASSERT_GE(path.size(), 3u) << mpr;
        for (const auto& [px, py] : path)
            EXPECT_LT(DistanceToPolyline(px, py, e.points), 0.015) << px << " " << py;
        EXPECT_NEAR(path.front().first, e.points.front().first, 0.011);
        EXPECT_NEAR(path.front().second, e.points.front().second, 0.011);
        EXPECT_NEAR(path.back().first, e.points.back().first, 0.011);
        EXPECT_NEAR(path.back().second, e.points.back().second, 0.011);
    }
}

// The profile's spline precision reaches the drawing it converts: a coarse
// one gives a contour of fewer points than a fine one, each contour on the
// curve within its own precision (and the shift of the box its coarse
// points span).
TEST_F(CurveConversion, TheProfilesSplinePrecisionShapesTheContour)
{
    const Expected e = ReadExpected().at("FIT");
    struct Case {
        const char* precision;
        double tolerance;
    };
    std::vector<std::size_t> counts;
    for (const Case c : {Case{"0.5", 1.0}, Case{"0.001", 0.015}}) {
        SCOPED_TRACE(c.precision);
        EXPECT_LT(ConvertLayer("FIT", c.precision), 2);
        const std::string mpr = Mpr();
        const std::vector<std::pair<double, double>> path = ContourPoints(mpr, e);
        ASSERT_GE(path.size(), 2u) << mpr;
        for (const auto& [px, py] : path)
            EXPECT_LT(DistanceToPolyline(px, py, e.points), c.tolerance) << px << " " << py;
        counts.push_back(path.size());
    }
    EXPECT_LT(2 * counts[0], counts[1]);
}

// A curve is sampled when the conversion first asks for it, so a curve that
// no rule selects never is: the spline that leaves the XY plane (RAUM)
// reports that when it is sampled, which a conversion of another layer never
// shows and one of its own layer does.
TEST_F(CurveConversion, CurvesNoRuleSelectsAreNotSampled)
{
    const char* notPlanar = "Kurve liegt nicht komplett in der XY-Ebene";
    struct Case {
        const char* layer;
        bool reported;
    } cases[] = {{"FIT", false}, {"HALF", false}, {"FULL", false}, {"RAUM", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        ConvertLayer(c.layer);
        EXPECT_EQ(list->Has(notPlanar), c.reported);
    }
}

} // namespace
