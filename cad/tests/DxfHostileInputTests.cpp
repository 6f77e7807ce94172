// Drawings made to exhaust the reader: declared counts far beyond the data,
// and many distinct layers, blocks, extrusion directions and application
// names. Each read ends with the right model or a read error with its line,
// and whatever the file registered leaves with the drawing.

#include "DxfTestSupport.h"

#include "cad/AppName.h"
#include "cad/ExtrusionPool.h"
#include "cad/Layer.h"
#include "cad/SplineCurve.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <string>

using namespace dxftest;

namespace {

std::string Lines(std::initializer_list<std::string> lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// The heap in use as the C library counts it. No portable call tells it:
// without the GNU C library it is 0 and the heap's growth goes unmeasured.
std::size_t HeapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

} // namespace

TEST(DxfHostileInput, DeclaredSplineCountsTheFileCannotHoldAreReadErrors)
{
    struct Case {
        const char* name;
        std::string text;
        int code;
        int line;
    };
    const std::string splineHead = Lines({"0", "SECTION", "2", "ENTITIES", "0", "SPLINE", "71", "1"});
    std::string twenty = Lines({"0", "SECTION", "2", "ENTITIES"});
    for (int i = 0; i < 20; ++i)
        twenty += Lines({"0", "SPLINE", "71", "1", "73", "4194304", "10", "0"});
    twenty += Lines({"0", "ENDSEC"});
    // A count the rest of the file could hold but whose data never come: the
    // read succeeds and the curve stays incomplete.
    const std::string padding(800, 'x');
    const Case cases[] = {
        {"control points", splineHead + Lines({"73", "4194304", "10", "0", "0", "ENDSEC"}), CDxfReader::kBadCount, 10},
        {"knots", splineHead + Lines({"72", "2000000000", "40", "0", "0", "ENDSEC"}), CDxfReader::kBadCount, 10},
        {"fit points", splineHead + Lines({"74", "99999", "11", "0", "0", "ENDSEC"}), CDxfReader::kBadCount, 10},
        {"twenty splines", twenty, CDxfReader::kBadCount, 10},
        {"count the padding could hold",
         splineHead + Lines({"73", "150", "10", "0", "20", "0", "999", padding, "0", "ENDSEC"}), CDxfReader::kOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlainDrawing d;
        const std::size_t before = HeapInUse();
        const LoadResult r = LoadText(d, c.text);
        EXPECT_EQ(r.code, c.code);
        if (c.line) {
            EXPECT_EQ(r.line, c.line);
        }
        // The drawing holds no more than its few entities, whatever was declared.
        EXPECT_LT(HeapInUse() - before, std::size_t(1) << 20);
        if (c.code == CDxfReader::kOk) {
            const auto splines = Entities<CPlainSpline>(d, CDxfEntity::kSpline);
            ASSERT_EQ(splines.size(), 1u);
            EXPECT_EQ(splines[0]->curve.CVCount(), 150);
            EXPECT_FALSE(splines[0]->curve.IsValid());
        }
    }
}

TEST(DxfHostileInput, SplineStorageGrowsWithTheDataSet)
{
    CSplineCurve curve;
    const std::size_t before = HeapInUse();
    ASSERT_TRUE(curve.Create(3, false, 3, 1 << 22));
    EXPECT_LT(HeapInUse() - before, std::size_t(1) << 16);
    EXPECT_EQ(curve.CVCount(), 1 << 22);
    EXPECT_EQ(curve.KnotCount(), (1 << 22) + 2);
    const double p[4] = {1, 2, 3, 1};
    EXPECT_TRUE(curve.SetCV(0, p));
    EXPECT_TRUE(curve.SetKnot(1, 0.0));
    EXPECT_EQ(curve.Knot(5), 0.0); // not set yet: nothing behind it
    EXPECT_FALSE(curve.IsValid());
    EXPECT_LT(HeapInUse() - before, std::size_t(1) << 16);

    // Filled in any order, a small curve is complete once every item is set.
    ASSERT_TRUE(curve.Create(3, false, 1, 2));
    const double a[4] = {0, 0, 0, 1}, b[4] = {4, 0, 0, 1};
    EXPECT_TRUE(curve.SetCV(1, b));
    EXPECT_TRUE(curve.SetKnot(2, 1.0));
    EXPECT_FALSE(curve.IsValid());
    EXPECT_TRUE(curve.SetCV(0, a));
    EXPECT_TRUE(curve.SetKnot(1, 0.0));
    EXPECT_TRUE(curve.IsValid());
    EXPECT_DOUBLE_EQ(curve.PointAt(0.5).x, 2.0);
}

// Every entity on its own layer, in its own block reference, with its own
// extrusion and application: each name is found again exactly.
TEST(DxfHostileInput, ManyDistinctNamesAndDirectionsReadRight)
{
    const int n = 4000;
    std::string text = Lines({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER"});
    // Two table entries of one name: the first is the one entities find.
    text += Lines({"0", "LAYER", "2", "TWICE", "62", "3", "0", "LAYER", "2", "TWICE", "62", "4"});
    // An entry renamed by a second group 2 is found by its last name.
    text += Lines({"0", "LAYER", "2", "OLD", "2", "RENAMED", "62", "5"});
    text += Lines({"0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS"});
    for (int i = 0; i < n; ++i) {
        text += Lines({"0", "BLOCK", "2", "B" + std::to_string(i), "8", "0", "0", "ENDBLK"});
    }
    text += Lines({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        text += Lines({"0", "LINE", "8", "L" + s, "11", s, "210", "0", "220", std::to_string(0.5 + i * 1e-4), "230",
                       "0.5", "1001", "APP_HOSTILE_" + s, "1000", s});
        text += Lines({"0", "INSERT", "8", i % 2 ? "TWICE" : "RENAMED", "2", "B" + s});
    }
    text += Lines({"0", "ENDSEC", "0", "EOF"});

    const int directionsBefore = CExtrusionPool::Count();
    {
        CPlainDrawing d;
        ASSERT_EQ(LoadText(d, text).code, CDxfReader::kOk);
        EXPECT_EQ(d.Layers().getCount(), 4u + n); // the table's three, "0" of the blocks, one per line
        EXPECT_EQ(d.Blocks().getCount(), unsigned(n));
        EXPECT_EQ(CExtrusionPool::Count(), directionsBefore + n);
        const auto lines = Entities<CPlainCurve>(d, CDxfEntity::kLine);
        const auto inserts = Entities<CPlainInsert>(d, CDxfEntity::kInsert);
        ASSERT_EQ(lines.size(), size_t(n));
        ASSERT_EQ(inserts.size(), size_t(n));
        for (int i = 0; i < n; i += 397) {
            const std::string s = std::to_string(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(TextOf(*lines[i], 8), "L" + s);
            EXPECT_EQ(d.FindLayer(("L" + s).c_str()), lines[i]->Layer());
            EXPECT_DOUBLE_EQ(Real(*lines[i], 220), 0.5 + i * 1e-4);
            CAttributeValue v;
            v.SetLong(std::int32_t(CAppName::Find(("APP_HOSTILE_" + s).c_str())->Handle()));
            ASSERT_TRUE(lines[i]->GetValue(1000, v));
            EXPECT_EQ(std::string(v.String()), s);
            ASSERT_NE(inserts[i]->block, nullptr);
            EXPECT_STREQ(inserts[i]->block->Name(), ("B" + s).c_str());
            const CLayer* layer = inserts[i]->Layer();
            EXPECT_EQ(layer->Colour().Index(), i % 2 ? 3 : 5);
        }
        EXPECT_EQ(d.FindLayer("OLD"), nullptr);
    }
    EXPECT_EQ(CExtrusionPool::Count(), directionsBefore);
    EXPECT_EQ(CAppName::Find("APP_HOSTILE_0"), nullptr);
}

TEST(DxfHostileInput, ApplicationNamesNobodyRefersToLeaveWithTheDrawing)
{
    const std::string text = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "1001",
                                    "APP_IN_HEADER", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                                    // A skipped entity registers its application on the way.
                                    "0", "TEXT", "8", "0", "1001", "APP_IN_TEXT", "1000", "skipped",
                                    // A kept group of the same application as the line's.
                                    "0", "LINE", "8", "0", "1001", "APP_KEPT", "1000", "kept", "1001",
                                    "APP_WITHOUT_GROUPS", "0", "ENDSEC", "0", "EOF"});
    const char* const names[] = {"APP_IN_HEADER", "APP_IN_TEXT", "APP_KEPT", "APP_WITHOUT_GROUPS"};
    const int before = CAppName::Count();
    CPlainDrawing d;
    ASSERT_EQ(LoadText(d, text).code, CDxfReader::kOk);
    for (const char* name : names)
        EXPECT_NE(CAppName::Find(name), nullptr) << name;
    EXPECT_EQ(CAppName::Count(), before + 4);
    // Read again into the same drawing: still one entry per name.
    d.Reset();
    ASSERT_EQ(LoadText(d, text).code, CDxfReader::kOk);
    EXPECT_EQ(CAppName::Count(), before + 4);
    d.Reset();
    for (const char* name : names)
        EXPECT_EQ(CAppName::Find(name), nullptr) << name;
    EXPECT_EQ(CAppName::Count(), before);

    // Two drawings of one file: the names stay until the second one goes.
    {
        CPlainDrawing first;
        ASSERT_EQ(LoadText(first, text).code, CDxfReader::kOk);
        CPlainDrawing second;
        ASSERT_EQ(LoadText(second, text).code, CDxfReader::kOk);
        first.Reset();
        EXPECT_NE(CAppName::Find("APP_IN_HEADER"), nullptr);
    }
    EXPECT_EQ(CAppName::Count(), before);
}

TEST(ExtrusionPool, NewestEntryWithinTheToleranceIsShared)
{
    // a and b are more than 1e-6 apart; c lies within it of both.
    CExtrusionEntry* a = CExtrusionPool::Acquire(CPoint3D(0.3, 0.4, -1));
    CExtrusionEntry* b = CExtrusionPool::Acquire(CPoint3D(0.3 + 1.5e-6, 0.4, -1));
    ASSERT_NE(a, b);
    CExtrusionEntry* c = CExtrusionPool::Acquire(CPoint3D(0.3 + 0.8e-6, 0.4, -1));
    EXPECT_EQ(c, b);
    // Across a cell boundary of any grid: still found.
    CExtrusionEntry* d = CExtrusionPool::Acquire(CPoint3D(0.3 - 1e-6, 0.4, -1));
    EXPECT_EQ(d, a);
    // Far out, only equal components can be within the tolerance.
    CExtrusionEntry* far1 = CExtrusionPool::Acquire(CPoint3D(1e300, -1e300, 1));
    CExtrusionEntry* far2 = CExtrusionPool::Acquire(CPoint3D(1e300, -1e300, 1));
    EXPECT_EQ(far1, far2);
    for (CExtrusionEntry* e : {a, b, c, d, far1, far2})
        CExtrusionPool::Release(e);
}
