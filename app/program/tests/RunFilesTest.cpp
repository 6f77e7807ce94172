// Mox5 as a process, started by a script over the files of a folder: a
// drawing whose name looks like an option, a log file that is one of the
// run's own files, a drawing that is no DXF text at all. The user's files
// stay as they were and each run tells why it did what it did.
#include "app/program/tests/SampleRunFixture.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using mox::testing::readFile;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;

class RunFiles : public mox::testing::SampleRunFixture {
protected:
    RunFiles() : SampleRunFixture("mox5-files") {}

    // Mox5 started in the folder `where` (as a script's loop over its files
    // would), converting in the context "Test"; standard output and error
    // land in output_.
    int convert(const fs::path& where, const std::vector<std::string>& more)
    {
        std::vector<std::string> args = {
            "/usr/bin/env",  "-C",        where.string(), kBin + "/Mox5", "/Profile=" + profile_,
            "/Context=Test", "/Convert=1"};
        args.insert(args.end(), more.begin(), more.end());
        const int status = mox::testing::runProgram(args, (out_ / "output.txt").string());
        output_ = readFile(out_ / "output.txt");
        return status;
    }
    mox::testing::ScopedTempDir folder_{"mox5-files-shared"};
    mox::testing::ScopedTempDir out_{"mox5-files-out"};
    std::string output_;
};

} // namespace

// A neighbour's drawing named "-Logfile=Werkstueck.dxf" beside the user's
// Werkstueck.dxf: behind "--" it is the drawing, converted under its name, and
// the user's drawing is not made a log.
TEST_F(RunFiles, BehindTheEndOfOptionsStandsTheDrawing)
{
    const std::string sample = readFile(kSample);
    for (const char* name : {"Werkstueck.dxf", "-Logfile=Werkstueck.dxf"})
        fs::copy_file(kSample, folder_ / name);
    EXPECT_EQ(convert(folder_.path(), {"--", "-Logfile=Werkstueck.dxf"}), 0) << output_;
    EXPECT_TRUE(readFile(folder_ / "Werkstueck.dxf") == sample) << "the user's drawing changed";
    EXPECT_EQ(readFile(mpr("-Logfile=Werkstueck.mpr")).rfind("[H\r\n", 0), 0u) << output_;
    EXPECT_FALSE(fs::exists(mpr("Werkstueck.mpr")));
}

// A log file that is the drawing, the profile or the MPR file of the run,
// under another spelling of its name, is not opened (which would truncate
// it): the reason on standard error, a warning (status 2), and the run
// converts with its files as they were.
TEST_F(RunFiles, ALogFileThatIsOneOfTheRunsFilesIsRefused)
{
    const fs::path drawing = folder_ / "Teil.dxf";
    const std::string sample = readFile(kSample);
    const std::string profile = readFile(profile_);
    const std::string oldMpr = "[H\r\n<100 \\WerkStck\\\r\n!\r\n";
    const auto otherSpelling = [](const fs::path& file) {
        return (file.parent_path() / "." / file.filename()).string();
    };
    struct Case {
        const char* what;
        std::string log;
        std::string file;
    } const cases[] = {
        {"die Zeichnung", otherSpelling(drawing), drawing.string()},
        {"das Profil", otherSpelling(profile_), profile_},
        {"die MPR-Datei", otherSpelling(mpr("Teil.mpr")), mpr("Teil.mpr").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(kSample, drawing, fs::copy_options::overwrite_existing);
        std::ofstream(mpr("Teil.mpr"), std::ios::binary | std::ios::trunc) << oldMpr;
        EXPECT_EQ(convert(folder_.path(), {"/Logfile=" + c.log, "--", drawing.string()}), 2) << output_;
        EXPECT_NE(output_.find("Logfile [" + c.log + "] wird nicht geschrieben: es ist dieselbe Datei wie " + c.what
                               + " [" + c.file + "]"),
                  std::string::npos)
            << output_;
        EXPECT_TRUE(readFile(drawing) == sample) << "the drawing changed";
        EXPECT_TRUE(readFile(profile_) == profile) << "the profile changed";
        const std::string written = readFile(mpr("Teil.mpr"));
        EXPECT_EQ(written.rfind("[H\r\n", 0), 0u);
        EXPECT_NE(written, oldMpr);
    }
}

// A drawing of zero bytes (a sparse file of 2 GB) is refused at once with its
// reason: no read of the whole file, status 3, the former MPR file kept.
TEST_F(RunFiles, ADrawingOfZeroBytesIsRefusedWithItsReason)
{
    const fs::path drawing = folder_ / "Leer.dxf";
    std::ofstream(drawing).close();
    fs::resize_file(drawing, std::uintmax_t(2) << 30);
    const std::string oldMpr = "[H\r\n<100 \\WerkStck\\\r\n!\r\n";
    std::ofstream(mpr("Leer.mpr"), std::ios::binary) << oldMpr;
    const fs::path log = out_ / "Mox5.log";
    EXPECT_EQ(convert(folder_.path(), {"/Logfile=" + log.string(), "--", "Leer.dxf"}), 3) << output_;
    EXPECT_NE(readFile(log).find("in Zeile 1 ein Null-Byte steht: sie ist keine DXF-Textdatei (Ergebnis 10)."),
              std::string::npos)
        << readFile(log);
    EXPECT_EQ(readFile(mpr("Leer.mpr")), oldMpr);
}
