// Every speed mechanism leaves every result as it is: the unattended
// conversion of the sample drawing, of a curve-heavy and of a drilling-heavy
// drawing writes the same MPR file, byte for byte, with each mechanism off
// (one at a time and all at once) as with the default setting.
#include "app/program/tests/SampleRunFixture.h"
#include "bench/DrawingGenerator.h"
#include "platform/testing/ReadFile.h"
#include "platform/threads/Mechanisms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

    // Every mechanism off by itself, then all of them: the same MPR file as the default run's.
    void expectSameWithEachOff(const fs::path& drawing)
    {
        const std::string expected = convert(drawing, nullptr);
        ASSERT_FALSE(expected.empty());
        std::vector<std::string> settings;
        for (const mox::sys::MechanismInfo& m : mox::sys::Mechanisms())
            settings.push_back(std::string("-") + m.name);
        settings.push_back("none");
        for (const std::string& setting : settings)
            EXPECT_TRUE(convert(drawing, setting.c_str()) == expected)
                << drawing.filename() << ": the MPR file differs with " << setting;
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
    // 4,000 entities: 500 each of splines, half ellipses, arcs and bulged
    // polylines on the contour layer, enough for the curves to be sampled and
    // the contour section written on the pool; the rest holes, cuts and free macros.
    expectSameWithEachOff(generated(GenerateConversionDrawing(4000), "Kurven.dxf"));
}

TEST_F(MechanismsOff, DrillingHeavyDrawingConvertsTheSame)
{
    // 3,000 cells: about 3,400 holes, enough for the grouping to run on a pool thread.
    expectSameWithEachOff(generated(GenerateDrillingDrawing(3000), "Bohrungen.dxf"));
}

TEST_F(MechanismsOff, UnknownNameIsToldAndPassedOver)
{
    setenv(mox::sys::kMechanismsVariable, "-keine-solche,-arc-angle-cache", 1);
    const int status = mox::testing::runProgram(
        {kBin + "/Mox5", kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}, (dir_ / "Mox5.out").string());
    EXPECT_EQ(status, 0);
    const std::string output = mox::testing::readFile(dir_ / "Mox5.out");
    EXPECT_NE(output.find("MOX_MECHANISMS: no such mechanism: keine-solche"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(mpr("Werkstueck.mpr")));
}
