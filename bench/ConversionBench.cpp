// conversion_bench: a whole conversion of a large drawing through the real
// modules (drawing document, rule query, profile editor, message log),
// created by ProgID from a temporary registry, as the program runs it.
//
//   conversion_bench [entities]   generates the drawing of the DXF read
//                                 benchmark (240,000 entities unless given)
//                                 and drawings of a quarter and a half of it;
//                                 for each it prints the read time, the
//                                 whole conversion time of the same file in
//                                 the same run, their ratio, and at the end
//                                 the peak memory of the process
//
// The generated profile sends the drawing's layers to the experts: contours
// (lines, arcs and polylines of layer KONTUR), vertical drilling (circles of
// BOHRUNG_8), horizontal drilling (lines of BOHRUNG_5), saw cuts (lines and
// polylines of SAEGE) and free macros (circles of NUT).

#include "DrawingGenerator.h"

#include "app/conversion/ConversionRun.h"
#include "app/conversion/ServerInterfaces.h"
#include "platform/automation/Creation.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace mox;
using namespace mox::conversion;
namespace fs = std::filesystem;

namespace {

const std::string kBin = MOX_BIN_DIR;
const char* const kContextKey = "Software\\Dorvan\\Mox\\Context\\Bench";

double PeakRssMegabytes()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool WriteProfile(const fs::path& path)
{
    postproc::ProfileTree tree;
    tree.ClearProfile();
    tree.AddOption(1, nullptr)->SetValue("0");
    tree.AddOption(2, nullptr)->SetValue("|MAT=DORVAN|O2=5|O3=1|INCH=0");
    tree.AddOption(6, nullptr)->SetValue("0.001");
    auto section = [&](std::int32_t id, std::int32_t priority, const char* select, const char* result) {
        postproc::ProfileNode& s = tree.PlaceSection(std::make_unique<postproc::CSection>(id, priority));
        tree.AppendChild(s, std::make_unique<postproc::CRule>(select, result));
    };
    section(5, 300, "Layer.KONTUR", "Macro=105,P.TNO=7");
    section(3, 200, "Circle,Layer.BOHRUNG_8", "Macro=102,P.TNO=1,P.TI=10");
    section(7, 150, "Line,Layer.BOHRUNG_5", "Macro=103,P.DU=5");
    section(4, 50, "Layer.SAEGE", "Macro=109,P.TI=5");
    section(6, 100, "Circle,Layer.NUT", "Macro=139,P.TNO=5");
    const std::vector<std::uint8_t> bytes = postproc::ProfileFile::StoreTree(tree);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

struct Figures {
    unsigned entities = 0;
    double readSeconds = 0;
    double convertSeconds = 0;
    short level = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const unsigned entities = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 240000u;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir("conversion-bench");
    for (const char* module : {"Ledra60.so", "Figura60.so", "MoxIf60.so"})
        if (mox::testing::runProgram({kBin + "/regsvr", kBin + "/" + module}) != 0) {
            std::fprintf(stderr, "cannot register %s\n", module);
            return 1;
        }
    const fs::path mprDir = dir / "mpr";
    fs::create_directories(mprDir);
    for (auto [name, value] : {std::pair<const char*, std::string>{"Mpr", mprDir.string()},
                               {"Dxf", dir.str()},
                               {"Mel", mprDir.string()},
                               {"CSD", "0"},
                               {"CXL", "0"}})
        reg::regSetString(reg::HKEY_CURRENT_USER, kContextKey, name, value);
    const fs::path profile = dir / "profile.ini";
    if (!WriteProfile(profile)) {
        std::fprintf(stderr, "cannot write the profile\n");
        return 1;
    }

    com::ComPtr<com::IDispatch> log, editor;
    if (com::createInstance("Ledra60.MsgLog", log) != com::S_OK
        || com::createInstance("MoxIF60.EdProfile", editor) != com::S_OK) {
        std::fprintf(stderr, "cannot create the servers: %s\n", com::lastErrorText().c_str());
        return 1;
    }
    com::invoke(editor, IEdProfile::Setup, log);
    std::vector<Figures> figures;
    {
        CDocConnection connection(log.get());
        if (connection.Connect(editor.get()) != 1 || !connection.SelectContext("Bench")) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        std::int32_t ok = 0;
        com::invoke(editor, IEdProfile::LoadProfile, profile.string(), &ok);
        if (ok != 1) {
            std::fprintf(stderr, "cannot load the profile\n");
            return 1;
        }
        connection.MultipleDocuments(0); // each load replaces the drawing
        for (unsigned n : {entities / 4, entities / 2, entities}) {
            const std::string generated = GenerateDrawing(n);
            if (generated.empty()) {
                std::fprintf(stderr, "cannot write the drawing\n");
                return 1;
            }
            const fs::path drawing = dir / ("bench" + std::to_string(n) + ".dxf");
            fs::rename(generated, drawing);
            Figures f;
            f.entities = n;
            auto start = std::chrono::steady_clock::now();
            if (!connection.LoadDrawing(drawing.string(), 3)) {
                std::fprintf(stderr, "cannot load the drawing\n");
                return 1;
            }
            f.readSeconds = Seconds(start);
            start = std::chrono::steady_clock::now();
            f.level = CConversionRun(connection).Convert();
            f.convertSeconds = Seconds(start);
            figures.push_back(f);
            std::printf(
                "%7u entities: read %.3f s, conversion %.3f s (%.2f x the read), result level %d, MPR %.1f MB\n",
                f.entities, f.readSeconds, f.convertSeconds, f.convertSeconds / f.readSeconds, f.level,
                double(fs::file_size(mprDir / ("bench" + std::to_string(n) + ".mpr"))) / 1048576.0);
            std::fflush(stdout);
            fs::remove(drawing);
        }
        connection.Disconnect();
    }
    if (figures.size() == 3)
        std::printf("conversion time per doubling of the entities: %.2f x (quarter to half), %.2f x (half to all)\n",
                    figures[1].convertSeconds / figures[0].convertSeconds,
                    figures[2].convertSeconds / figures[1].convertSeconds);
    std::printf("peak RSS %.1f MB\n", PeakRssMegabytes());
    com::invoke(editor, IEdProfile::Reset);
    editor.reset();
    log.reset();
    com::freeUnusedLibraries();
    return 0;
}
