// Mox5 as a process on drawings that ask for more than a machine program can
// hold or that contradict themselves: nested and repeated inserts beyond the
// limits, cycles of blocks, a spline of many knots, an LWPOLYLINE whose
// vertex count lies. Each run ends (a run that does not end within the
// bound is killed and fails) with its status and its message, and a run
// that fails keeps the MPR file of an earlier run byte for byte.
#include "app/program/tests/SampleRunFixture.h"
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
    // Mox5 converting the drawing with its log file, killed when it has not
    // ended after the bound (a hang, not a measurement).
    Run convert(const fs::path& drawing)
    {
        const std::string log = (dir_ / "Mox5.log").string();
        fs::remove(log);
        mox::testing::EndsWithTheTest process;
        process.pid = mox::testing::startProgram({kBin + "/Mox5", drawing.string(), "/Profile=" + profile_,
                                                  "/Context=Test", "/Convert=1", "/Logfile=" + log});
        if (process.pid <= 0)
            return {-2, ""};
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(mox::testing::kHangSeconds);
        int status = 0;
        while (waitpid(process.pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > bound)
                return {-1, mox::testing::readFile(log)};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        process.pid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, mox::testing::readFile(log)};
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
