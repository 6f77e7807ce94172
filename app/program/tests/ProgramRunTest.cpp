// Mox5 as a process: the unattended run, its exit status and the single instance.
#include "platform/automation/Creation.h"
#include "platform/system/SingleInstance.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string kBin = MOX_BIN_DIR;
const std::string kSample = fs::weakly_canonical(fs::path(MOX_TEST_DATA_DIR) / "../../../../samples/Werkstueck.dxf");

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* m : {"Ledra60.so", "Figura60.so", "Arbor60.so", "MoxIf60.so"})
            ASSERT_EQ(mox::com::registerModule(kBin + "/" + m), mox::com::S_OK) << m;
        // A lock directory of its own: parallel tests never take each other for a second instance.
        setenv("XDG_RUNTIME_DIR", dir_.str().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        profile_ = (dir_ / "Werkstueck.ini").string();
        ASSERT_EQ(mox::testing::runProgram({kBin + "/mox-sample", "profile", profile_}), 0);
        ASSERT_EQ(mox::testing::runProgram({kBin + "/mox-sample", "context", "Test", dir_.str(), profile_}), 0);
    }
    int mox5(std::vector<std::string> args)
    {
        args.insert(args.begin(), kBin + "/Mox5");
        return mox::testing::runProgram(args);
    }
    std::string mpr(const std::string& name) const { return (dir_ / "mpr" / name).string(); }

    mox::testing::ScopedRegistry registry_;
    mox::testing::ScopedTempDir dir_{"mox5-run"};
    std::string profile_;
};

} // namespace

TEST_F(ProgramRun, ConvertsUnattendedAndEndsWithSuccess)
{
    // The drawing under a name with a blank and an umlaut, given by its absolute path.
    const fs::path drawing = dir_ / "Gehäuse Tür.dxf";
    fs::copy_file(kSample, drawing);
    EXPECT_EQ(mox5({drawing.string(), "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 0);
    std::ifstream in(mpr("Gehäuse Tür.mpr"), std::ios::binary);
    ASSERT_TRUE(in) << "no MPR file";
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("[H\r\n", 0), 0u);
    // The sample profile reaches the workpiece, contour, drilling, saw and
    // free-macro experts.
    for (const char* part : {"DI=\"19\"\r\n", "<105\r\nTNO=\"7\"\r\n", "<102\r\nXA=\"37\"\r\nYA=\"37\"\r\n",
                             "<109\r\nXA=\"300\"\r\n", "<139\r\nXA=\"500\"\r\nYA=\"200\"\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(ProgramRun, FailuresEndWithTheirLevelAndWriteNoMpr)
{
    // A missing drawing is an error at start: nothing is converted.
    EXPECT_EQ(mox5({"/nirgends/Teil.dxf", "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 3);
    // A damaged profile: loading warns, so the run does not convert and ends with that level.
    const std::string damaged = (dir_ / "kaputt.ini").string();
    std::ofstream(damaged) << "[Profile]\nkein Archiv\n";
    const int status = mox5({kSample, "/Profile=" + damaged, "/Context=Test", "/Convert=1"});
    EXPECT_GE(status, 2);
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}

TEST_F(ProgramRun, MissingProfileAndDamagedUserHiveEndWithALevel)
{
    // A profile that does not exist: loading warns, nothing is converted.
    EXPECT_GE(mox5({kSample, "/Profile=" + (dir_ / "fehlt.ini").string(), "/Context=Test", "/Convert=1"}), 2);
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
    // A context that does not exist (and no default context): an error, and
    // nothing is converted into some other directory, although loading the
    // drawing afterwards starts the log's statistics anew.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_.path());
    EXPECT_EQ(mox5({kSample, "/Profile=" + profile_, "/Context=Unbekannt", "/Convert=1"}), 3);
    // A damaged user hive (window layout, recent files, contexts): the context
    // cannot be read, so the same error; no crash, no hang.
    std::ofstream(registry_.path() / "HKEY_CURRENT_USER.reg", std::ios::trunc) << "REGEDIT4\n[kaputt\n\"x\"=dword:zz\n";
    EXPECT_EQ(mox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 3);
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(dir_ / "Werkstueck.mpr"));
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}

TEST_F(ProgramRun, WithoutDisplayOnlyTheUnattendedRunStarts)
{
    EXPECT_EQ(mox5({kSample}), 1);
    EXPECT_EQ(mox5({"/Unbekannt=1", "-x"}), 1);
}

TEST_F(ProgramRun, SecondStartWithConvertIsRefused)
{
    mox::sys::InstanceLock first;
    ASSERT_EQ(first.acquire(mox::sys::instanceLockPath("Mox5")), mox::sys::InstanceLock::Result::acquired);
    EXPECT_EQ(mox5({kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 1);
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}
