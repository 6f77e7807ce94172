// Every speed mechanism leaves every result as it is: the unattended
// conversion of the sample drawing, of a curve-heavy and of a drilling-heavy
// drawing writes the same MPR file, byte for byte, with each mechanism off
// (one at a time and all at once) as with the default setting.
#include "app/program/tests/SampleRunFixture.h"
#include "app/program/tools/SampleProfile.h"
#include "bench/DrawingGenerator.h"
#include "platform/system/ReplaceFile.h"
#include "platform/testing/ReadFile.h"
#include "platform/threads/Mechanisms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;

class MechanismsOff : public mox::testing::SampleRunFixture {
protected:
    MechanismsOff() : SampleRunFixture("mox5-mechanisms") {}
    ~MechanismsOff() override { unsetenv(mox::sys::kMechanismsVariable); }

    // The MPR file of the drawing converted with the setting (null: the
    // defaults, whatever the test's environment holds); empty when the run failed.
    std::string convert(const fs::path& drawing, const char* setting)
    {
        if (setting)
            setenv(mox::sys::kMechanismsVariable, setting, 1);
        else
            unsetenv(mox::sys::kMechanismsVariable);
        const fs::path out = mpr(drawing.stem().string() + ".mpr");
        fs::remove(out);
        const fs::path log = dir_ / "Mox5.log";
        fs::remove(log);
        const int status = mox::testing::runProgram({kBin + "/Mox5", drawing.string(), "/Profile=" + profile_,
                                                     "/Context=Test", "/Convert=1", "/Logfile=" + log.string()},
                                                    (dir_ / "Mox5.out").string());
        EXPECT_EQ(status, 0) << drawing.filename() << " with " << (setting ? setting : "the defaults") << ": "
                             << mox::testing::readFile(dir_ / "Mox5.out") << mox::testing::readFile(log);
        return status == 0 ? mox::testing::readFile(out) : std::string();
    }

    // Every mechanism off by itself, then all of them: the same MPR file as
    // the default run's, which is returned (empty when that run failed).
    std::string expectSameWithEachOff(const fs::path& drawing)
    {
        const std::string expected = convert(drawing, nullptr);
        EXPECT_FALSE(expected.empty());
        if (expected.empty())
            return expected;
        std::vector<std::string> settings;
        for (const mox::sys::MechanismInfo& m : mox::sys::Mechanisms())
            settings.push_back(std::string("-") + m.name);
        settings.push_back("none");
        for (const std::string& setting : settings)
            EXPECT_TRUE(convert(drawing, setting.c_str()) == expected)
                << drawing.filename() << ": the MPR file differs with " << setting;
        return expected;
    }

    // The MPR file of the curve drawing holds a contour for each of its
    // curves, each of the kind's make (GenerateCurveDrawing: cell i holds
    // kind i % 7), and the drilling macros: an arc is one arc of radius 20,
    // a bulged polyline three lines and an arc, a circle arcs of radius 15
    // alone, a spline or half ellipse a sampled run of lines and arcs.
    static void expectEveryCurveWritten(const std::string& mpr, unsigned cells)
    {
        std::map<std::string, unsigned> expected, found;
        static const char* const kinds[] = {"arc", "polyline", "spline or ellipse", "spline or ellipse", "circle"};
        for (unsigned cell = 0; cell < cells; ++cell)
            if (cell % 7 < 5)
                ++expected[kinds[cell % 7]];
        for (std::size_t at = mpr.find("\r\n]"); at != std::string::npos; at = mpr.find("\r\n]", at + 3)) {
            const std::size_t end = std::min(mpr.find("\r\n]", at + 3), mpr.find("\r\n<", at + 3));
            std::istringstream lines(mpr.substr(at + 2, end == std::string::npos ? end : end - at - 2));
            unsigned lineElements = 0, arcs = 0;
            std::set<std::string> radii;
            for (std::string line; std::getline(lines, line);) {
                lineElements += line == "KL\r";
                arcs += line == "KA\r";
                if (line.starts_with("R="))
                    radii.insert(line);
            }
            if (lineElements == 0 && arcs == 1 && radii == std::set<std::string>{"R=20\r"})
                ++found["arc"];
            else if (lineElements == 3 && arcs == 1)
                ++found["polyline"];
            else if (lineElements == 0 && arcs >= 2 && radii == std::set<std::string>{"R=15\r"})
                ++found["circle"];
            else if (lineElements + arcs >= 6)
                ++found["spline or ellipse"];
            else
                ++found["other"];
        }
        EXPECT_EQ(found, expected);
        EXPECT_NE(mpr.find("\r\n<102\r\n"), std::string::npos) << "the holes are drilled";
    }

    // A generated drawing moved into the test's folder under that name.
    fs::path generated(const std::string& path, const char* name)
    {
        EXPECT_FALSE(path.empty()) << "cannot write " << name;
        const fs::path drawing = dir_ / name;
        fs::copy_file(path, drawing);
        fs::remove(path);
        return drawing;
    }
};

} // namespace

TEST_F(MechanismsOff, SampleDrawingConvertsTheSame) { expectSameWithEachOff(kSample); }

TEST_F(MechanismsOff, CurveHeavyDrawingConvertsTheSame)
{
    // 4,000 entities: about 570 each of arcs, bulged polylines, splines, half
    // ellipses and circles on the contour layer, enough for the curves to be
    // sampled and the contour section written on the pool; the rest holes,
    // alone and through inserts. The sample profile routes polylines only: a
    // profile that routes every kind of curve and drills every hole, so that
    // each reaches the MPR file.
    const std::vector<std::uint8_t> bytes = mox::sample::sampleProfile({
        .drilled = "Circle,Insert.*,Layer.BOHRUNG_8",
        .routed = "Polyline,Arc,Spline,Ellipse,Circle,Layer.KONTUR",
    });
    profile_ = (dir_ / "Kurven.ini").string();
    ASSERT_TRUE(
        mox::sys::replaceFile(profile_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    const fs::path drawing = generated(GenerateCurveDrawing(4000), "Kurven.dxf");
    expectEveryCurveWritten(expectSameWithEachOff(drawing), 4000);
}

TEST_F(MechanismsOff, DrillingHeavyDrawingConvertsTheSame)
{
    // 3,000 cells: about 3,400 holes, enough for the grouping to run on a pool thread.
    expectSameWithEachOff(generated(GenerateDrillingDrawing(3000), "Bohrungen.dxf"));
}

TEST_F(MechanismsOff, UnknownNameIsToldAndPassedOver)
{
    setenv(mox::sys::kMechanismsVariable, "-keine-solche,-arc-angle-cache,-neue\nZeile", 1);
    const int status = mox::testing::runProgram(
        {kBin + "/Mox5", kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, (dir_ / "Mox5.out").string());
    EXPECT_EQ(status, 0);
    const std::string output = mox::testing::readFile(dir_ / "Mox5.out");
    // A line break in a name is shown escaped: the message stays one line.
    EXPECT_NE(output.find("MOX_MECHANISMS: no such mechanism: keine-solche,neue\\x0aZeile\n"), std::string::npos)
        << output;
    EXPECT_TRUE(fs::exists(mpr("Werkstueck.mpr")));
}
