// Damaged drawings: every fixture cut off at many places and with bytes
// overwritten. Each read ends with one of the reader's result codes and
// never crashes (the sanitizer build runs these too).

#include "DxfTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

using namespace dxftest;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kFixtures[] = {"extrusion.dxf", "bulges.dxf", "lwpolyline_no_bulge.dxf", "splines.dxf",
                                 "inserts.dxf",   "eed.dxf",    "r12_cp1252.dxf",          "r2007_utf8.dxf"};

void ExpectSaneRead(const std::string& text, const std::string& what)
{
    CPlainDrawing d;
    TempFile f(text);
    CDxfReader reader;
    reader.SetPath(f.Path().c_str());
    const int code = reader.Read(d);
    EXPECT_GE(code, CDxfReader::kOk) << what;
    EXPECT_LE(code, CDxfReader::kNotText) << what;
    if (code != CDxfReader::kOk && code != CDxfReader::kCannotOpen) {
        EXPECT_GE(reader.ErrorLine(), 0) << what;
    }
    // Whatever was read can be walked and selected.
    CEntityAttributes* e = nullptr;
    CBlock* b = nullptr;
    while (d.NextEntity(e, b, true)) {
        CAttributeValue v;
        e->GetValue(8, v);
    }
    CSelector s("Circle, Layer.*, Red");
    d.Select(s);
}

} // namespace

TEST(DxfRobustness, CutOffAnywhere)
{
    for (const char* name : kFixtures) {
        const std::string text = ReadFile(Fixture(name));
        ASSERT_FALSE(text.empty()) << name;
        for (size_t cut = 0; cut < text.size(); cut += 211) {
            ExpectSaneRead(text.substr(0, cut), std::string(name) + " cut at " + std::to_string(cut));
        }
        // A cut inside the entities always reports the file as ending too early.
        CPlainDrawing d;
        const size_t entities = text.find("ENTITIES");
        ASSERT_NE(entities, std::string::npos);
        EXPECT_EQ(LoadText(d, text.substr(0, entities + 40)).code, CDxfReader::kTruncated) << name;
    }
}

TEST(DxfRobustness, OverwrittenBytes)
{
    std::mt19937 random(20261214);
    for (const char* name : kFixtures) {
        const std::string text = ReadFile(Fixture(name));
        for (int round = 0; round < 40; ++round) {
            std::string damaged = text;
            const int hits = 1 + int(random() % 20);
            for (int i = 0; i < hits; ++i)
                damaged[random() % damaged.size()] = char(random() % 256);
            ExpectSaneRead(damaged, std::string(name) + " round " + std::to_string(round));
        }
    }
}
