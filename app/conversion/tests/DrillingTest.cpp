// Hole rows: the join step and the grouping of the drilling experts on
// macros built here, with the run's pooled values.

#include "app/conversion/DocConnection.h"
#include "app/conversion/ExpertDrillHorizontal.h"
#include "app/conversion/ExpertDrillVertical.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/MprFile.h"
#include "base/SortedListIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Hole {
    double x, y;
    double du = 8, ti = 10;
    std::int32_t number = 102, priority = 0;
    std::uint16_t xMark = 0; // the mark of XA (kMarkX for a drawing's coordinate)
};

struct Row {
    double x, y;
    std::int32_t count;
    double sx = 0, sy = 0;
    bool operator==(const Row& o) const
    {
        return std::fabs(x - o.x) < 1e-3 && std::fabs(y - o.y) < 1e-3 && count == o.count
               && (count == 1 || (std::fabs(sx - o.sx) < 1e-3 && std::fabs(sy - o.sy) < 1e-3));
    }
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "(" << r.x << "," << r.y << " n=" << r.count << " step " << r.sx << "," << r.sy << ")";
}

class Drilling : public ::testing::Test {
protected:
    CDocConnection connection;
    CExpertDrillVertical expert{connection};

    CMacroDrillVertical* Make(const Hole& h)
    {
        auto* m = new CMacroDrillVertical(h.number, h.priority);
        m->Resize(4, false);
        for (auto [tag, v] : {std::pair<const char*, double>{"XA", h.x}, {"YA", h.y}, {"DU", h.du}, {"TI", h.ti}})
            m->SetDouble(m->Find(tag), v, tag[0] == 'X' ? h.xMark : 0, connection);
        return m;
    }
    // Placed as the expert places its holes: with their position keys noted.
    void Insert(const std::vector<Hole>& holes)
    {
        for (const Hole& h : holes) {
            CMacroDrillVertical* m = Make(h);
            m->NoteKeys();
            if (expert.Rows().insertSorted(m, expert.SortContext()) != m)
                delete m;
        }
    }
    std::vector<Row> Group(CExpertDrilling::Keys keys, std::int32_t* groups = nullptr)
    {
        std::int32_t n = 0;
        // As the vertical expert groups: the counts of an earlier grouping stay.
        expert.PrepareGrouping(keys, CExpertDrilling::Prepare::Nothing);
        expert.GroupRows(n, false);
        if (groups)
            *groups = n;
        std::vector<Row> rows;
        for (CListNode* p = expert.Rows().getHead(); p; p = p->getNext()) {
            auto* m = static_cast<CMacroDrilling*>(p);
            rows.push_back({m->Double(0, connection), m->Double(1, connection), m->count, m->step.x, m->step.y});
        }
        return rows;
    }
};

// The worked cases: rows along X and Y, the square in both key orders,
// and holes that must never join.
TEST_F(Drilling, GroupsRowsByKeyOrder)
{
    using K = CExpertDrilling::Keys;
    struct Case {
        const char* name;
        std::vector<Hole> holes;
        K keys;
        std::vector<Row> rows;
    } cases[] = {
        {"four along X", {{96, 10}, {0, 10}, {64, 10}, {32, 10}}, K::X, {{0, 10, 4, 32, 0}}},
        {"four along Y, X-sorted", {{5, 0}, {5, 32}, {5, 64}, {5, 96}}, K::X, {{5, 0, 4, 0, 32}}},
        {"four along Y, Y-sorted", {{5, 0}, {5, 32}, {5, 64}, {5, 96}}, K::Y, {{5, 0, 4, 0, 32}}},
        {"square X-sorted: rows along Y",
         {{0, 0}, {32, 0}, {0, 32}, {32, 32}},
         K::X,
         {{0, 0, 2, 0, 32}, {32, 0, 2, 0, 32}}},
        {"square Y-sorted: rows along X",
         {{0, 0}, {32, 0}, {0, 32}, {32, 32}},
         K::Y,
         {{0, 0, 2, 32, 0}, {0, 32, 2, 32, 0}}},
        {"other diameter breaks the row", {{0, 0}, {32, 0, 6}, {64, 0}}, K::X, {{0, 0, 2, 64, 0}, {32, 0, 1}}},
        {"other depth breaks the row", {{0, 0}, {32, 0, 8, 12}, {64, 0, 8, 12}}, K::X, {{0, 0, 1}, {32, 0, 2, 32, 0}}},
        {"other macro or priority never joins",
         {{0, 0}, {32, 0, 8, 10, 103}, {64, 0, 8, 10, 102, 5}},
         K::X,
         {{64, 0, 1}, {0, 0, 1}, {32, 0, 1}}},
        {"gap in the row", {{0, 0}, {32, 0}, {100, 0}}, K::X, {{0, 0, 2, 32, 0}, {100, 0, 1}}},
        {"coincident holes are one", {{0, 0}, {0, 0}, {32, 0}}, K::X, {{0, 0, 2, 32, 0}}},
        {"within the join tolerance", {{0, 0}, {32.0004, 0}, {64, 0.0003}}, K::X, {{0, 0, 3, 32, 0}}},
        // A value's mark orders before its number: the unmarked X of 96 (a
        // constant of the profile) heads the marked 32 and 64 of the drawing,
        // so the row's step points back. Its next hole lies one step before
        // the head, which the early stop of the sweep must still reach.
        {"step pointing back",
         {{32, 10, 8, 10, 102, 0, CParaValue::kMarkX}, {96, 10}, {64, 10, 8, 10, 102, 0, CParaValue::kMarkX}},
         K::X,
         {{96, 10, 3, -32, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expert.Reset();
        expert.SetSortKeys(c.keys);
        Insert(c.holes);
        EXPECT_EQ(Group(c.keys), c.rows);
    }
}

// The join reads the kept positions where the holes have them: rows come out
// as they do from the records, a hole without a position joining none.
TEST_F(Drilling, RowsFromKeptPositionsAsFromTheRecords)
{
    std::vector<Row> rows[2];
    for (bool keyed : {true, false}) {
        expert.Reset();
        expert.SortContext().keyed = keyed;
        for (int i = 0; i < 8; ++i) {
            auto* m = new CMacroDrillVertical(102, 0);
            m->Resize(4, false);
            // Every third hole has no Y; the row along X runs on either side of it.
            m->SetDouble(m->Find("XA"), 16.0 * i, CParaValue::kMarkX, connection);
            const std::uint16_t y = m->Find("YA");
            if (i % 3 != 1)
                m->SetDouble(y, 5.0, CParaValue::kMarkY, connection);
            m->SetDouble(m->Find("DU"), 8, 0, connection);
            m->SetDouble(m->Find("TI"), 10, 0, connection);
            m->NoteKeys();
            if (expert.Rows().insertSorted(m, expert.SortContext()) != m)
                delete m;
        }
        std::vector<Row>& out = rows[keyed ? 0 : 1];
        for (auto keys : {CExpertDrilling::Keys::X, CExpertDrilling::Keys::Y})
            for (const Row& r : Group(keys))
                out.push_back(r);
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[0].size(), 12u) << "two rows of two and four lone holes, by X and by Y";
}

// A second grouping starts afresh: every hole a single candidate again.
TEST_F(Drilling, RegroupingStartsFromSingleHoles)
{
    Insert({{0, 0}, {32, 0}, {0, 32}, {32, 32}});
    std::int32_t nx = 0, ny = 0;
    Group(CExpertDrilling::Keys::X, &nx);
    const std::vector<Row> rows = Group(CExpertDrilling::Keys::Y, &ny);
    EXPECT_EQ(nx, 2);
    EXPECT_EQ(ny, 2);
    EXPECT_EQ(rows, (std::vector<Row>{{0, 0, 2, 32, 0}, {0, 32, 2, 32, 0}}));
    EXPECT_EQ(expert.getCount(), 2u) << "the absorbed holes";
    // One of them headed a row of two along X; absorbed now, both show as single holes.
    for (CListNode* p = expert.getHead(); p; p = p->getNext())
        EXPECT_EQ(static_cast<CMacroDrilling*>(p)->count, 1);
    EXPECT_EQ(Group(CExpertDrilling::Keys::X), (std::vector<Row>{{0, 0, 2, 0, 32}, {32, 0, 2, 0, 32}}));
}

// The zero point turns the positions after the holes were placed: the
// expert's grouping sorts and joins them by the turned positions. A row
// along X mirrored at the right edge is headed by its hole nearest the new
// origin; one along Y keeps its order.
TEST_F(Drilling, FinishGroupsByThePositionsTheZeroPointGives)
{
    connection.SetZeroMode(1); // X measured from the right edge
    connection.Box().Extend(CPoint3D(0, 0, 0), CPoint3D(100, 50, 0));
    std::vector<Hole> holes;
    for (double x : {0.0, 32.0, 64.0})
        holes.push_back({x, 10, 8, 10, 102, 0, CParaValue::kMarkX});
    for (double y : {20.0, 40.0})
        holes.push_back({90, y, 6, 10, 102, 0, CParaValue::kMarkX});
    Insert(holes);
    connection.ApplyZeroPoint();
    CMacroList collection(connection);
    expert.Finish();
    expert.HandFinished(collection);
    std::vector<Row> rows;
    for (CListNode* p = collection.getHead(); p; p = p->getNext()) {
        auto* m = static_cast<CMacroDrilling*>(p);
        rows.push_back({m->Double(0, connection), m->Double(1, connection), m->count, m->step.x, m->step.y});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.x < b.x; });
    EXPECT_EQ(rows, (std::vector<Row>{{10, 20, 2, 0, 20}, {36, 10, 3, 32, 0}}));
}

// The join step itself: a third hole half-way between a row of two makes
// the step half as long; a hole before a head takes over the row.
TEST_F(Drilling, JoinRowHalfStepAndCandidateBefore)
{
    CMacroDrillVertical* a = Make({0, 0});
    CMacroDrillVertical* b = Make({64, 0});
    CMacroDrillVertical* c = Make({32, 0});
    CMacroDrillVertical* d = Make({96, 0});
    EXPECT_EQ(expert.JoinRow(*a, *b, false), 1);
    EXPECT_EQ(expert.JoinRow(*a, *c, false), 1);
    EXPECT_EQ(a->count, 3);
    EXPECT_DOUBLE_EQ(a->step.x, 32);
    EXPECT_EQ(expert.JoinRow(*a, *d, false), 1);
    EXPECT_EQ(a->count, 4);
    CMacroDrillVertical* same = Make({0, 0});
    EXPECT_EQ(expert.JoinRow(*a, *same, false), 0) << "zero step";
    for (CMacroDrillVertical* m : {a, b, c, d, same})
        delete m;
}

// The numbers a row macro writes, read back from its text.
std::map<std::string, double> WrittenNumbers(CMacro& m, CDocConnection& c)
{
    CMprFile mpr(3);
    mpr.OpenInMemory(3);
    m.Write(mpr, c);
    std::map<std::string, double> out;
    std::istringstream lines(mpr.Text());
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] = std::atof(line.c_str() + eq + 2); // past the opening quote
    }
    return out;
}

// Where a machine puts the holes of the written macros: hole i at XA, YA
// plus i times AB in the direction WI (a horizontal row runs at WI - 90).
std::vector<std::pair<double, double>> Rebuilt(CNodeList& macros, CDocConnection& c, double turn)
{
    std::vector<std::pair<double, double>> out;
    for (CListNode* p = macros.getHead(); p; p = p->getNext()) {
        auto w = WrittenNumbers(*static_cast<CMacro*>(p), c);
        const int n = w.count("AN") ? int(w["AN"]) : 1;
        const double a = (w["WI"] + turn) * M_PI / 180.0;
        for (int i = 0; i < n; ++i)
            out.emplace_back(w["XA"] + i * w["AB"] * std::cos(a), w["YA"] + i * w["AB"] * std::sin(a));
    }
    return out;
}

// Rows at pitches and angles whose written AB and WI (three decimals) are
// off the drawn step: every hole that a machine rebuilds from the written
// XA, YA, AN, AB and WI lies within the join tolerance of a drawn centre,
// one for one; a row whose far holes would drift is split, a row that holds
// stays one macro. Vertical rows, and horizontal ones whose holes take the
// row over from before its head (drilled along +X, the row runs along -Y).
TEST_F(Drilling, RowsPutEveryHoleWithinTheToleranceAsWritten)
{
    struct Case {
        double pitch, degrees;
        int holes;
        int macros; // expected macros; 0: more than one, fewer than the holes
        bool horizontal = false;
    } cases[] = {
        {31.9996, 0, 30, 0},        {32, 0, 30, 1},        {32.0004, 90, 20, 0},
        {615.0437, 178.1853, 2, 2}, {25, 30, 10, 1},       {100, 45, 8, 1},
        {33.3333, 17.5, 12, 0},     {64, 200, 9, 1},       {31.999, 271.3, 15, 1},
        {50.00049, 0, 6, 0},        {32, 90, 12, 1, true}, {32.0004, 90, 20, 0, true},
        {31.9996, 90, 30, 0, true}, {100, 90, 5, 1, true},
    };
    const double t = connection.JoinPrecision().getTolerance();
    // Each case far from the others: the run's pool shares a record between
    // values within the tolerance, which would move one case's holes onto
    // another's.
    double origin = 0.0;
    for (const Case& c : cases) {
        origin += 10000.0;
        SCOPED_TRACE(testing::Message() << c.pitch << " at " << c.degrees << (c.horizontal ? " horizontal" : ""));
        std::vector<std::pair<double, double>> drawn;
        const double a = c.degrees * M_PI / 180.0;
        for (int i = 0; i < c.holes; ++i)
            drawn.emplace_back(origin + i * c.pitch * std::cos(a), 700.0 + origin + i * c.pitch * std::sin(a));
        CMacroList collection(connection);
        if (!c.horizontal) {
            expert.Reset();
            std::vector<Hole> holes;
            for (auto [x, y] : drawn)
                holes.push_back({x, y});
            Insert(holes);
            expert.Finish();
            expert.HandFinished(collection);
        } else {
            CExpertDrillHorizontal horizontal(connection);
            for (auto [x, y] : drawn) {
                auto* m = new CMacroDrillHorizontal(103, 0);
                m->Resize(7, false);
                for (auto [tag, v] :
                     {std::pair<const char*, double>{"XA", x}, {"YA", y}, {"ZA", 0.0}, {"DU", 8.0}, {"TI", 20.0}})
                    m->SetDouble(m->Find(tag), v, 0, connection);
                m->SetLong(m->Find("BM"), CMacroDrillHorizontal::kFree, connection);
                m->SetDouble(m->Find("WI"), 0.0, 0, connection);
                if (horizontal.Rows().insertSorted(m, horizontal.SortContext()) != m)
                    delete m;
            }
            horizontal.PrepareGrouping(CExpertDrilling::Keys::X);
            horizontal.GroupRowsIndexed();
            horizontal.HandFinished(collection);
        }
        const auto rebuilt = Rebuilt(collection, connection, c.horizontal ? -90.0 : 0.0);
        ASSERT_EQ(rebuilt.size(), drawn.size());
        for (auto [x, y] : drawn) {
            const auto near = [&](const std::pair<double, double>& r) {
                return std::hypot(r.first - x, r.second - y) <= t;
            };
            EXPECT_EQ(std::count_if(rebuilt.begin(), rebuilt.end(), near), 1) << x << " " << y;
        }
        const int macros = int(collection.getCount());
        if (c.macros)
            EXPECT_EQ(macros, c.macros);
        else
            EXPECT_TRUE(macros > 1 && macros < c.holes) << macros;
    }
}

// Many holes that form no row: the grouping stays linear enough to finish
// (each sweep stops where no row hole can follow).
TEST_F(Drilling, ManyRowsOfTwo)
{
    std::vector<Hole> holes;
    for (int i = 0; i < 2000; ++i) {
        holes.push_back({double(i * 100), 0});
        holes.push_back({double(i * 100), 7});
    }
    Insert(holes);
    std::int32_t n = 0;
    const std::vector<Row> rows = Group(CExpertDrilling::Keys::X, &n);
    EXPECT_EQ(n, 2000);
    EXPECT_EQ(rows.front(), (Row{0, 0, 2, 0, 7}));
    EXPECT_EQ(rows.back(), (Row{199900, 0, 2, 0, 7}));
}

// Holes in shuffled order, many on the same place (equal keys) with other
// diameters (equal, not identical) and identical twins: the ordered index
// and the list's sort place them, and refuse the twins, exactly as the list's
// own sorted insert does one by one.
TEST_F(Drilling, OrderingAgreesWithTheListsSortedInsert)
{
    std::mt19937 random(32);
    std::vector<Hole> holes;
    for (int i = 0; i < 3000; ++i) {
        Hole h{double(random() % 40) * 32.0, double(random() % 30) * 32.0};
        h.du = double(5 + random() % 3);
        h.priority = int(random() % 2) * 100;
        h.number = random() % 4 == 0 ? 103 : 102;
        holes.push_back(h);
    }
    auto contents = [&](const CNodeList& list) {
        std::vector<std::string> out;
        for (CListNode* p = list.getHead(); p; p = p->getNext()) {
            auto* m = static_cast<CMacroDrilling*>(p);
            out.push_back(std::to_string(m->Number()) + "/" + std::to_string(m->Priority()) + " "
                          + std::to_string(m->Double(0, connection)) + "," + std::to_string(m->Double(1, connection))
                          + " du " + std::to_string(m->Double(2, connection)));
        }
        return out;
    };
    struct Owning : CNodeList {
        ~Owning() override { deleteAll(); }
    };
    for (auto keys : {CExpertDrilling::Keys::X, CExpertDrilling::Keys::Y}) {
        expert.SetSortKeys(keys);
        Owning own, indexed, sorted;
        CSortedListIndex index(indexed);
        std::size_t refused = 0;
        for (const Hole& h : holes) {
            CMacroDrillVertical* a = Make(h);
            CMacroDrillVertical* b = Make(h);
            const bool placedA = own.insertSorted(a, expert.SortContext()) == a;
            const bool placedB = index.insertSorted(b, expert.SortContext()) == b;
            ASSERT_EQ(placedA, placedB);
            if (!placedA) {
                delete a;
                delete b;
                ++refused;
            }
            sorted.add(Make(h), 1);
        }
        sorted.sort(expert.SortContext());
        EXPECT_GT(refused, 100u);
        EXPECT_LT(refused, holes.size() / 2);
        const auto expected = contents(own);
        EXPECT_EQ(contents(indexed), expected);
        EXPECT_EQ(contents(sorted), expected);
    }
}

// Holes whose positions are equal, near each other (within the tolerance
// and just beyond), marked or not, whole numbers, missing or not finite,
// with equal and identical twins: sorted with the position keys kept beside
// them, they come in the same order and the same twins are refused as
// sorted by their records, one by one through the index and all at once,
// at the usual tolerance, at none, at a negative one and without a precision.
TEST_F(Drilling, KeptKeysSortAsTheRecords)
{
    struct Spec {
        int xKind, yKind; // 0 none, 1 double, 2 whole number
        double x, y;
        std::uint16_t xMark;
        double du;
        std::int32_t number, priority;
    };
    auto make = [&](const Spec& s) {
        auto* m = new CMacroDrillVertical(s.number, s.priority);
        m->Resize(4, false);
        auto put = [&](const char* tag, int kind, double v, std::uint16_t mark) {
            const std::uint16_t i = m->Find(tag);
            if (kind == 1)
                m->SetDouble(i, v, mark, connection);
            else if (kind == 2)
                m->SetLong(i, std::int32_t(v), connection);
        };
        put("XA", s.xKind, s.x, s.xMark);
        put("YA", s.yKind, s.y, CParaValue::kMarkY);
        put("DU", 1, s.du, 0);
        put("TI", 1, 10, 0);
        return m;
    };
    struct Owning : CNodeList {
        ~Owning() override { deleteAll(); }
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(46);
    // The tolerance the records were made with, and the one sorted with.
    for (auto [made, tolerance] : {std::pair{0.001, 0.001}, {0.0, 0.0}, {-0.5, -0.5}, {0.001, 0.0}}) {
        const double t = made > 0 ? made : 0.001;
        const std::vector<double> places{0,           0.4 * t, 0.8 * t, 1.2 * t, 3,           3 + 0.6 * t,
                                         3 + 1.6 * t, 7,       inf,     -inf,    std::nan("")};
        std::vector<Spec> specs;
        for (int i = 0; i < 600; ++i) {
            auto kind = [&] { return random() % 8 == 0 ? int(random() % 3) : 1; };
            specs.push_back({kind(), kind(), places[random() % places.size()], places[random() % places.size()],
                             std::uint16_t(random() % 4 == 0 ? 0 : CParaValue::kMarkX), double(5 + random() % 2),
                             random() % 5 == 0 ? 103 : 102, int(random() % 2) * 100});
        }
        for (bool withPrecision : {true, false}) {
            for (auto keys : {CExpertDrilling::Keys::X, CExpertDrilling::Keys::Y}) {
                SCOPED_TRACE(testing::Message()
                             << "tolerance " << made << "/" << tolerance << (withPrecision ? "" : " without precision")
                             << (keys == CExpertDrilling::Keys::X ? " X" : " Y"));
                expert.SetSortKeys(keys);
                CMacroSortContext byRecords = expert.SortContext();
                byRecords.keyed = false;
                CMacroSortContext byKeys = expert.SortContext();
                byKeys.keyed = true;
                if (!withPrecision)
                    byRecords.connection = byKeys.connection = nullptr;
                // Each list's holes named by their place in specs.
                std::vector<std::map<const CListNode*, std::size_t>> names(4);
                Owning indexedRecords, indexedKeys, sortedRecords, sortedKeys;
                CSortedListIndex indexR(indexedRecords), indexK(indexedKeys);
                std::vector<bool> refusedR, refusedK;
                for (std::size_t i = 0; i < specs.size(); ++i) {
                    connection.SetJoinTolerance(made);
                    CMacroDrillVertical* m[4] = {make(specs[i]), make(specs[i]), make(specs[i]), make(specs[i])};
                    connection.SetJoinTolerance(tolerance);
                    for (std::size_t l = 0; l < 4; ++l)
                        names[l][m[l]] = i;
                    m[1]->NoteKeys();
                    m[3]->NoteKeys();
                    refusedR.push_back(indexR.insertSorted(m[0], byRecords) != m[0]);
                    refusedK.push_back(indexK.insertSorted(m[1], byKeys) != m[1]);
                    if (refusedR.back())
                        delete m[0];
                    if (refusedK.back())
                        delete m[1];
                    sortedRecords.add(m[2], 1);
                    sortedKeys.add(m[3], 1);
                }
                sortedRecords.sort(byRecords);
                sortedKeys.sort(byKeys);
                auto order = [&](const CNodeList& list, std::size_t l) {
                    std::vector<std::size_t> out;
                    for (const CListNode* p = list.getHead(); p; p = p->getNext())
                        out.push_back(names[l].at(p));
                    return out;
                };
                EXPECT_EQ(refusedK, refusedR);
                // Without a tolerance above zero equal doubles are separate records: no twins then.
                if (made > 0) {
                    EXPECT_GT(std::count(refusedR.begin(), refusedR.end(), true), 10);
                }
                EXPECT_EQ(order(indexedKeys, 1), order(indexedRecords, 0));
                EXPECT_EQ(order(sortedKeys, 3), order(sortedRecords, 2));
            }
        }
    }
}

} // namespace
