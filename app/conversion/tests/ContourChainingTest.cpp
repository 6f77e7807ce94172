// The contour expert's chaining against a plain model of it, over generated
// drawings converted through the real modules: the model keeps the item list
// as a sequence and walks it from the tail exactly as the chaining is
// defined (search depth counted in items visited, contours tried from the
// list's tail, a ByOrder contour joined only to contours before it); the
// expert answers the same questions through its end index. Both must give
// the same contours, item for item and each item the same way round.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/ExpertContoures.h"
#include "app/conversion/tests/TestSupport.h"
#include "fuzz/InputMutator.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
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
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

constexpr double kTolerance = 0.001;

// --- the model ----------------------------------------------------------------

struct ModelItem {
    std::int32_t id;
    CPoint3D points[2];
    bool readable[2];
    std::uint32_t flags;
};

// The item list as a sequence of indexes into the items; contours are
// stretches of it, each starting with an item marked first.
class ChainModel {
public:
    enum : std::uint32_t { kSingle = 0x4, kByOrder = 0x20, kFirst = 0x1000, kSwapped = 0x2000, kClosed = 0x4000 };
    std::vector<ModelItem> items;
    std::vector<int> list;
    std::int32_t depth = -1;

    struct Span {
        int first, last; // positions in list
    };

    void Add(ModelItem item)
    {
        item.flags |= kFirst;
        items.push_back(item);
        const int index = int(items.size()) - 1;
        Span grown{};
        if (Extend(index, grown))
            Join(grown);
        else
            list.push_back(index);
    }

    // The contours: per contour the item ids, negative for a swapped item.
    std::vector<std::vector<std::int32_t>> Contours() const
    {
        std::vector<std::vector<std::int32_t>> out;
        for (int i : list) {
            const ModelItem& it = items[std::size_t(i)];
            if ((it.flags & kFirst) || out.empty())
                out.emplace_back();
            out.back().push_back(it.flags & kSwapped ? -it.id : it.id);
        }
        return out;
    }

private:
    ModelItem& At(int pos) { return items[std::size_t(list[std::size_t(pos)])]; }

    static bool Point(const ModelItem& it, bool end, CPoint3D& p)
    {
        const int i = (end != bool(it.flags & kSwapped)) ? 1 : 0;
        p = it.points[i];
        return it.readable[i];
    }
    static bool Matches(const ModelItem& p, bool pEnd, const ModelItem& q, bool qEnd)
    {
        CPoint3D a, b;
        if (!Point(p, pEnd, a) || !Point(q, qEnd, b))
            return false;
        return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance
               && std::fabs(a.z - b.z) <= kTolerance;
    }
    bool IsLast(int pos) const
    {
        return pos + 1 == int(list.size())
               || (items[std::size_t(list[std::size_t(pos) + 1])].flags & (kFirst | kClosed));
    }
    // The contour around the item at pos, every item taken from the counter.
    bool FromItem(int pos, Span& s, std::int64_t& counter)
    {
        if (pos < 0)
            return false;
        s.first = s.last = pos;
        --counter;
        while (!IsLast(s.last))
            ++s.last;
        while (!(At(s.first).flags & kFirst)) {
            if (--s.first < 0)
                return false;
            --counter;
        }
        return true;
    }
    // a: first and last item of the existing contour, b of the one attached.
    static int Touch(const ModelItem& aFirst, const ModelItem& aLast, bool aSingle, const ModelItem& bFirst,
                     const ModelItem& bLast, bool bSingle)
    {
        const bool bTurns = bSingle || !(bFirst.flags & kByOrder);
        if (Matches(aLast, true, bFirst, false))
            return 1;
        if (bTurns && Matches(aLast, true, bLast, true))
            return 2;
        if ((aFirst.flags & kByOrder) && !aSingle)
            return 0;
        if (Matches(aFirst, false, bFirst, false))
            return 3;
        if (bTurns && Matches(aFirst, false, bLast, true))
            return 4;
        return 0;
    }
    void Reverse(Span s)
    {
        At(s.first).flags &= ~kFirst;
        At(s.last).flags |= kFirst;
        std::reverse(list.begin() + s.first, list.begin() + s.last + 1);
        for (int p = s.first; p <= s.last; ++p)
            At(p).flags ^= kSwapped;
    }
    std::int64_t Counter() const { return depth > 0 ? depth : std::int64_t(list.size()); }

    bool Extend(int index, Span& grown)
    {
        ModelItem& item = items[std::size_t(index)];
        if (depth == 0 || (item.flags & (kClosed | kSingle)))
            return false;
        std::int64_t counter = Counter();
        int start = int(list.size()) - 1;
        while (counter >= 1) {
            Span s{};
            if (!FromItem(start, s, counter))
                return false;
            start = s.first - 1;
            if (At(s.first).flags & (kClosed | kSingle))
                continue;
            const int k = Touch(At(s.first), At(s.last), s.first == s.last, item, item, true);
            if (!k)
                continue;
            if (k == 2 || k == 4)
                item.flags |= kSwapped;
            if (k >= 3)
                Reverse(s);
            item.flags &= ~kFirst;
            list.insert(list.begin() + s.last + 1, index);
            grown = {s.first, s.last + 1};
            return true;
        }
        return false;
    }

    void Join(Span g)
    {
        std::int64_t counter = Counter();
        int start = (At(g.first).flags & kByOrder) ? g.first - 1 : int(list.size()) - 1;
        while (counter >= 1) {
            Span t{};
            if (!FromItem(start, t, counter))
                return;
            start = t.first - 1;
            if (At(t.first).flags & (kClosed | kSingle))
                continue;
            if (t.first == g.first || t.first == g.last || t.last == g.last || t.last == g.first)
                continue;
            const int k = Touch(At(t.first), At(t.last), t.first == t.last, At(g.first), At(g.last), g.first == g.last);
            if (!k)
                continue;
            if (k == 3 || k == 4)
                Reverse(t);
            if (k == 2 || k == 4)
                Reverse(g);
            At(g.first).flags &= ~kFirst;
            std::vector<int> moved(list.begin() + g.first, list.begin() + g.last + 1);
            list.erase(list.begin() + g.first, list.begin() + g.last + 1);
            int behind = t.last + 1;
            if (g.first < t.first)
                behind -= int(moved.size());
            list.insert(list.begin() + behind, moved.begin(), moved.end());
            return;
        }
    }
};

// --- generated drawings ---------------------------------------------------------

using mox::fuzz::Rng;

// Entities on a small grid, so that three and four ends often meet at one
// point; some ends are moved by less than the tolerance, some by more.
std::string GenerateDrawing(Rng& rng, int count)
{
    std::ostringstream out;
    out.precision(17);
    out << "0\nSECTION\n2\nENTITIES\n";
    const char* const layers[] = {"A", "A", "A", "A", "B", "S"};
    auto gridPoint = [&](double& x, double& y) {
        x = 10.0 * int(rng.below(4));
        y = 10.0 * int(rng.below(4));
        switch (int(rng.below(8))) {
        case 0:
            x += 0.0004; // inside the tolerance
            break;
        case 1:
            y -= 0.0004;
            break;
        case 2:
            x += 0.003; // outside
            break;
        default:
            break;
        }
    };
    for (int i = 0; i < count; ++i) {
        const char* layer = layers[int(rng.below(6))];
        double x0, y0, x1, y1;
        gridPoint(x0, y0);
        do
            gridPoint(x1, y1);
        while (std::hypot(x1 - x0, y1 - y0) < 1);
        switch (int(rng.below(6))) {
        case 0: { // an arc of 90 degrees from the first point to the second
            const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            const double cx = mx - (y1 - y0) / 2, cy = my + (x1 - x0) / 2;
            const double r = std::hypot(x0 - cx, y0 - cy);
            const double a0 = std::atan2(y0 - cy, x0 - cx) * 180 / M_PI;
            out << "0\nARC\n8\n"
                << layer << "\n10\n"
                << cx << "\n20\n"
                << cy << "\n30\n0\n40\n"
                << r << "\n50\n"
                << a0 << "\n51\n"
                << a0 + 90 << "\n";
            break;
        }
        case 1: { // an open or closed polyline of three or four vertices
            const int n = 3 + int(rng.below(2));
            const bool closed = int(rng.below(4)) == 0;
            out << "0\nLWPOLYLINE\n8\n" << layer << "\n90\n" << n << "\n70\n" << (closed ? 1 : 0) << "\n";
            out << "10\n" << x0 << "\n20\n" << y0 << "\n";
            for (int v = 1; v < n - 1; ++v) {
                double x, y;
                gridPoint(x, y);
                out << "10\n" << x << "\n20\n" << y << "\n";
            }
            out << "10\n" << x1 << "\n20\n" << y1 << "\n";
            break;
        }
        default:
            out << "0\nLINE\n8\n"
                << layer << "\n10\n"
                << x0 << "\n20\n"
                << y0 << "\n30\n0\n11\n"
                << x1 << "\n21\n"
                << y1 << "\n31\n0\n";
            break;
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

// --- the expert, seen just before it writes its contours ------------------------------

struct Snapshot {
    std::vector<ModelItem> items;
    std::vector<std::vector<std::int32_t>> contours;
};

class SnapshotContoures : public CExpertContoures {
public:
    SnapshotContoures(CDocConnection& c, Snapshot& s) : CExpertContoures(c), snapshot_(s) {}
    void WriteSection(CMprFile& mpr) override
    {
        snapshot_ = {};
        for (const CCtrItem* i : Items()) {
            // The flags the item was made with: only the first and swapped marks change.
            const std::uint32_t made = (i->flags & ~std::uint32_t(CCtrItem::kFirst | CCtrItem::kSwapped));
            snapshot_.items.push_back({i->id, {i->points[0], i->points[1]}, {i->readable[0], i->readable[1]}, made});
        }
        for (const CCtrContour* c : Contours()) {
            snapshot_.contours.emplace_back();
            for (std::size_t n = 0; n < c->items.size(); ++n) {
                const CCtrItem* i = c->items[n];
                // Only a contour's first item carries the first mark.
                EXPECT_EQ(bool(i->flags & CCtrItem::kFirst), n == 0) << i->id;
                snapshot_.contours.back().push_back(i->Swapped() ? -i->id : i->id);
            }
        }
        CExpertContoures::WriteSection(mpr);
    }

private:
    Snapshot& snapshot_;
};

class ContourChaining : public ConversionFixture {
protected:
    ContourChaining() : ConversionFixture("chaining") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        connection->MultipleDocuments(0); // each load replaces the drawing
    }

    // Layer A chains freely, B is ByOrder, S is Single.
    void LoadProfile(const std::string& option7)
    {
        ProfileTree tree;
        BaseOptions(tree);
        tree.AddOption(7, nullptr)->SetValue(option7);
        postproc::ProfileNode& section = tree.PlaceSection(std::make_unique<CSection>(5, 300));
        tree.AppendChild(section, std::make_unique<CRule>("Layer.A", "Macro=105"));
        tree.AppendChild(section, std::make_unique<CRule>("Layer.B", "Macro=105,ByOrder"));
        tree.AppendChild(section, std::make_unique<CRule>("Layer.S", "Macro=105,Single"));
        LoadProfileTree(editor.get(), tree, dir.path());
    }

    Snapshot Convert(const std::string& drawing)
    {
        Snapshot snapshot;
        const fs::path path = dir / "drawing.dxf";
        std::ofstream(path, std::ios::binary) << drawing;
        EXPECT_TRUE(connection->LoadDrawing(path.string(), 2));
        CConversionRun run(*connection, [&](std::int32_t section, CDocConnection& c) -> std::unique_ptr<CExpert> {
            if (section != 5)
                return CConversionRun::DefaultExpert(section, c);
            auto e = std::make_unique<SnapshotContoures>(c, snapshot);
            e->Setup();
            return e;
        });
        EXPECT_LT(run.Convert(), 3);
        return snapshot;
    }
};

std::string Text(const std::vector<std::vector<std::int32_t>>& contours)
{
    std::ostringstream out;
    for (const auto& c : contours) {
        out << "[";
        for (std::int32_t i : c)
            out << " " << i;
        out << " ]";
    }
    return out.str();
}

TEST_F(ContourChaining, ExpertChainsAsTheListWalkDoes)
{
    struct Depth {
        const char* option7;
        std::int32_t depth;
    } depths[] = {{"1-1", -1}, {"10", 0}, {"11", 1}, {"13", 3}};
    for (const Depth& d : depths) {
        SCOPED_TRACE(d.option7);
        LoadProfile(d.option7);
        Rng rng{0x9E3779B97F4A7C15ull + std::uint64_t(d.depth + 2)};
        int joined = 0;
        for (int drawing = 0; drawing < 60; ++drawing) {
            const int count = 4 + int(rng.below(30));
            const std::string dxf = GenerateDrawing(rng, count);
            const Snapshot s = Convert(dxf);
            ASSERT_EQ(s.items.size(), std::size_t(count)) << dxf;
            ChainModel model;
            model.depth = d.depth;
            for (const ModelItem& i : s.items)
                model.Add(i);
            const auto expected = model.Contours();
            ASSERT_EQ(Text(s.contours), Text(expected)) << dxf;
            for (const auto& c : expected)
                joined += c.size() > 1;
        }
        // The drawings chain and join, unless chaining is off.
        if (d.depth != 0)
            EXPECT_GT(joined, 60);
        else
            EXPECT_EQ(joined, 0);
    }
}

} // namespace
