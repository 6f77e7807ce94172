// The drawing model without a file: colours, layers, blocks, entity values
// by group code, application names and the instance table.

#include "DxfTestSupport.h"

#include "cad/AppName.h"
#include "cad/CoordSystem.h"
#include "cad/DxfColor.h"
#include "cad/EntityArena.h"
#include "cad/InstanceTable.h"
#include "cad/Layer.h"
#include "cad/LineEntity.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

using namespace dxftest;

TEST(DxfColor, SetAndIndex)
{
    struct Case {
        int in;
        unsigned value;
        int index;
    } const cases[] = {{0, 512, 0},
                       {256, 256, 0},
                       {7, 7, 7},
                       {-7, 7, 7},
                       {300, 44, 44},
                       {-256, 0, 0},
                       // The smallest and largest int: |value| without overflow.
                       {INT_MIN, 0, 0},
                       {INT_MAX, 255, 255},
                       {INT_MIN + 1, 255, 255}};
    for (const Case& c : cases) {
        CDxfColor colour;
        colour.Set(c.in);
        EXPECT_EQ(colour.Value(), c.value) << c.in;
        EXPECT_EQ(colour.Index(), c.index) << c.in;
    }
    EXPECT_TRUE(CDxfColor().IsByLayer());
}

TEST(DxfColor, ToRgb)
{
    struct Case {
        int index;
        int r, g, b;
    } const cases[] = {
        {1, 255, 0, 0},     {5, 0, 0, 255},          {8, 128, 128, 128}, {10, 255, 0, 0},      {11, 255, 127, 127},
        {30, 255, 127, 0},  {250, 0, 0, 0},          {251, 51, 51, 51},  {255, 255, 255, 255}, {0, 0, 0, 0},
        {249, 0, 0, 0},     {60 + 256, 0, 255, 191}, // only the low byte counts
        {140, 0, 191, 255}, {160, 63, 0, 255},       {170, 0, 0, 255},   {220, 255, 0, 191},
    };
    for (const Case& c : cases) {
        int r = 9, g = 9, b = 9;
        CDxfColor::ToRgb(c.index, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.index;
        EXPECT_EQ(g, c.g) << c.index;
        EXPECT_EQ(b, c.b) << c.index;
    }
    int r = 255, g = 255, b = 0;
    CDxfColor::ToRgb(7, &r, &g, &b); // the inverse of the background passed in
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
}

TEST(DrawingModel, LayersBlocksAndColourResolution)
{
    CPlainDrawing d;
    const std::string text =
        Dxf({"0",  "SECTION",  "2",  "TABLES",  "0",  "TABLE",  "2",  "LAYER",  "0",  "LAYER",  "2", "L5",
             "62", "-5",       "70", "5",       "0",  "LAYER",  "2",  "GREEN",  "62", "3",      "0", "ENDTAB",
             "0",  "ENDSEC",   "0",  "SECTION", "2",  "BLOCKS", "0",  "BLOCK",  "2",  "BG",     "8", "GREEN",
             "0",  "LINE",     "8",  "L5",      "62", "0",      "0",  "ENDBLK", "0",  "ENDSEC", "0", "SECTION",
             "2",  "ENTITIES", "0",  "LINE",    "8",  "L5",     "62", "0",      "0",  "LINE",   "8", "L5",
             "0",  "LINE",     "62", "4",       "0",  "ENDSEC", "0",  "EOF"});
    ASSERT_EQ(LoadText(d, text).code, 0);
    CLayer* l5 = d.FindLayer("L5");
    ASSERT_NE(l5, nullptr);
    EXPECT_EQ(l5->Colour().Index(), 5);
    EXPECT_EQ(l5->StatusFlags(), CLayer::kOff | CLayer::kFrozen | CLayer::kLocked);

    auto top = Entities(d);
    ASSERT_EQ(top.size(), 3u);
    int how = -1;
    EXPECT_EQ(top[0]->ResolveColour(&how), 0); // BYBLOCK outside a block
    EXPECT_EQ(how, 1);
    EXPECT_EQ(top[1]->ResolveColour(&how), 5);
    EXPECT_EQ(how, 2);
    EXPECT_EQ(top[2]->ResolveColour(&how), 4);
    EXPECT_EQ(how, 0);
    EXPECT_EQ(TextOf(*top[2], 8), "0"); // no group 8: layer "0"

    CBlock* bg = d.FindBlock("BG");
    ASSERT_NE(bg, nullptr);
    auto inBlock = Entities(bg->Entities());
    ASSERT_EQ(inBlock.size(), 1u);
    EXPECT_EQ(inBlock[0]->ResolveColour(&how), 3); // BYBLOCK: the block's layer
    EXPECT_EQ(how, 1);
    EXPECT_EQ(inBlock[0]->LayerFlags(0xff), CLayer::kOff | CLayer::kFrozen | CLayer::kLocked);

    // Walking: top level first, then the blocks; EntityAt clamps to the last.
    std::vector<CEntityAttributes*> walk;
    CEntityAttributes* e = nullptr;
    CBlock* b = nullptr;
    while (d.NextEntity(e, b, true))
        walk.push_back(e);
    ASSERT_EQ(walk.size(), 4u);
    EXPECT_EQ(walk[3], inBlock[0]);
    e = nullptr;
    int topOnly = 0;
    while (d.NextEntity(e, b, false))
        ++topOnly;
    EXPECT_EQ(topOnly, 3);
    EXPECT_EQ(d.EntityAt(0), top[0]);
    EXPECT_EQ(d.EntityAt(1), top[1]);
    EXPECT_EQ(d.EntityAt(99), top[2]);

    d.Reset();
    EXPECT_EQ(d.getCount(), 0u);
    EXPECT_EQ(d.FindLayer("L5"), nullptr);
    EXPECT_EQ(d.FindBlock("BG"), nullptr);
}

// Lines alternately in the drawing's arena and on the heap, counted while
// they live: deleting one from a list, a reset and the drawing's end must
// destroy each exactly once (the sanitizer build sees a wrong free or a leak).
class CCountingDrawing : public CPlainDrawing {
public:
    struct Line : CPlainCurve {
        explicit Line(CLineEntity& p) : CPlainCurve(p, p.BasePoint(), p.EndPoint(), 0, 0, 0) { ++live; }
        ~Line() override { --live; }
        std::string owned = std::string(40, 'x'); // memory of its own to free
        static inline int live = 0;
    };
    CEntityAttributes* CreateLine(CLineEntity& p) override
    {
        onHeap_ = !onHeap_;
        if (onHeap_)
            return new Line(p);
        return NewEntity<Line>(p);
    }

private:
    bool onHeap_ = false;
};

TEST(DrawingModel, StoredEntitiesAreDestroyedOnceWhereverTheyLive)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 3000; ++i)
        text += "0\nLINE\n10\n" + std::to_string(i) + "\n11\n1\n";
    text += "0\nENDSEC\n0\nEOF\n";
    {
        CCountingDrawing d;
        ASSERT_EQ(LoadText(d, text).code, 0);
        EXPECT_EQ(CCountingDrawing::Line::live, 3000);
        d.first();
        d.deleteNode(); // on the heap
        d.deleteNode(); // in the arena
        EXPECT_EQ(CCountingDrawing::Line::live, 2998);
        EXPECT_EQ(d.getCount(), 2998u);
        d.Reset();
        EXPECT_EQ(CCountingDrawing::Line::live, 0);
        ASSERT_EQ(LoadText(d, text).code, 0); // the arena serves again after a reset
        EXPECT_EQ(CCountingDrawing::Line::live, 3000);
        auto lines = Entities<CPlainCurve>(d);
        ASSERT_EQ(lines.size(), 3000u);
        EXPECT_EQ(lines.back()->base.x, 2999.0);
    }
    EXPECT_EQ(CCountingDrawing::Line::live, 0);
}

TEST(EntityArena, AlignedPiecesThatDoNotOverlap)
{
    struct Case {
        std::size_t size, align;
    } const cases[] = {{1, 1}, {24, 8}, {100, 16}, {300000, 8}, {8, 16}, {262000, 16}, {3, 2},
                       // larger than the blocks after the first
                       {2200000, 16}, {40, 8}};
    CEntityArena arena;
    std::vector<std::pair<char*, std::size_t>> pieces;
    for (int round = 0; round < 2; ++round) { // the second round after a release
        pieces.clear();
        std::vector<Case> all(std::begin(cases), std::end(cases));
        // Enough small pieces to fill several of the later blocks.
        all.insert(all.end(), 5000, Case{1000, 8});
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Case& c = all[k];
            // The unused rest of the newest block given back now and then (at
            // places that are no page boundary): what was placed stays, and
            // the rest takes pieces again.
            if (k % 1500 == 777)
                arena.ReleaseUnusedRest();
            auto* p = static_cast<char*>(arena.Allocate(c.size, c.align));
            ASSERT_NE(p, nullptr) << c.size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.align, 0u) << c.size;
            std::memset(p, int(pieces.size() % 127), c.size); // out of bounds shows in the sanitizer build
            pieces.emplace_back(p, c.size);
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].first[0], char(i % 127));
            EXPECT_EQ(pieces[i].first[pieces[i].second - 1], char(i % 127));
        }
        arena.Release();
    }
    EXPECT_EQ(arena.Allocate(8, 2 * alignof(std::max_align_t)), nullptr);
}

TEST(DrawingModel, QueriesWithAWrongInputTypeAnswerNothing)
{
    CPlainDrawing d;
    ASSERT_EQ(LoadText(d, Dxf({"0", "SECTION", "2", "BLOCKS", "0",    "BLOCK",     "2",    "BK",      "0", "LINE",
                               "8", "0",       "0", "ENDBLK", "0",    "ENDSEC",    "0",    "SECTION", "2", "ENTITIES",
                               "0", "LINE",    "8", "0",      "1001", "MODEL_APP", "1070", "3",       "0", "ENDSEC"}))
                  .code,
              0);
    CEntityAttributes& line = *Entities(d)[0];
    CAttributeValue v;
    // 1001 needs the application name as text; a number is no name and no address.
    v.SetLong(0x1234);
    EXPECT_FALSE(line.GetValue(1001, v));
    v.SetDouble(1.0);
    EXPECT_FALSE(line.GetValue(10010, v)); // outside a block 10010 is asked as 1001
    v.SetString("MODEL_APP");
    ASSERT_TRUE(line.GetValue(10010, v));
    EXPECT_EQ(std::uint32_t(v.Long()), CAppName::Find("MODEL_APP")->Handle());
    // Extended data needs the handle as a long.
    v.SetString("MODEL_APP");
    EXPECT_FALSE(line.GetValue(1070, v));
    v.SetLong(std::int32_t(CAppName::Find("MODEL_APP")->Handle()));
    ASSERT_TRUE(line.GetValue(1070, v));
    EXPECT_EQ(v.Long(), 3);
    v.SetLong(std::int32_t(CAppName::Find("MODEL_APP")->Handle()));
    EXPECT_FALSE(line.GetValue(-1070, v)); // a negative code is no extended-data code
    EXPECT_EQ(line.GetValue(-8, v), true); // other codes by their absolute value
    EXPECT_STREQ(v.String(), "0");

    CEntityAttributes& inBlock = *Entities(d.FindBlock("BK")->Entities())[0];
    v.SetLong(0);
    ASSERT_TRUE(inBlock.GetValue(10010, v));
    EXPECT_STREQ(v.String(), "BK");
}

TEST(DrawingModel, HeaderVariableNamesIgnoreCaseButNotCode)
{
    const std::string head = Dxf({"0",  "SECTION", "2", "HEADER", "9", "$dimtxt", "40", "3.5",      "9", "$DIMTXT",
                                  "70", "9",       "0", "ENDSEC", "0", "SECTION", "2",  "ENTITIES", "0", "ENDSEC"});
    CPlainDrawing d;
    ASSERT_EQ(LoadText(d, head).code, 0);
    EXPECT_EQ(d.DimTxt(), 3.5);
}

TEST(DrawingModel, NameFilterWithNegation)
{
    CPlainDrawing d;
    CLayer* a1 = d.FindOrAddLayer("A1");
    CLayer* b1 = d.FindOrAddLayer("B1");
    CLayer* unnamed = d.FindOrAddLayer(nullptr);
    EXPECT_NE(unnamed, d.FindOrAddLayer(nullptr)); // a null name always appends
    for (CLayer* l : {a1, b1})
        l->SetState(0);
    EXPECT_TRUE(a1->MatchFilter("!A*", CSelectState::kSelected));
    EXPECT_FALSE(b1->MatchFilter("!A*", CSelectState::kSelected));
    EXPECT_FALSE(a1->State().IsSelected());
    EXPECT_TRUE(b1->State().IsSelected());
    EXPECT_FALSE(unnamed->MatchFilter("*", CSelectState::kSelected));
    EXPECT_FALSE(a1->MatchFilter(nullptr, CSelectState::kSelected));
}

TEST(AppNames, RegistryCountsReferencesAndHandsOutIds)
{
    CAppName* app = CAppName::Register("REG_TEST_APP");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(CAppName::Register("REG_TEST_APP"), app);
    EXPECT_EQ(CAppName::Find("REG_TEST_APP_LONGER", 12), app);
    EXPECT_EQ(CAppName::Find("REG_TEST_APP", 3), nullptr);
    const std::uint32_t handle = app->Handle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(CAppName::FromHandle(handle), app);
    app->AddRef();
    app->AddRef();
    CAppName* p = app;
    CAppName::Release(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CAppName::Find("REG_TEST_APP"), app);
    p = app;
    CAppName::Release(p);
    EXPECT_EQ(CAppName::Find("REG_TEST_APP"), nullptr);
    EXPECT_EQ(CAppName::FromHandle(handle), nullptr); // a stale handle names nothing
    EXPECT_EQ(CAppName::Register(nullptr), nullptr);
}

namespace {

struct Owner {
    CRegisteredItem item;
};

struct Listener : CRegisteredItem {
    void Notify(std::int32_t a, std::int32_t b) override { calls.push_back(a * 100 + b); }
    std::vector<int> calls;
};

} // namespace

TEST(InstanceTable, IdsReuseTheFirstGap)
{
    CInstanceTable table;
    Owner o[5];
    EXPECT_EQ(table.add(&o[0].item, &o[0]), 1u);
    EXPECT_EQ(table.add(&o[1].item, &o[1]), 2u);
    EXPECT_EQ(table.add(&o[2].item, &o[2]), 3u);
    table.remove(&o[1].item);
    EXPECT_EQ(o[1].item.getId(), 0u);
    EXPECT_EQ(table.findOwner(2), nullptr);
    EXPECT_EQ(table.add(&o[3].item, &o[3]), 2u);
    EXPECT_EQ(table.findOwner(2), &o[3]);
    table.remove(&o[0].item);
    EXPECT_EQ(table.add(&o[4].item, &o[4]), 4u); // a gap before the first id is not filled
    EXPECT_EQ(table.findOwner(0), nullptr);
    EXPECT_EQ(table.findOwner(4), &o[4]);
    EXPECT_EQ(o[4].item.getOwner(), &o[4]);
    // Ids stay in ascending order.
    std::vector<std::uint32_t> ids;
    table.forEach([&](std::uint32_t id, CRegisteredItem* item) {
        EXPECT_EQ(item->getId(), id);
        ids.push_back(id);
    });
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 3, 4}));
}

TEST(InstanceTable, BroadcastReachesEveryItemInIdOrder)
{
    CInstanceTable empty;
    empty.broadcast(1, 2); // nothing to do
    CInstanceTable table;
    Listener a, b;
    table.add(&a, &a);
    table.add(&b, &b);
    table.broadcast(3, 4);
    EXPECT_EQ(a.calls, (std::vector<int>{304}));
    EXPECT_EQ(b.calls, (std::vector<int>{304}));
    EXPECT_EQ(CRegisteredItem().getOwner() != nullptr, true); // unregistered: the item itself
}

TEST(InstanceTable, ListenerThatLeavesDuringABroadcast)
{
    // The first listener told takes the second one out of the table: the
    // broadcast goes on safely and does not tell the one that left.
    struct Leaving : Listener {
        CInstanceTable* table = nullptr;
        CRegisteredItem* other = nullptr;
        void Notify(std::int32_t a, std::int32_t b) override
        {
            Listener::Notify(a, b);
            table->remove(other);
        }
    };
    CInstanceTable table;
    Leaving first;
    Listener second, third;
    table.add(&first, &first);
    table.add(&second, &second);
    table.add(&third, &third);
    first.table = &table;
    first.other = &second;
    table.broadcast(1, 2);
    EXPECT_EQ(first.calls, (std::vector<int>{102}));
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(second.getId(), 0u);
    EXPECT_EQ(third.calls, (std::vector<int>{102}));
}

TEST(CoordSystemCompare, ScalesCount)
{
    // Two insertions at the same place and rotation, one mirrored in x and one
    // scaled non-uniformly: neither may reuse the plain one's system.
    struct Case {
        CPoint3D scale;
        bool equal;
    } const cases[] = {
        {{1, 1, 1}, true}, {{-1, 1, 1}, false}, {{1, -1, 1}, false}, {{3, 0.5, 1}, false}, {{1, 1, 1 + 1e-9}, true}};
    CCoordSystem plain;
    plain.SetOrigin(CPoint3D(5, 5, 0));
    plain.RotateZ(0.5);
    for (const Case& c : cases) {
        CCoordSystem other;
        other.SetOrigin(CPoint3D(5, 5, 0));
        other.RotateZ(0.5);
        other.Scale(c.scale);
        EXPECT_EQ(plain.IsEqual(other, 1e-6), c.equal) << c.scale.x << " " << c.scale.y;
        EXPECT_EQ(other.IsEqual(plain, 1e-6), c.equal);
    }
}
