// The contour section of generated drawings, its lines made on worker
// threads, against the same conversion with no thread besides the expert's
// own: the MPR file's bytes and every logged message must be the same. The
// drawings hold contours of every kind in a shuffled order, on layers whose
// rules write relative values and coordinates given by expressions, with
// degenerate entities (contours whose every element is skipped), elements
// below the precision and damaged entities in between.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/CtrSectionText.h"
#include "app/conversion/ExpertContoures.h"
#include "app/conversion/tests/TestSupport.h"
#include "fuzz/InputMutator.h"
#include "platform/testing/ReadFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;
namespace fs = std::filesystem;
using mox::fuzz::Rng;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

// Layer A is written as drawn, R relative ("@"), E with the depth as an
// expression the machine evaluates, K with a constant expression, S as
// single items, B by order.
const char* const kLayers[] = {"A", "A", "A", "R", "R", "E", "K", "S", "B"};

// Entities in a shuffled order, their ends often on a common grid so that
// they chain; coordinates with more decimals than the file keeps.
std::string GenerateDrawing(Rng& rng, int count)
{
    std::ostringstream out;
    out.precision(17);
    out << "0\nSECTION\n2\nENTITIES\n";
    auto coord = [&]() {
        double v = 10.0 * double(rng.below(40)) - 100.0;
        switch (rng.below(6)) {
        case 0:
            v += 0.0004; // rounds onto the grid
            break;
        case 1:
            v += double(rng.below(100000)) / 7919.0;
            break;
        default:
            break;
        }
        return v;
    };
    auto point = [&out](int code, double x, double y) {
        out << code << "\n" << x << "\n" << code + 10 << "\n" << y << "\n" << code + 20 << "\n0\n";
    };
    for (int i = 0; i < count; ++i) {
        const char* layer = kLayers[rng.below(sizeof kLayers / sizeof *kLayers)];
        const double x0 = coord(), y0 = coord();
        double x1 = coord(), y1 = coord();
        switch (rng.below(12)) {
        case 0:
        case 1: { // a polyline with bulges, open or closed, some vertices coinciding
            const int n = 2 + int(rng.below(6));
            out << "0\nLWPOLYLINE\n8\n" << layer << "\n90\n" << n << "\n70\n" << (rng.below(3) == 0 ? 1 : 0) << "\n";
            double x = x0, y = y0;
            for (int v = 0; v < n; ++v) {
                out << "10\n" << x << "\n20\n" << y << "\n";
                if (rng.below(2))
                    out << "42\n" << (double(rng.below(400)) - 200.0) / 97.0 << "\n";
                if (rng.below(5)) {
                    x = coord();
                    y = coord();
                }
            }
            break;
        }
        case 2: { // an arc
            out << "0\nARC\n8\n" << layer << "\n";
            point(10, x0, y0);
            out << "40\n"
                << 0.5 + double(rng.below(300)) / 13.0 << "\n50\n"
                << double(rng.below(360)) << "\n51\n"
                << double(rng.below(360)) + 0.5 << "\n";
            break;
        }
        case 3: { // a spline of degree 3
            const int n = 4 + int(rng.below(3));
            out << "0\nSPLINE\n8\n" << layer << "\n70\n8\n71\n3\n72\n" << n + 4 << "\n73\n" << n << "\n74\n0\n";
            for (int k = 0; k < n + 4; ++k)
                out << "40\n" << (k < 4 ? 0 : k >= n ? n - 3 : k - 3) << "\n";
            for (int k = 0; k < n; ++k)
                point(10, k == 0 ? x0 : k == n - 1 ? x1 : coord(), k == 0 ? y0 : k == n - 1 ? y1 : coord());
            break;
        }
        case 4: { // a part of an ellipse, or a whole one
            out << "0\nELLIPSE\n8\n" << layer << "\n";
            point(10, x0, y0);
            point(11, 5.0 + double(rng.below(50)), double(rng.below(30)) - 15.0);
            out << "40\n"
                << 0.2 + double(rng.below(8)) / 10.0 << "\n41\n0\n42\n"
                << (rng.below(3) ? 0.5 + double(rng.below(50)) / 10.0 : 2 * M_PI) << "\n";
            break;
        }
        case 5: { // degenerate: a line of length 0, an arc of radius 0, or a line too short for the file
            const int kind = int(rng.below(3));
            if (kind == 0) {
                x1 = x0;
                y1 = y0;
            }
            if (kind == 2) {
                x1 = x0 + 0.0003;
                y1 = y0;
            }
            if (kind == 1) {
                out << "0\nARC\n8\n" << layer << "\n";
                point(10, x0, y0);
                out << "40\n0\n50\n0\n51\n90\n";
            } else {
                out << "0\nLINE\n8\n" << layer << "\n";
                point(10, x0, y0);
                point(11, x1, y1);
            }
            break;
        }
        case 6: // damaged: a coordinate beyond what a machine program holds (skipped at load)
            out << "0\nLINE\n8\n"
                << layer << "\n10\n"
                << x0 << "\n20\n1e12\n30\n0\n11\n"
                << x1 << "\n21\n"
                << y1 << "\n31\n0\n";
            break;
        default:
            out << "0\nLINE\n8\n" << layer << "\n";
            point(10, x0, y0);
            point(11, x1, y1);
            break;
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

class ContourSection : public ConversionFixture {
protected:
    ContourSection() : ConversionFixture("section") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        connection->MultipleDocuments(0); // each load replaces the drawing
        ProfileTree tree;
        BaseOptions(tree);
        postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<CSection>(5, 300));
        const std::pair<const char*, const char*> rules[] = {
            {"Layer.A", "Macro=105,P.TNO=7"},
            {"Layer.R", "Macro=105,@"},
            {"Layer.E", "Macro=105,Ctr.ZA='-T',Ctr.ZE='-T'"},
            {"Layer.K", "Macro=105,Ctr.ZA='2*3',Ctr.ZE='2*3'"},
            {"Layer.S", "Macro=105,Single"},
            {"Layer.B", "Macro=105,ByOrder"},
        };
        for (const auto& [select, result] : rules)
            tree.AppendChild(section, std::make_unique<CRule>(select, result));
        LoadProfileTree(editor.get(), tree, dir.path());
    }

    struct Result {
        std::string mpr;
        std::vector<Message> messages;
    };

    Result Convert(const std::string& drawing, unsigned threads)
    {
        const fs::path path = dir / "drawing.dxf";
        std::ofstream(path, std::ios::binary) << drawing;
        EXPECT_TRUE(connection->LoadDrawing(path.string(), 2));
        list->messages.clear();
        CConversionRun run(*connection, [threads](std::int32_t section, CDocConnection& c) {
            std::unique_ptr<CExpert> e = CConversionRun::DefaultExpert(section, c);
            if (auto* contours = dynamic_cast<CExpertContoures*>(e.get()))
                contours->writerThreads = threads;
            return e;
        });
        run.Convert();
        return {mox::testing::readFile(mprDir / "drawing.mpr"), Renumbered(list->messages)};
    }

    // Every load of the drawing gives its entities new handles: the messages
    // name them counted from the first handle named.
    static std::vector<Message> Renumbered(std::vector<Message> messages)
    {
        static const std::string kEntity = "(Entity ";
        long first = -1;
        for (Message& m : messages) {
            const std::size_t at = m.text.find(kEntity);
            if (at == std::string::npos)
                continue;
            const std::size_t from = at + kEntity.size();
            std::size_t end = from;
            const long handle = std::stol(m.text.substr(from), &end);
            if (first < 0)
                first = handle;
            m.text.replace(from, end, std::to_string(handle - first));
        }
        return messages;
    }
};

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(ContourSection, WorkerThreadsWriteWhatOneThreadWrites)
{
    struct Case {
        std::uint64_t start; // where the random drawing starts
        int entities;
        unsigned threads;
    } cases[] = {
        {0x5DEECE66Dull, 3000, 4}, // many blocks, more than the workers can hold at once
        {0x2545F4914F6CDD1Dull, 3000, 0}, // one worker per core
        {0x9E3779B97F4A7C15ull, 40, 4}, // a small section: formatted in line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Rng rng{c.start};
        const std::string drawing = GenerateDrawing(rng, c.entities);
        const Result one = Convert(drawing, 1);
        const Result many = Convert(drawing, c.threads);
        ASSERT_FALSE(one.mpr.empty());
        EXPECT_TRUE(one.mpr == many.mpr);
        EXPECT_EQ(one.messages, many.messages);
        if (c.entities < 1000)
            continue;
        // The drawing reaches every path of the section.
        EXPECT_GT(Count(one.mpr, "\r\n$E"), 8 * CCtrSectionText::kBlock);
        EXPECT_GT(Count(one.mpr, "\r\nKA\r\n"), 1000u);
        EXPECT_GT(Count(one.mpr, "=@"), 1000u);
        EXPECT_GT(Count(one.mpr, "\r\nZ=-T\r\n"), 100u);
        EXPECT_GT(Count(one.mpr, "\r\nZ=6\r\n"), 100u);
        std::size_t skipped = 0;
        for (const Message& m : one.messages)
            skipped += m.text.find("Konturelement ohne schreibbare Geometrie") != std::string::npos;
        EXPECT_GT(skipped, 100u);
    }
}

} // namespace
