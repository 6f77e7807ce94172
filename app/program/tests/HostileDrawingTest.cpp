// Mox5 as a process on drawings that ask for more than a machine program can
// hold or that contradict themselves: nested and repeated inserts beyond the
// limits, cycles of blocks, a spline of many knots, an LWPOLYLINE whose
// vertex count lies. Each run ends (a run that does not end within the
// bound is killed and fails) with its status and its message, and a run
// that fails keeps the MPR file of an earlier run byte for byte.
#include "app/program/tests/SampleRunFixture.h"
#include "app/program/tools/SampleProfile.h"
#include "cad/testing/UnloadableKernel.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;

// A DXF file written group by group, counting its lines so that a test can
// name the line where an entity begins.
class DxfText {
public:
    DxfText& group(int code, const std::string& value)
    {
        text_ += std::to_string(code) + "\n" + value + "\n";
        lines_ += 2;
        return *this;
    }
    DxfText& group(int code, double value) { return group(code, std::to_string(value)); }
    // The line of the next group's code.
    int nextLine() const { return lines_ + 1; }
    DxfText& section(const std::string& name) { return group(0, "SECTION").group(2, name); }
    DxfText& end() { return group(0, "ENDSEC"); }
    DxfText& block(const std::string& name) { return group(0, "BLOCK").group(2, name).group(10, 0.0).group(20, 0.0); }
    DxfText& endBlock() { return group(0, "ENDBLK"); }
    // An INSERT; columns and rows above 1 make it a MINSERT with spacing 10.
    DxfText& insert(const std::string& name, int columns = 1, int rows = 1)
    {
        group(0, "INSERT").group(8, "0").group(2, name).group(10, 0.0).group(20, 0.0);
        if (columns > 1 || rows > 1)
            group(70, std::to_string(columns)).group(71, std::to_string(rows)).group(44, 10.0).group(45, 10.0);
        return *this;
    }
    DxfText& circle(double x, double y, double r)
    {
        return group(0, "CIRCLE").group(8, "0").group(10, x).group(20, y).group(40, r);
    }
    // The workpiece the sample profile takes from layer KONTUR: a closed
    // rectangle, so that a drawing that loads converts without warnings.
    DxfText& workpiece()
    {
        group(0, "LWPOLYLINE").group(8, "KONTUR").group(90, "4").group(70, "1");
        const double corners[4][2] = {{0, 0}, {600, 0}, {600, 400}, {0, 400}};
        for (const auto& corner : corners)
            group(10, corner[0]).group(20, corner[1]);
        return *this;
    }
    // A cubic SPLINE on KONTUR inside the workpiece, a loop that ends where it
    // starts; rational when weights are given (one for each control point).
    DxfText& spline(const std::string& handle, const std::vector<double>& weights = {})
    {
        const double points[7][2] = {{100, 100}, {300, 50}, {500, 100}, {550, 200}, {500, 300}, {100, 300}, {100, 100}};
        group(0, "SPLINE").group(5, handle).group(8, "KONTUR").group(70, weights.empty() ? "8" : "12");
        group(71, "3").group(72, "11").group(73, "7");
        for (double knot : {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4})
            group(40, knot);
        for (std::size_t i = 0; i < 7; ++i) {
            group(10, points[i][0]).group(20, points[i][1]).group(30, 0.0);
            if (i < weights.size())
                group(41, weights[i]);
        }
        return *this;
    }
    void write(const fs::path& path) const { std::ofstream(path, std::ios::binary) << text_ << "0\nEOF\n"; }

private:
    std::string text_;
    int lines_ = 0;
};

class HostileDrawing : public mox::testing::SampleRunFixture {
protected:
    HostileDrawing() : SampleRunFixture("mox5-hostile") {}

    struct Run {
        int status; // -1: killed after the bound
        std::string log;
    };
    // Mox5 (of the program folder bin) converting the drawing with its log
    // file, killed when it has not ended after the bound (a hang, not a
    // measurement); the sample profile unless another is given.
    Run convert(const fs::path& drawing, const std::string& profile = {}, const std::string& bin = kBin)
    {
        const std::string log = (dir_ / "Mox5.log").string();
        fs::remove(log);
        mox::testing::EndsWithTheTest process;
        process.pid = mox::testing::startProgram({bin + "/Mox5", drawing.string(),
                                                  "/Profile=" + (profile.empty() ? profile_ : profile), "/Context=Test",
                                                  "/Convert=1", "/Logfile=" + log});
        if (process.pid <= 0)
            return {-2, ""};
        const int status = endWithinTheBound(process);
        return {status, mox::testing::readFile(log)};
    }
    // The exit status of the started process; -1 when it has not ended after
    // the bound (it is then killed with the test).
    static int endWithinTheBound(mox::testing::EndsWithTheTest& process)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(mox::testing::kHangSeconds);
        int status = 0;
        while (waitpid(process.pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > bound)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        process.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The sample profile with the contour's splines routed as well.
    std::string splineProfile()
    {
        const fs::path path = dir_ / "Kurven.ini";
        const std::vector<std::uint8_t> bytes = mox::sample::sampleProfile({.routed = "Polyline,Spline,Layer.KONTUR"});
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
};

} // namespace

TEST_F(HostileDrawing, EveryRunEndsWithItsStatusAndMessageAndKeepsTheOldProgramOnFailure)
{
    // A good MPR file of an earlier run, put at each drawing's target first.
    ASSERT_EQ(
        mox::testing::runProgram({kBin + "/Mox5", kSample, "/Profile=" + profile_, "/Context=Test", "/Convert=1"}), 0);
    const std::string good = mox::testing::readFile(mpr("Werkstueck.mpr"));
    ASSERT_FALSE(good.empty());

    struct Case {
        std::string name; // of the drawing and of its MPR file
        int status;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases;
    auto cannotLoad = [&](const std::string& name, const std::string& reason) {
        return "[" + (dir_ / (name + ".dxf")).string() + "]\nkann nicht geladen werden da\n" + reason;
    };
    auto chain = [&](const std::string& name, int levels, int insertsPerBlock, int* line) {
        // Block B0 inserts B1 (insertsPerBlock times), B1 inserts B2 and so
        // on; the last holds a circle; the drawing inserts B0.
        DxfText dxf;
        dxf.section("BLOCKS");
        for (int i = 0; i < levels; ++i) {
            dxf.block("B" + std::to_string(i));
            if (i == 0)
                *line = dxf.nextLine();
            if (i + 1 < levels)
                for (int k = 0; k < insertsPerBlock; ++k)
                    dxf.insert("B" + std::to_string(i + 1));
            else
                dxf.circle(0, 0, 1);
            dxf.endBlock();
        }
        dxf.end().section("ENTITIES").workpiece().insert("B0").end().write(dir_ / (name + ".dxf"));
    };

    int line = 0;
    chain("kette", 40000, 1, &line);
    cases.push_back({"kette",
                     3,
                     {cannotLoad("kette", "in Zeile " + std::to_string(line)
                                              + " ein INSERT des Blocks [B1] mehr als 1000 Blockebenen "
                                                "verschachtelt (Ergebnis 7).")}});
    chain("verdoppelt", 41, 2, &line);
    cases.push_back({"verdoppelt",
                     3,
                     {cannotLoad("verdoppelt", "in Zeile " + std::to_string(line)
                                                   + " ein INSERT des Blocks [B1] mehr als 1000000 Objektkopien "
                                                     "ergibt (Ergebnis 8).")}});
    // Within the limits: a chain of 1,000 levels loads and converts.
    chain("tausend", 1000, 1, &line);
    cases.push_back({"tausend", 0, {"Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)"}});

    {
        // 100,000 x 100,000 copies of one circle.
        DxfText dxf;
        dxf.section("BLOCKS").block("K").circle(0, 0, 1).endBlock().end().section("ENTITIES").workpiece();
        line = dxf.nextLine();
        dxf.insert("K", 100000, 100000).end().write(dir_ / "raster.dxf");
        cases.push_back(
            {"raster",
             3,
             {cannotLoad("raster",
                         "in Zeile " + std::to_string(line)
                             + " ein INSERT des Blocks [K] mehr als 1000000 Objektkopien ergibt (Ergebnis 8).")}});
    }
    {
        // 3,000 x 3,000 copies of a polyline of 1,000 vertices.
        DxfText dxf;
        dxf.section("BLOCKS").block("P").group(0, "LWPOLYLINE").group(8, "0").group(90, "1000");
        for (int i = 0; i < 1000; ++i)
            dxf.group(10, double(i % 7)).group(20, double(i / 7));
        dxf.endBlock().end().section("ENTITIES").workpiece();
        line = dxf.nextLine();
        dxf.insert("P", 3000, 3000).end().write(dir_ / "polyraster.dxf");
        cases.push_back({"polyraster",
                         3,
                         {cannotLoad("polyraster", "in Zeile " + std::to_string(line)
                                                       + " ein INSERT des Blocks [P] mehr als 1000000 "
                                                         "Objektkopien ergibt (Ergebnis 8).")}});
    }
    {
        // Many small inserts that each stay below the limit, together above it.
        DxfText dxf;
        dxf.section("BLOCKS").block("K").circle(0, 0, 1).endBlock().end().section("ENTITIES").workpiece();
        for (int i = 0; i < 2; ++i)
            dxf.insert("K", 1000, 500);
        line = dxf.nextLine();
        dxf.insert("K", 1000, 500).end().write(dir_ / "summe.dxf");
        cases.push_back({"summe",
                         3,
                         {cannotLoad("summe", "in Zeile " + std::to_string(line)
                                                  + " ein INSERT des Blocks [K] mehr als 1000000 Objektkopien "
                                                    "ergibt (Ergebnis 8).")}});
    }
    {
        // A block that inserts itself, and two blocks that insert each other.
        DxfText dxf;
        dxf.section("BLOCKS").block("S").circle(5, 5, 1).insert("S").endBlock();
        dxf.block("A").insert("B").endBlock().block("B").circle(9, 9, 1).insert("A").endBlock().end();
        dxf.section("ENTITIES").workpiece().insert("S").insert("A").end().write(dir_ / "zyklus.dxf");
        const std::string cut =
            "] fügt sich selbst oder einen Block ein, der ihn einfügt; diese Einfügung wird übergangen";
        cases.push_back({"zyklus", 2, {"Block [S" + cut, "Block [A" + cut, "Block [B" + cut}});
    }
    {
        // An LWPOLYLINE that declares 2,147,483,647 vertices and holds 2.
        DxfText dxf;
        dxf.section("ENTITIES").workpiece();
        line = dxf.nextLine();
        dxf.group(0, "LWPOLYLINE").group(8, "0").group(90, "2147483647");
        dxf.group(10, 1.0).group(20, 1.0).group(10, 2.0).group(20, 2.0).end().write(dir_ / "anzahl.dxf");
        cases.push_back(
            {"anzahl",
             2,
             {"[LWPOLYLINE] in Zeile " + std::to_string(line) + " gibt 2147483647 Punkte an, enthält aber 2"}});
    }
    {
        // A cubic spline of 100,000 knots: its sampling grows linearly.
        constexpr int kKnots = 100000, kDegree = 3, kPoles = kKnots - kDegree - 1;
        DxfText dxf;
        dxf.section("ENTITIES").workpiece();
        dxf.group(0, "SPLINE").group(8, "0").group(70, "8").group(71, std::to_string(kDegree));
        dxf.group(72, std::to_string(kKnots)).group(73, std::to_string(kPoles));
        for (int i = 0; i < kKnots; ++i)
            dxf.group(40, double(std::clamp(i - kDegree, 0, kPoles - kDegree)));
        for (int i = 0; i < kPoles; ++i)
            dxf.group(10, double(i)).group(20, (i % 2) * 0.05).group(30, 0.0);
        dxf.end().write(dir_ / "knoten.dxf");
        cases.push_back({"knoten", 0, {"Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)"}});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = mpr(c.name + ".mpr");
        std::ofstream(target, std::ios::binary) << good;
        const Run run = convert(dir_ / (c.name + ".dxf"));
        ASSERT_NE(run.status, -1) << "did not end within the bound";
        EXPECT_EQ(run.status, c.status) << run.log;
        for (const std::string& message : c.messages)
            EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n---- log:\n" << run.log;
        if (c.status >= 3)
            EXPECT_EQ(mox::testing::readFile(target), good);
        else
            EXPECT_NE(mox::testing::readFile(target), good);
    }
}

// A copy of the program folder whose curve library is there but cannot be
// loaded: the drawing with a spline is not read (status 3), the log names the
// library and the loader's reason, and the MPR file of an earlier run stays
// byte for byte. A FIFO in the library's place is refused, not waited on.
TEST_F(HostileDrawing, ACurveLibraryThatCannotLoadIsAReadErrorAndKeepsTheOldProgram)
{
    const fs::path bin = dir_ / "programm";
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator(kBin)) {
        const fs::path name = entry.path().filename();
        if (name == "Mox5" || name.extension() == ".so" || name.extension() == ".res")
            fs::copy_file(entry.path(), bin / name);
    }
    for (const char* m : {"Ledra60.so", "Figura60.so", "Arbor60.so", "MoxIf60.so"})
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", (bin / m).string()}), 0) << m;
    const std::string profile = splineProfile();
    DxfText dxf;
    dxf.section("ENTITIES").workpiece();
    const int line = dxf.nextLine();
    dxf.spline("2F").end().write(dir_ / "kurve.dxf");

    // With the library as built, the spline is routed.
    const Run first = convert(dir_ / "kurve.dxf", profile, bin.string());
    ASSERT_EQ(first.status, 0) << first.log;
    const std::string good = mox::testing::readFile(mpr("kurve.mpr"));
    DxfText().section("ENTITIES").workpiece().end().write(dir_ / "ohne.dxf");
    ASSERT_EQ(convert(dir_ / "ohne.dxf", profile, bin.string()).status, 0);
    ASSERT_GT(good.size(), mox::testing::readFile(mpr("ohne.mpr")).size());

    const fs::path kernel = bin / "MoxNurbs.so";
    const fs::path built = dir_ / "MoxNurbs.so";
    fs::rename(kernel, built);
    struct Case {
        const char* name;
        std::string why; // after the library's path
    };
    const std::string missing = mox::testing::CopyKernelNeedingAMissingLibrary(built, kernel);
    ASSERT_FALSE(missing.empty());
    for (const Case& c : {Case{"needs a missing library",
                               ": " + missing + ": cannot open shared object file: No such file or directory"},
                          Case{"a FIFO", ": not a regular file"}}) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a FIFO") {
            fs::remove(kernel);
            ASSERT_TRUE(mox::testing::MakeKernelFifo(kernel));
        }
        const Run run = convert(dir_ / "kurve.dxf", profile, bin.string());
        ASSERT_NE(run.status, -1) << "did not end within the bound";
        EXPECT_EQ(run.status, 3) << run.log;
        const std::string message = "[" + (dir_ / "kurve.dxf").string()
                                    + "]\nkann nicht geladen werden da\nder SPLINE in Zeile " + std::to_string(line)
                                    + " die Kurvenbibliothek braucht, die nicht geladen werden kann: " + kernel.string()
                                    + c.why + " (Ergebnis 9).";
        EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n---- log:\n" << run.log;
        EXPECT_EQ(run.log.find("Konvertierung erfolgreich"), std::string::npos) << run.log;
        EXPECT_EQ(mox::testing::readFile(mpr("kurve.mpr")), good);
    }
}

// A rational spline with a weight of 0 or below describes no curve: each is
// named by its handle in a warning and left out (status 2), and the rest of
// the drawing converts as it does without them.
TEST_F(HostileDrawing, ASplineWithAWeightThatIsNotPositiveIsLeftOutWithAWarning)
{
    const std::string profile = splineProfile();
    DxfText().section("ENTITIES").workpiece().end().write(dir_ / "ohne.dxf");
    ASSERT_EQ(convert(dir_ / "ohne.dxf", profile).status, 0);
    const std::string without = mox::testing::readFile(mpr("ohne.mpr"));
    ASSERT_FALSE(without.empty());

    DxfText dxf;
    dxf.section("ENTITIES").workpiece();
    const int zero = dxf.nextLine();
    dxf.spline("2F", {1, 1, 0, 1, 1, 1, 1});
    const int negative = dxf.nextLine();
    dxf.spline("30", {1, 1, 1, -1, 1, 1, 1});
    dxf.end().write(dir_ / "gewichte.dxf");
    const Run run = convert(dir_ / "gewichte.dxf", profile);
    EXPECT_EQ(run.status, 2) << run.log;
    for (const auto& [handle, line] : {std::pair{"2F", zero}, std::pair{"30", negative}}) {
        const std::string message = std::string("[SPLINE ") + handle + "] in Zeile " + std::to_string(line)
                                    + " hat ein Gewicht, das nicht größer als 0 ist; das Element wird übergangen";
        EXPECT_NE(run.log.find(message), std::string::npos) << message << "\n---- log:\n" << run.log;
    }
    EXPECT_NE(run.log.find("0 Fehler; 2 Warnung(en)"), std::string::npos) << run.log;
    EXPECT_EQ(mox::testing::readFile(mpr("gewichte.mpr")), without);
}

// A tool started through PATH from a folder that holds a MoxNurbs.so takes
// the curve library beside its own program file, never the one in the
// working folder (whose loading would leave a file there).
TEST_F(HostileDrawing, AToolStartedThroughPathNeverLoadsACurveLibraryFromTheWorkingFolder)
{
    const fs::path job = dir_ / "auftrag";
    fs::create_directories(job);
    fs::copy_file(fs::path(MOX_TEST_BIN_DIR) / "mox_planted_kernel.so", job / "MoxNurbs.so");
    DxfText().section("ENTITIES").workpiece().spline("2F").end().write(job / "kurve.dxf");
    const fs::path out = dir_ / "bilder";
    fs::create_directories(out);

    std::vector<std::string> argv{"mox-control-pictures", out.string(), "kurve.dxf"};
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // The search for the program goes by this process's PATH, which the tool inherits.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (kBin + ":" + path).c_str(), 1);
    const std::string output = (dir_ / "ausgabe.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, job.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    mox::testing::EndsWithTheTest process;
    const int rc = posix_spawnp(&process.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(rc, 0);
    ASSERT_NE(endWithinTheBound(process), -1) << "did not end within the bound";

    EXPECT_FALSE(fs::exists(job / "planted-kernel-loaded"));
    const std::string said = mox::testing::readFile(output);
    EXPECT_NE(said.find("wrote " + (out / "drawing.png").string()), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot read"), std::string::npos) << said;
}
