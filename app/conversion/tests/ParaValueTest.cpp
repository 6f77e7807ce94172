// The run's parameter-value pool and the zero-point transformation of its
// coordinate values.

#include "app/conversion/ParaValue.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/ParaBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<double> PoolDoubles(const CParaPool& pool)
{
    std::vector<double> out;
    pool.ForEach([&](const CParaNode& n) {
        if (n.value.Type() == CParaValue::kDouble)
            out.push_back(n.value.real);
    });
    return out;
}

TEST(ParaPool, EqualValuesShareOneRecord)
{
    CPrecision join(3);
    CParaPool pool(&join);
    const CParaValue* a = pool.InternDouble(10.0, CParaValue::kMarkX);
    EXPECT_EQ(pool.InternDouble(10.0004, CParaValue::kMarkX), a) << "within the join tolerance";
    EXPECT_NE(pool.InternDouble(10.002, CParaValue::kMarkX), a);
    EXPECT_NE(pool.InternDouble(10.0, CParaValue::kMarkY), a) << "another axis mark is another kind";
    EXPECT_NE(pool.InternLong(10, CParaValue::kMarkX), a) << "an integer is another kind";
    const CParaValue* list = pool.Intern(CParaValue::List({CParaValue::Long(1), CParaValue::Double(2.0)}));
    EXPECT_EQ(pool.Intern(CParaValue::List({CParaValue::Long(1), CParaValue::Double(2.0001)})), list);
    EXPECT_NE(pool.Intern(CParaValue::List({CParaValue::Long(1)})), list) << "a shorter list differs";
    EXPECT_EQ(pool.Intern(CParaValue()), nullptr) << "an empty value holds nothing";
    EXPECT_EQ(pool.Count(), 6u);
}

// Every value gets the record that a search of the records in pool order
// gives (the first one not below it, or the one before, when equal; else a
// new one), however often it comes again: repeated values, values within
// the tolerance of others, integers and doubles of each mark, -0, lists and
// infinities; with a tolerance that changes between the records, or
// none above zero, and after the zero point has moved the records.
TEST(ParaPool, EveryValueGetsTheRecordThePoolOrderGives)
{
    struct Model {
        const CPrecision* precision;
        std::vector<const CParaValue*> records; // pool order
        std::uint32_t Expect(const CParaValue& v, const CParaValue* made)
        {
            auto less = [&](const CParaValue* r, const CParaValue& x) {
                return CParaValue::Compare(*r, x, precision) < 0;
            };
            auto at = std::lower_bound(records.begin(), records.end(), v, less);
            if (at != records.end() && CParaValue::Compare(**at, v, precision) == 0)
                return (*at)->record;
            if (at != records.begin() && CParaValue::Compare(**std::prev(at), v, precision) == 0)
                return (*std::prev(at))->record;
            if (!made)
                return 0; // the pool found a record where the order has none
            records.insert(at, made);
            return made->record;
        }
    };
    const double t = 0.001;
    const std::vector<double> places{0, -0.0, 0.4 * t, 0.9 * t, 2 * t, 3, 3 + 0.5 * t, 3 - 0.7 * t, 1e9, -5,
                                     std::numeric_limits<double>::infinity()};
    const std::uint16_t marks[] = {0, CParaValue::kMarkX, CParaValue::kMarkY};
    std::mt19937 random(7);
    auto value = [&] {
        const std::uint16_t mark = marks[random() % 3];
        switch (random() % 8) {
        case 0:
            return CParaValue::Long(std::int32_t(random() % 4) - 1, mark);
        case 1:
            return CParaValue::List({CParaValue::Double(places[random() % 4]), CParaValue::Long(1)});
        default:
            return CParaValue::Double(places[random() % places.size()], mark);
        }
    };
    struct Case {
        const char* name;
        double first, second; // the tolerance of the first half and of the second
        bool moved;           // the zero point moves the records half-way
    } cases[] = {
        {"one tolerance", t, t, false},
        {"tolerance raised", t, 0.5, false},
        {"tolerance lowered", 0.5, t, false},
        {"no tolerance above zero", 0.0, 0.0, false},
        {"records moved", t, t, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrecision join;
        join.setTolerance(c.first);
        CParaPool pool(&join);
        Model model{&join, {}};
        for (int i = 0; i < 4000; ++i) {
            if (i == 2000) {
                join.setTolerance(c.second);
                if (c.moved) {
                    pool.Transform([](double x) { return 1e-4 - x; }, [](double y) { return y * 0.999; });
                    model.records.clear();
                    pool.ForEach([&](const CParaNode& n) { model.records.push_back(&n.value); });
                }
            }
            const CParaValue v = value();
            const std::uint32_t before = pool.Count();
            const CParaValue* got = pool.Intern(v);
            ASSERT_NE(got, nullptr);
            const std::uint32_t expected = model.Expect(v, pool.Count() > before ? got : nullptr);
            ASSERT_EQ(got->record, expected) << "value " << i;
        }
        EXPECT_LT(pool.Count(), c.first > 0 ? 1000u : 4000u) << "repeats share records";
    }
}

// Modes 1 and 3 mirror X, 2 and 3 mirror Y, each from the matching corner of
// the box (0,0)-(100,50); segment bulges change sign when one axis is mirrored.
TEST(ZeroPoint, FourModes)
{
    struct Case {
        int mode;
        double x, y; // zero-point coordinates of the drawing point (10, 5)
        double endX; // of the drawing point (20, 5)
        double bulge; // of a segment with bulge 0.5
        double dx, dy; // of the direction (1, 1)
    };
    const Case cases[] = {
        {0, 10, 5, 20, 0.5, 1, 1},
        {1, 90, 5, 80, -0.5, 1, -1},
        {2, 10, 45, 20, -0.5, -1, 1},
        {3, 90, 45, 80, 0.5, -1, -1},
    };
    CBoundingBox box;
    box.Extend(CPoint3D(0, 0, 0), CPoint3D(100, 50, 5));
    for (const Case& c : cases) {
        CDocConnection connection;
        connection.SetZeroMode(c.mode);
        EXPECT_DOUBLE_EQ(connection.ZeroX(10, box), c.x) << c.mode;
        EXPECT_DOUBLE_EQ(connection.ZeroY(5, box), c.y) << c.mode;
        mox::com::Variant segment(std::vector<double>{0, 0, 0, 10, 5, 0, 0.5, 20, 5, 0});
        connection.ZeroSegment(segment, box);
        const std::vector<double>& s = *segment.doubles();
        EXPECT_DOUBLE_EQ(s[3], c.x) << c.mode;
        EXPECT_DOUBLE_EQ(s[4], c.y) << c.mode;
        EXPECT_DOUBLE_EQ(s[6], c.bulge) << c.mode;
        EXPECT_DOUBLE_EQ(s[7], c.endX) << c.mode;
        EXPECT_DOUBLE_EQ(s[8], c.y) << c.mode;
        CPoint3D direction(1, 1, 0);
        connection.ZeroDirection(direction);
        EXPECT_EQ(direction.x, c.dx) << c.mode;
        EXPECT_EQ(direction.y, c.dy) << c.mode;
    }
}

// Each shared record is turned once, Z and unmarked values stay, list
// elements are turned too, and the pool is sorted again afterwards: a
// mirrored axis reverses the order, and an unsorted pool would make a later
// look-up create a duplicate record.
TEST(ZeroPoint, PoolTurnedOnceAndStaysSorted)
{
    CDocConnection connection;
    connection.SetZeroMode(1);
    connection.Box().Extend(CPoint3D(0, 0, 0), CPoint3D(100, 50, 0));
    CParaPool& pool = connection.Pool();
    const CParaValue* x10 = pool.InternDouble(10, CParaValue::kMarkX);
    EXPECT_EQ(pool.InternDouble(10, CParaValue::kMarkX), x10);
    const CParaValue* x30 = pool.InternDouble(30, CParaValue::kMarkX);
    const CParaValue* xi = pool.InternLong(40, CParaValue::kMarkX);
    const CParaValue* y5 = pool.InternDouble(5, CParaValue::kMarkY);
    const CParaValue* z5 = pool.InternDouble(5, CParaValue::kMarkZ);
    const CParaValue* plain = pool.InternDouble(7);
    const CParaValue* list = pool.Intern(CParaValue::List({CParaValue::Double(20, CParaValue::kMarkX)}));
    connection.ApplyZeroPoint();
    EXPECT_DOUBLE_EQ(x10->real, 90);
    EXPECT_DOUBLE_EQ(x30->real, 70);
    EXPECT_EQ(xi->Type(), CParaValue::kDouble);
    EXPECT_DOUBLE_EQ(xi->real, 60);
    EXPECT_DOUBLE_EQ(y5->real, 5);
    EXPECT_DOUBLE_EQ(z5->real, 5);
    EXPECT_DOUBLE_EQ(plain->real, 7);
    EXPECT_DOUBLE_EQ(list->elements[0].real, 80);
    const std::uint32_t count = pool.Count();
    EXPECT_EQ(pool.InternDouble(90, CParaValue::kMarkX), x10);
    EXPECT_EQ(pool.InternDouble(70, CParaValue::kMarkX), x30);
    EXPECT_EQ(pool.InternDouble(60, CParaValue::kMarkX), xi);
    EXPECT_EQ(pool.Count(), count);
}

} // namespace

// The text forms of every kind of value: the plain form written to MPR files
// and the dump form of the log, which names each value by its record.
TEST(ParaValueText, PlainAndDumpFormsOfEveryKind)
{
    CDocConnection connection; // no rule query: a template text reads empty
    CParaPool& pool = connection.Pool();
    struct Case {
        const char* name;
        const CParaValue* value;
        const char* plain; // null: no plain form
        const char* dump;
    };
    const Case cases[] = {
        {"integer", pool.Intern(CParaValue::Long(7)), "7", "[#1 7]"},
        {"double", pool.Intern(CParaValue::Double(2.5)), "2.500000", "[#2 2.500000]"},
        {"boolean", pool.Intern(CParaValue::Bool(true)), "1", "[#3 B1]"},
        {"drawing text", pool.Intern(CParaValue::Text("Bohrbild")), "Bohrbild", "[#4 TEXT='Bohrbild']"},
        {"template text", pool.Intern(CParaValue::StringHandle(0x2a)), "", "[#5 HANDLE:0000002a='']"},
        {"list", pool.Intern(CParaValue::List({CParaValue::Long(1), CParaValue::Double(-2.0)})), "1-2.000000",
         "[#6.1 1][#6.2 -2.000000]"},
        {"list in a list",
         pool.Intern(CParaValue::List({CParaValue::List({CParaValue::Long(3), CParaValue::Text("a")}),
                                       CParaValue::Bool(false)})),
         "3a0", "[#7.1.1 3][#7.1.2 TEXT='a'][#7.2 B0]"},
        {"no value", nullptr, nullptr, "NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = "<", dump = "<";
        EXPECT_EQ(ValueText(c.value, connection, plain, false), c.plain != nullptr);
        EXPECT_EQ(plain, std::string("<") + (c.plain ? c.plain : ""));
        EXPECT_TRUE(ValueText(c.value, connection, dump, true));
        EXPECT_EQ(dump, std::string("<") + c.dump) << "appended to what the text held";
    }
}

// A tag is found in any case of its letters and only so, asked by text or
// by key: characters that differ by the case bit without being letters,
// other letters, other lengths and characters beyond ASCII are other tags.
TEST(ParaBlockTags, FoundInAnyCaseOfLettersOnly)
{
    struct Case {
        const char* named;
        const char* asked;
        bool found;
    } cases[] = {
        {"XA", "xa", true},     {"xA", "Xa", true},   {"XA", "YA", false},   {"XA", "XAA", false},
        {"@A", "`A", false},    {"[A", "{A", false},  {"1X", "1x", true},    {"_t", "_T", true},
        {"\xc3\x84" "B", "\xc3\x84" "b", true}, {"\xc3\x84" "B", "\xc3\xa4" "B", false}, {"TNO", "TN", false},
    };
    for (const Case& c : cases) {
        CParaBlock block;
        ASSERT_TRUE(block.Resize(2, false));
        ASSERT_EQ(block.Find("ZZ"), 0);
        ASSERT_EQ(block.Find(c.named), 1);
        std::uint16_t at = 0;
        EXPECT_EQ(block.IndexOf(c.asked, at), c.found) << c.named << " asked as " << c.asked;
        if (c.found)
            EXPECT_EQ(at, 1);
        // A tag looked up once as key finds the same.
        at = 0;
        EXPECT_EQ(block.IndexOf(CParaBlock::Key(c.asked), at), c.found) << c.named << " asked by key as " << c.asked;
        if (c.found)
            EXPECT_EQ(at, 1);
        // A copy of the block finds its tags alike.
        const CParaBlock copy(block);
        EXPECT_EQ(copy.IndexOf(c.asked, at), c.found) << c.named << " asked as " << c.asked << " in a copy";
        // Find names a free entry with a tag it does not find: none is left.
        EXPECT_EQ(block.Find(c.asked), c.found ? 1 : block.Count()) << c.named << " asked as " << c.asked;
    }
}

// The tool's entry is the last one named by the macro's tool tags, in any
// case of letters; other tags of the same length or first letter are not it.
TEST(ParaBlockTags, ToolValueIsTheLastToolTagInAnyCase)
{
    const struct {
        std::vector<const char*> tags;
        std::int32_t macro;
        std::optional<std::uint16_t> tool;
    } cases[] = {
        {{"XA", "tno", "T_"}, 102, 1},     {{"XA", "tno", "T_"}, 103, 2}, {{"XA", "tno", "T_"}, 0, 2},
        {{"Ag", "TNA", "T"}, 0, 0},        {{"TN", "TNOX", "WY"}, 0, std::nullopt},
        {{"wz", "AG", "XA"}, 107, 1},      {{"wz", "AG", "XA"}, 102, std::nullopt},
    };
    for (const auto& c : cases) {
        CParaBlock block;
        ASSERT_TRUE(block.Resize(std::uint16_t(c.tags.size()), false));
        for (std::size_t i = 0; i < c.tags.size(); ++i)
            ASSERT_EQ(block.Find(c.tags[i]), i);
        std::uint16_t at = 0xFFFF;
        const bool found = block.ToolValue(at, c.macro);
        EXPECT_EQ(found ? std::optional<std::uint16_t>(at) : std::nullopt, c.tool)
            << c.tags.front() << "... macro " << c.macro;
    }
}

// Blocks are filled on the conversion's thread and on workers at once: every
// tag named anywhere reads back as named, in any case of letters, and two
// blocks that name a tag alike find each other's entries.
TEST(ParaBlockTags, NamedOnSeveralThreadsReadBackAsNamed)
{
    constexpr int kThreads = 4, kTags = 700; // several chunks of the process's tag table
    std::vector<std::string> failures[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            CParaBlock block; // outside a run: its own memory
            if (!block.Resize(kTags, false)) {
                failures[t].push_back("no memory");
                return;
            }
            // Half the tags are shared by all threads, half are the thread's own.
            auto tagOf = [t](int i) {
                return i % 2 ? "TT" + std::to_string(i) : "T" + std::to_string(t) + "_" + std::to_string(i);
            };
            for (int i = 0; i < kTags; ++i) {
                const std::string tag = tagOf(i);
                if (block.Find(tag) != i)
                    failures[t].push_back("place of " + tag);
            }
            for (int i = 0; i < kTags; ++i) {
                const std::string tag = tagOf(i);
                std::string lower = tag;
                for (char& ch : lower)
                    ch = char(std::tolower(static_cast<unsigned char>(ch)));
                std::uint16_t at = 0;
                if (block.Tag(std::uint16_t(i)) != tag || !block.IndexOf(lower, at) || at != i)
                    failures[t].push_back("tag of entry " + std::to_string(i));
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(failures[t].empty()) << "thread " << t << ": " << failures[t].size() << " failures, first "
                                         << (failures[t].empty() ? "" : failures[t].front());
}
