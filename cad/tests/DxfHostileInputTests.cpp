// Drawings made to exhaust the reader: declared counts far beyond the data,
// many distinct layers, blocks, extrusion directions and application names,
// and files that are no DXF text at all. Each read ends with the right model or a read error with its line,
// and whatever the file registered leaves with the drawing.

#include "DxfTestSupport.h"

#include "cad/AppName.h"
#include "cad/ExtrusionPool.h"
#include "cad/Layer.h"
#include "cad/SplineCurve.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

namespace {

// Blocks B0 .. B<levels - 1>, each inserting the next `inserts` times (the
// first of them a MINSERT of `cells` copies when given), the last holding
// `last` (DXF lines); the drawing inserts B0 `top` times. line[0]: the line
// where B0's first insert begins, line[1] the drawing's first, line[2] its
// second.
std::string Chain(int levels, int inserts, const std::string& last, int* line, int top = 1, int columns = 1)
{
    auto next = [](const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')) + 1; };
    std::string text = Lines({"0", "SECTION", "2", "BLOCKS"});
    for (int i = 0; i < levels; ++i) {
        text += Lines({"0", "BLOCK", "2", "B" + std::to_string(i), "10", "0", "20", "0"});
        if (i == 0)
            line[0] = next(text);
        for (int k = 0; i + 1 < levels && k < inserts; ++k) {
            text += Lines({"0", "INSERT", "2", "B" + std::to_string(i + 1), "10", "0", "20", "0"});
            if (k == 0 && columns > 1)
                text += Lines({"70", std::to_string(columns), "44", "1"});
        }
        if (i + 1 == levels)
            text += last;
        text += Lines({"0", "ENDBLK"});
    }
    text += Lines({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
    for (int k = 0; k < top; ++k) {
        line[1 + std::min(k, 1)] = next(text);
        text += Lines({"0", "INSERT", "2", "B0", "10", "0", "20", "0"});
    }
    return text + Lines({"0", "ENDSEC", "0", "EOF"});
}

} // namespace

// The nesting depth and the copies the inserts place are bounded; each
// refusal names the insert's line and its block, the limits themselves
// still read.
TEST(DxfHostileInput, InsertsBeyondTheNestingAndCopyLimitsAreReadErrors)
{
    const std::string circle = Lines({"0", "CIRCLE", "10", "0", "20", "0", "40", "1"});
    std::string polyline = Lines({"0", "LWPOLYLINE", "90", "1000"});
    for (int i = 0; i < 1000; ++i)
        polyline += Lines({"10", std::to_string(i), "20", "0"});
    // Each insert counts itself; the copies below it count what they hold.
    int line[3] = {0, 0, 0};
    enum At { kNone = -1, kInBlock = 0, kFirst = 1, kSecond = 2 };
    struct Case {
        const char* name;
        std::string text;
        int line; // of the insert refused, 0: none
        int code;
        const char* block;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, std::string text, At at, int code, const char* block) {
        cases.push_back({name, std::move(text), at == kNone ? 0 : line[at], code, block});
    };
    add("1,000 levels", Chain(1000, 1, circle, line), kNone, CDxfReader::kOk, "");
    add("1,001 levels", Chain(1001, 1, circle, line), kFirst, CDxfReader::kTooDeep, "B0");
    add("40,000 levels", Chain(40000, 1, circle, line), kInBlock, CDxfReader::kTooDeep, "B1");
    // 3 * 2^18 - 2 copies below B0: within the limit; one more doubling
    // passes it in the drawing's insert; 41 doublings saturate the count of
    // B0's own inserts.
    add("18 doublings", Chain(19, 2, circle, line), kNone, CDxfReader::kOk, "");
    add("19 doublings", Chain(20, 2, circle, line), kFirst, CDxfReader::kTooManyCopies, "B0");
    add("41 doublings", Chain(42, 2, circle, line), kInBlock, CDxfReader::kTooManyCopies, "B1");
    // A MINSERT of 999 copies of a polyline of 1,000 vertices: within the
    // limit; of 1,001 beyond it; two inserts of the 999 pass it together.
    add("999 polylines", Chain(2, 1, polyline, line, 1, 999), kNone, CDxfReader::kOk, "");
    add("1,001 polylines", Chain(2, 1, polyline, line, 1, 1001), kInBlock, CDxfReader::kTooManyCopies, "B1");
    add("two inserts together", Chain(2, 1, polyline, line, 2, 999), kSecond, CDxfReader::kTooManyCopies, "B0");
    // A larger drawing may place one copy per byte of its file in all: the
    // same two inserts in a file of more than 2 MB are read.
    {
        std::string large = Chain(2, 1, polyline, line, 2, 999);
        std::string lines;
        while (lines.size() < 2100000)
            lines += Lines({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0"});
        large.insert(large.rfind(Lines({"0", "ENDSEC", "0", "EOF"})), lines);
        add("two inserts together in a file of 2 MB", std::move(large), kNone, CDxfReader::kOk, "");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.text);
        CPlainDrawing d;
        CDxfReader reader;
        reader.SetPath(file.Path().c_str());
        EXPECT_EQ(reader.Read(d), c.code);
        EXPECT_EQ(reader.ErrorLine(), c.line);
        EXPECT_EQ(reader.ErrorName(), c.block);
    }
}

// Blocks that insert themselves or each other are read; each is named once,
// and the inserts that close the cycles are marked for every walk to skip.
// An LWPOLYLINE whose declared vertex count differs from its vertices is
// named with its line; one whose count agrees is not.
TEST(DxfHostileInput, CyclesOfBlocksAndVertexCountsThatLieAreWarnings)
{
    const std::string text = Lines(
        {"0",  "SECTION", "2",  "BLOCKS",  "0",  "BLOCK",    "2", "S",          "0",  "INSERT",     "2",  "S",
         "0",  "ENDBLK",  "0",  "BLOCK",   "2",  "A",        "0", "INSERT",     "2",  "B",          "0",  "ENDBLK",
         "0",  "BLOCK",   "2",  "B",       "0",  "INSERT",   "2", "A",          "0",  "INSERT",     "2",  "C",
         "0",  "ENDBLK",  "0",  "BLOCK",   "2",  "C",        "0", "CIRCLE",     "40", "1",          "0",  "ENDBLK",
         "0",  "ENDSEC",  "0",  "SECTION", "2",  "ENTITIES", "0", "LWPOLYLINE", "90", "2147483647", "10", "0",
         "20", "0",       "10", "1",       "20", "1",        "0", "LWPOLYLINE", "90", "1",          "10", "0",
         "20", "0",       "0",  "ENDSEC",  "0",  "EOF"});
    TempFile file(text);
    CPlainDrawing d;
    CDxfReader reader;
    reader.SetPath(file.Path().c_str());
    ASSERT_EQ(reader.Read(d), CDxfReader::kOk);
    std::vector<std::string> cycles;
    std::vector<std::string> counts;
    for (const CDxfReader::Warning& w : reader.Warnings()) {
        if (w.kind == CDxfReader::Warning::kBlockCycle)
            cycles.push_back(w.name);
        else
            counts.push_back(w.name + " " + std::to_string(w.line) + " " + std::to_string(w.declared) + " "
                             + std::to_string(w.held));
    }
    EXPECT_EQ(cycles, (std::vector<std::string>{"S", "A", "B"}));
    EXPECT_EQ(counts, (std::vector<std::string>{"LWPOLYLINE 55 2147483647 2"}));
    EXPECT_NE(d.FindBlock("S")->CycleGroup(), 0);
    EXPECT_NE(d.FindBlock("A")->CycleGroup(), 0);
    EXPECT_EQ(d.FindBlock("A")->CycleGroup(), d.FindBlock("B")->CycleGroup());
    EXPECT_NE(d.FindBlock("A")->CycleGroup(), d.FindBlock("S")->CycleGroup());
    EXPECT_EQ(d.FindBlock("C")->CycleGroup(), 0);
}

namespace {

// Bytes this process has read through read(2) so far (the kernel's count of
// the process's I/O); -1 where the kernel does not count them.
long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}

struct NoTextRead {
    int code;
    int line;
    CDxfReader::NotText reason;
    std::size_t heap; // what the reader holds after the read, file open
    long long bytes; // read from the file (-1: not counted)
};

// Reads the file as a drawing, noting what the reader holds and has read.
NoTextRead ReadNoText(const std::string& path)
{
    CPlainDrawing d;
    CDxfReader reader;
    reader.SetPath(path.c_str());
    const std::size_t heapBefore = HeapInUse();
    const long long bytesBefore = BytesRead();
    const int code = reader.Read(d);
    const long long bytesAfter = BytesRead();
    return {code, reader.ErrorLine(), reader.NotTextReason(), HeapInUse() - heapBefore,
            bytesBefore < 0 || bytesAfter < 0 ? -1 : bytesAfter - bytesBefore};
}

} // namespace

// A file of zero bytes, one whose first lines hold no code line, or one that
// grows a line without end is no DXF text: it is refused with its reason and
// line, at once, and the reader's memory stays within one line's bound,
// however large the file (sparse files: no disk space is used).
TEST(DxfHostileInput, AFileThatIsNoDxfTextIsRefusedAtOnce)
{
    const std::string drawing =
        Lines({"999", "von Hand", "0", "SECTION", "2", "ENTITIES", "0", "LINE", "8",      "0", "10",
               "0",   "20",       "0", "11",      "1", "21",       "1", "0",    "ENDSEC", "0", "EOF"});
    // A drawing that runs into a region of zero bytes beyond its first block.
    std::string head = Lines({"0", "SECTION", "2", "ENTITIES"});
    int headLines = 4;
    for (; head.size() < (std::size_t(1) << 19); headLines += 2)
        head += Lines({"999", "Kommentarzeile einer langen Zeichnung"});
    struct Case {
        const char* name;
        std::string text;
        std::uintmax_t size; // made sparse up to this size (0: as it stands)
        int code;
        int line;
        CDxfReader::NotText reason;
        long long mostRead; // bytes
    };
    const long long kMiB = 1 << 20;
    const Case cases[] = {
        {"zero bytes, 64 MiB", "", std::uintmax_t(64) << 20, CDxfReader::kNotText, 1, CDxfReader::kNulByte, kMiB},
        {"zero bytes, 4 GiB", "", std::uintmax_t(4) << 30, CDxfReader::kNotText, 1, CDxfReader::kNulByte, kMiB},
        {"a zero byte in line 3 (CR LF)", std::string("0\r\nSECTION\r\n2\0ENTITIES\r\n", 24), 0, CDxfReader::kNotText, 3,
         CDxfReader::kNulByte, kMiB},
        {"no code line in the first lines", std::string(5000, '\n') + drawing, 0, CDxfReader::kNotText,
         CDxfReader::kStartLines, CDxfReader::kNoCodeLine, kMiB},
        {"the first code line beyond 64 KiB", std::string(70000, 'x') + "\n" + drawing, 0, CDxfReader::kNotText, 1,
         CDxfReader::kNoCodeLine, kMiB},
        {"a text of a few lines", "Hallo\nWelt\n", 0, CDxfReader::kNotText, 2, CDxfReader::kNoCodeLine, kMiB},
        {"a line without end, 256 MiB", head, std::uintmax_t(256) << 20, CDxfReader::kNotText, headLines + 1,
         CDxfReader::kLongLine, 24 * kMiB},
        {"a line without end, 4 GiB", head, std::uintmax_t(4) << 30, CDxfReader::kNotText, headLines + 1,
         CDxfReader::kLongLine, 24 * kMiB},
        // Drawings as they were: comments first, a byte-order mark, nothing.
        {"a comment first", drawing, 0, CDxfReader::kOk, 0, CDxfReader::kNulByte, kMiB},
        {"a byte-order mark", "\xEF\xBB\xBF" + drawing, 0, CDxfReader::kOk, 0, CDxfReader::kNulByte, kMiB},
        {"an empty file", "", 0, CDxfReader::kNoEntities, 0, CDxfReader::kNulByte, kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.text);
        if (c.size)
            std::filesystem::resize_file(file.Path(), c.size);
        const NoTextRead r = ReadNoText(file.Path());
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.line, c.line);
        if (c.code == CDxfReader::kNotText)
            EXPECT_EQ(r.reason, c.reason);
        // Bounded by the longest line the reader keeps, not by the file.
        EXPECT_LT(r.heap, std::size_t(2 * CDxfLineReader::kMaxLine + kMiB));
        if (r.bytes >= 0)
            EXPECT_LT(r.bytes, c.mostRead);
    }
}
