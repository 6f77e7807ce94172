#pragma once
// Test support of the conversion: the real modules registered into a
// temporary registry and created by ProgID, and a message list that records
// what the real message log passes on.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/conversion/tests/WrittenContours.h"
#include "cad/EntityIds.h"
#include "caddoc/CadDoc60Proxy.h"
#include "controls/msglog/testing/RecordingList.h"
#include "platform/automation/Creation.h"
#include "platform/automation/Object.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mox::conversion::testing {

inline const std::string kBin = MOX_BIN_DIR;
inline const std::string kData = MOX_TEST_DATA_DIR;

using Message = msglog::testing::LoggedMessage;
using msglog::testing::RecordingList;

// The real message log with a recording list, in a temporary registry
// holding the given modules.
class LogFixture : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    com::ComPtr<com::IDispatch> log;
    com::ComPtr<RecordingList> list = RecordingList::create();

    void Register(const std::string& module)
    {
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/" + module}), 0) << module;
    }
    com::ComPtr<com::IDispatch> Create(const char* progId)
    {
        com::ComPtr<com::IDispatch> d;
        EXPECT_EQ(com::createInstance(progId, d), com::S_OK) << progId << ": " << com::lastErrorText();
        return d;
    }
    void SetUp() override
    {
        com::freeUnusedLibraries();
        Register("Ledra60.so");
        log = Create("Ledra60.MsgLog");
        ASSERT_TRUE(log);
        com::invoke(log, IMsgLog::AttachList, list->identity());
        com::invoke(log, IMsgLog::ListEnable, 1L);
    }
    void TearDown() override
    {
        if (log)
            com::invoke(log, IMsgLog::DetachList);
        log.reset();
        com::freeUnusedLibraries();
    }
};

// A whole conversion's set-up over the logging fixture: the drawing and
// profile modules registered, a context "Test" whose folders lie in a
// temporary folder (MPR and log files in its "mpr" folder), the profile
// editor created by ProgID and the document connection to it, with a fixed
// clock for the MPR file's date.
class ConversionFixture : public LogFixture {
protected:
    static constexpr const char* kContextKey = "Software\\Dorvan\\Mox\\Context\\Test";
    static constexpr std::time_t kNow = 1797251445; // 14 December 2026, 12:30:45 UTC
    static constexpr double kStartPrecision = 0.01; // the drawing module's curve precisions at its start

    mox::testing::ScopedTempDir dir;
    std::filesystem::path mprDir = dir / "mpr";
    com::ComPtr<com::IDispatch> editor;
    std::unique_ptr<CDocConnection> connection;

    explicit ConversionFixture(const char* name) : dir{name} {}

    void SetUp() override
    {
        LogFixture::SetUp();
        Register("Figura60.so");
        Register("MoxIf60.so");
        std::filesystem::create_directories(mprDir);
        SetContext("Mpr", mprDir.string());
        SetContext("Dxf", dir.str());
        SetContext("Mel", mprDir.string());
        SetContext("CSD", "0");
        SetContext("CXL", "0");
        editor = Create("MoxIF60.EdProfile");
        ASSERT_TRUE(editor);
        com::invoke(editor, IEdProfile::Setup, log);
        connection = std::make_unique<CDocConnection>(log.get());
        connection->SetClock([] { return kNow; });
        ASSERT_EQ(connection->Connect(editor.get()), 1);
        ASSERT_TRUE(connection->SelectContext("Test"));
        // The sampling precisions are the drawing module's own settings and
        // stay from one profile to the next where a profile gives none: every
        // test starts from the module's start values, whatever ran before it
        // in the same process.
        if (com::IDispatch* cad = connection->CadDoc()) {
            for (long kind : {long(EntityKind::kEllipse), long(EntityKind::kSpline)}) {
                ASSERT_FALSE(com::failed(CadDoc60Proxy(cad).PutVtxPrecision(kind, kStartPrecision)));
            }
        }
    }
    void TearDown() override
    {
        if (connection)
            connection->Disconnect();
        connection.reset();
        if (editor)
            com::invoke(editor, IEdProfile::Reset);
        editor.reset();
        LogFixture::TearDown();
    }

    void SetContext(const char* name, const std::string& value)
    {
        ASSERT_TRUE(reg::regSetString(reg::HKEY_CURRENT_USER, kContextKey, name, value));
    }
    // A fixture drawing of the test data copied into the temporary folder.
    void CopyDrawing(const std::string& name) { std::filesystem::copy_file(kData + "/" + name, dir / name); }

    // An empty profile with the options every test profile carries: the
    // zero point mode (option 1), the header (2) and the join tolerance (6).
    static void BaseOptions(postproc::ProfileTree& tree, const std::string& zeroMode = "0",
                            const std::string& header = "|MAT=DORVAN|O2=5|O3=1|INCH=0")
    {
        tree.ClearProfile();
        tree.AddOption(1, nullptr)->SetValue(zeroMode);
        tree.AddOption(2, nullptr)->SetValue(header);
        tree.AddOption(6, nullptr)->SetValue("0.001");
    }
};

// Stores the profile tree as "profile.ini" in dir and loads it into the
// profile editor.
inline void LoadProfileTree(com::IDispatch* editor, const postproc::ProfileTree& tree, const std::filesystem::path& dir)
{
    const std::vector<std::uint8_t> bytes = postproc::ProfileFile::StoreTree(tree);
    const std::filesystem::path path = dir / "profile.ini";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::int32_t ok = 0;
    com::invoke(editor, IEdProfile::LoadProfile, path.string(), &ok);
    ASSERT_EQ(ok, 1);
}

// Loads the drawing and converts with the recording list emptied first; with
// MOX_SHOW_LOG set the run's messages are printed.
inline short ConvertDrawing(CDocConnection& connection, RecordingList& list, const std::string& drawingPath)
{
    EXPECT_TRUE(connection.LoadDrawing(drawingPath, 2));
    list.messages.clear();
    const short level = CConversionRun(connection).Convert();
    if (std::getenv("MOX_SHOW_LOG"))
        for (const Message& m : list.messages)
            std::printf("LOG %d %s\n", m.level, m.text.c_str());
    return level;
}

// The distance of a point from a polyline (from the nearest of its chords).
inline double DistanceToPolyline(double x, double y, const std::vector<std::pair<double, double>>& line)
{
    double best = HUGE_VAL;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double ax = line[i].first, ay = line[i].second;
        const double dx = line[i + 1].first - ax, dy = line[i + 1].second - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

// The macros of one number in an MPR file ("102"), each as its tag/value
// pairs, the values without their quotes.
inline std::vector<std::map<std::string, std::string>> MacrosOf(const std::string& mpr, const std::string& number)
{
    std::vector<std::map<std::string, std::string>> out;
    std::istringstream in(mpr);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && (line[0] == '<' || line[0] == '[' || line[0] == '!' || line[0] == ']')) {
            inside = line == "<" + number;
            if (inside)
                out.emplace_back();
            continue;
        }
        const auto eq = line.find('=');
        if (inside && eq != std::string::npos) {
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"')
                value = value.substr(1, value.size() - 2);
            out.back()[line.substr(0, eq)] = value;
        }
    }
    return out;
}

// The points of the first contour section of an MPR file ("]1"), in the
// program's coordinates, as its X= and Y= lines give them.
inline std::vector<std::pair<double, double>> ContourSectionPoints(const std::string& mpr)
{
    std::vector<std::pair<double, double>> path;
    const auto from = mpr.find("]1\n");
    if (from == std::string::npos)
        return path;
    std::istringstream lines(mpr.substr(from, mpr.find("\n<", from) - from));
    std::string line;
    double x = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("X=", 0) == 0)
            x = std::atof(line.c_str() + 2);
        else if (line.rfind("Y=", 0) == 0)
            path.emplace_back(x, std::atof(line.c_str() + 2));
    }
    return path;
}

// The contours of an MPR file's contour sections ("]1", "]2", ...) as a
// machine rebuilds them from the written numbers, in the program's
// coordinates: each contour as points along it, the ends of its lines and
// its arcs and `steps` points inside each arc, whose centre follows from its
// ends, R and DS (1 counter-clockwise, 2 more than a half turn). A value
// written as "@" is the step from the last point.
inline std::vector<std::vector<std::pair<double, double>>> RebuiltContours(const std::string& mpr, int steps = 32)
{
    std::string plain;
    plain.reserve(mpr.size());
    for (const char c : mpr)
        if (c != '\r')
            plain += c;
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const Contour& contour : ReadContours(plain, {0, 0})) {
        auto& points = out.emplace_back();
        points.emplace_back(contour.first.x, contour.first.y);
        for (const Element& e : contour.elements) {
            if (e.arc) {
                const double a0 = std::atan2(e.start.y - e.centre.y, e.start.x - e.centre.x);
                for (int i = 1; i < steps; ++i)
                    points.emplace_back(e.centre.x + e.radius * std::cos(a0 + e.sweep * i / steps),
                                        e.centre.y + e.radius * std::sin(a0 + e.sweep * i / steps));
            }
            points.emplace_back(e.end.x, e.end.y);
        }
    }
    return out;
}

} // namespace mox::conversion::testing
