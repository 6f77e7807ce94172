/*
 * Writes synthetic DXF text into temporary files, so that benchmarks get input of a chosen size
 * and shape. Each public generator passes a lambda to one template, which opens the file, lends
 * the lambda a writer of group pairs and returns the path, or an empty string when writing failed.
 * The lambdas emit the sections in file order and place entities on a grid computed from their
 * index, so equal arguments give equal text. The conversion, curve and drilling drawings share one
 * body and differ in the function that maps a grid cell to an entity kind.
 */
#include "DrawingGenerator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Borrows the stream and must not outlive it. The calls report no errors: a failed write stays in
// the stream's error flag, which WriteTemporary reads once at the end.
class Writer {
public:
    explicit Writer(FILE* f) : f_(f) {}
    void Group(int code, const char* value) { std::fprintf(f_, "%3d\n%s\n", code, value); }
    // A double passed as the value would be cut to an int here without an error, so real values go
    // through Real.
    void Group(int code, int value) { std::fprintf(f_, "%3d\n%d\n", code, value); }
    // Six fixed decimals: 12.5 becomes 12.500000, and values that differ by less than about
    // 0.000001 can become the same text.
    void Real(int code, double value) { std::fprintf(f_, "%3d\n%.6f\n", code, value); }
    // DXF keeps y ten codes and z twenty codes above x, so code 11 writes 11, 21 and 31, and code
    // 210 writes 210, 220 and 230.
    void Point(int code, double x, double y, double z = 0.0)
    {
        Real(code, x);
        Real(code + 10, y);
        Real(code + 20, z);
    }

private:
    FILE* f_;
};

// The start of the HEADER section: the file version and the code page.
void WriteHeaderStart(Writer& w)
{
    // The section stays open: the caller may add further header variables and must then write
    // ENDSEC itself.
    w.Group(0, "SECTION");
    w.Group(2, "HEADER");
    w.Group(9, "$ACADVER");
    w.Group(1, "AC1015");
    w.Group(9, "$DWGCODEPAGE");
    w.Group(3, "ANSI_1252");
}

// A cubic SPLINE of six control points that zigzag: point v at
// (x + v * dx, y + (v % 2) * dy), uniform clamped knots.
void WriteSpline(Writer& w, const char* layer, double x, double y, double dx, double dy)
{
    w.Group(0, "SPLINE");
    w.Group(8, layer);
    w.Point(210, 0, 0, 1);
    w.Group(70, 8);
    w.Group(71, 3);
    // Ten knots = six control points + degree 3 + 1. The counts in 72 and 73 must match the knot
    // list and the loop below.
    w.Group(72, 10);
    w.Group(73, 6);
    w.Group(74, 0);
    // The end values stand four times, degree + 1, which makes the curve start and end exactly on
    // its first and last control points.
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0})
        w.Real(40, k);
    for (int v = 0; v < 6; ++v)
        w.Point(10, x + v * dx, y + (v % 2) * dy);
}

// An ELLIPSE of axis ratio 0.5 with its major axis along X, from parameter 0
// to the end given, with the extrusion direction (0, 0, extrusionZ).
void WriteEllipse(Writer& w, const char* layer, double cx, double cy, double major, double extrusionZ, double end)
{
    w.Group(0, "ELLIPSE");
    w.Group(8, layer);
    w.Point(10, cx, cy);
    // DXF gives the end of the major axis relative to the centre, hence (major, 0) and not (cx +
    // major, cy).
    w.Point(11, major, 0);
    w.Point(210, 0, 0, extrusionZ);
    w.Real(40, 0.5);
    w.Real(41, 0.0);
    w.Real(42, end);
}

// The index alone decides type and layer. Twelve consecutive indices cover every case once: three
// lines, two circles, an arc, two light-weight polylines, and one each of heavy polyline, spline,
// ellipse and insert.
void WriteEntity(Writer& w, unsigned i, double x, double y)
{
    static const char* const kLayers[] = {"KONTUR", "BOHRUNG_8", "BOHRUNG_5", "SAEGE", "NUT", "0"};
    // As 6 divides 12, each case of the switch is tied to one layer: case 9 gives 9 % 6 = 3, so
    // splines lie on SAEGE.
    const char* layer = kLayers[i % 6];
    switch (i % 12) {
    case 0:
    case 1:
    case 2:
        w.Group(0, "LINE");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Point(11, x + 50, y + 25);
        break;
    case 3:
    case 4:
        w.Group(0, "CIRCLE");
        w.Group(8, layer);
        // The + 1 keeps the colour within 1 to 255, since 0 means "by block" in DXF. Index 3 gives
        // 4, and index 255 wraps to 1.
        w.Group(62, int(i % 255) + 1);
        w.Point(10, x, y);
        w.Real(40, 4.0);
        break;
    case 5:
        w.Group(0, "ARC");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Real(40, 12.5);
        w.Real(50, 15.0);
        w.Real(51, 195.0);
        break;
    case 6:
    case 7:
        w.Group(0, "LWPOLYLINE");
        w.Group(8, layer);
        // The vertex count must equal the number of passes of the loop below.
        w.Group(90, 8);
        w.Group(70, 1);
        for (int v = 0; v < 8; ++v) {
            w.Real(10, x + v * 10.0);
            w.Real(20, y + (v & 1) * 10.0);
            // A bulge is the tangent of a quarter of the arc's angle, negative for clockwise, so
            // this value is a 90 degree arc. It belongs to the vertex just written, hence its
            // place after codes 10 and 20.
            if (v % 3 == 0)
                w.Real(42, -0.41421356);
        }
        break;
    case 8:
        w.Group(0, "POLYLINE");
        w.Group(8, layer);
        w.Group(66, 1);
        w.Point(10, 0, 0);
        w.Group(70, 0);
        for (int v = 0; v < 4; ++v) {
            w.Group(0, "VERTEX");
            w.Group(8, layer);
            w.Point(10, x + v * 5.0, y - v * 5.0);
            if (v == 1)
                w.Real(42, 0.5);
        }
        w.Group(0, "SEQEND");
        w.Group(8, layer);
        break;
    case 9:
        WriteSpline(w, layer, x, y, 8.0, 6.0);
        break;
    case 10:
        WriteEllipse(w, layer, x, y, 20, -1, 6.283185307);
        break;
    default:
        w.Group(0, "INSERT");
        w.Group(8, layer);
        w.Group(66, 1);
        // i / 12 numbers the inserts: index 11 is insert 0 and takes BESCHLAG, index 23 is insert
        // 1 and takes DUEBEL.
        w.Group(2, (i / 12) % 2 ? "DUEBEL" : "BESCHLAG");
        w.Point(10, x, y);
        // Every third insert is mirrored in x: inserts 0 and 3 (indices 11 and 47) get -1, inserts
        // 1 and 2 get 1.
        w.Real(41, (i / 12) % 3 ? 1.0 : -1.0);
        w.Real(50, double(i % 360));
        // Extended data belongs to the entity being written, so it must precede the ATTRIB record,
        // and the application name must precede its values.
        w.Group(1001, "MOX_BENCH");
        w.Group(1070, int(i % 7));
        w.Group(1000, "Bohrbild");
        w.Group(0, "ATTRIB");
        w.Group(8, layer);
        w.Point(10, x, y);
        w.Real(40, 2.5);
        w.Group(1, "19");
        w.Group(2, "TIEFE");
        w.Group(70, 0);
        w.Group(0, "SEQEND");
        w.Group(8, layer);
        break;
    }
}

} // namespace

namespace {

// Writes a temporary DXF file through body; its path, or empty on failure.
template <class Body>
std::string WriteTemporary(Body&& body)
{
    // mkstemp replaces the X characters in place, so this must be a writable array; afterwards it
    // holds the real path.
    char path[] = "/tmp/mox_dxf_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    FILE* f = fdopen(fd, "w");
    // The stream writes through this buffer until fclose, so the vector must live past that call.
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    Writer w(f);
    body(w);
    // Flushing first brings out late errors such as a full disk while the stream can still report
    // them; ferror also remembers failures of earlier writes.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        // A partial file is deleted here because the caller gets no path by which to remove it.
        std::remove(path);
        return {};
    }
    return path;
}

} // namespace

std::string GenerateDistinctDrawing(DistinctNames kind, unsigned entities)
{
    return WriteTemporary([&](Writer& w) {
        w.Group(0, "SECTION");
        w.Group(2, "ENTITIES");
        char name[32];
        for (unsigned i = 0; i < entities; ++i) {
            // Rows of 1000: entity 1234 falls in column 234 and row 1, so at (14040, 40).
            const double x = double(i % 1000) * 60.0, y = double(i / 1000) * 40.0;
            std::snprintf(name, sizeof name, "N%u", i);
            if (kind == DistinctNames::Blocks) {
                w.Group(0, "INSERT");
                w.Group(8, "0");
                w.Group(2, name);
                w.Point(10, x, y);
                continue;
            }
            w.Group(0, "LINE");
            w.Group(8, kind == DistinctNames::Layers ? name : "0");
            w.Point(10, x, y);
            w.Point(11, x + 50, y + 25);
            if (kind == DistinctNames::Extrusions) {
                // Unit directions a little apart, beyond the sharing tolerance.
                const double a = 0.1 + double(i) * 1e-5;
                // The length is 1 because 0.36 + 0.64 = 1. The step in the angle survives the six
                // printed decimals: x is 0.059900 for entity 0 and 0.059906 for entity 1.
                w.Point(210, std::sin(a) * 0.6, std::cos(a) * 0.6, 0.8);
            } else if (kind == DistinctNames::Applications) {
                w.Group(1001, name);
                w.Group(1000, "x");
            }
        }
        w.Group(0, "ENDSEC");
        w.Group(0, "EOF");
    });
}

std::string GenerateDeclaredCountSplines(unsigned splines)
{
    return WriteTemporary([&](Writer& w) {
        w.Group(0, "SECTION");
        w.Group(2, "ENTITIES");
        for (unsigned i = 0; i < splines; ++i) {
            w.Group(0, "SPLINE");
            w.Group(71, 1);
            // The declared count is far beyond the single coordinate that follows. A spline takes
            // 35 bytes of text, so twenty of them with the section lines make 736 bytes.
            w.Group(73, 4194304);
            w.Group(10, "0");
        }
        w.Group(0, "ENDSEC");
    });
}

std::string GenerateDrawing(unsigned entities)
{
    return WriteTemporary([&](Writer& w) {
        WriteHeaderStart(w);
        w.Group(9, "$DIMTXT");
        w.Real(40, 2.5);
        w.Group(0, "ENDSEC");
        w.Group(0, "SECTION");
        w.Group(2, "TABLES");
        w.Group(0, "TABLE");
        w.Group(2, "LAYER");
        int colour = 1;
        // These names repeat kLayers in WriteEntity; a layer added there needs an entry here to be
        // declared. The colours run from 1 to 6 in this order.
        for (const char* name : {"0", "KONTUR", "BOHRUNG_8", "BOHRUNG_5", "SAEGE", "NUT"}) {
            w.Group(0, "LAYER");
            w.Group(2, name);
            w.Group(70, 0);
            w.Group(62, colour++);
        }
        w.Group(0, "ENDTAB");
        w.Group(0, "ENDSEC");
        w.Group(0, "SECTION");
        w.Group(2, "BLOCKS");
        for (const char* name : {"DUEBEL", "BESCHLAG"}) {
            w.Group(0, "BLOCK");
            w.Group(2, name);
            w.Group(8, "0");
            w.Point(10, 0, 0);
            for (unsigned i = 0; i < 12; ++i)
                WriteEntity(w, i, i * 3.0, 0.0);
            w.Group(0, "ENDBLK");
        }
        w.Group(0, "ENDSEC");
        w.Group(0, "SECTION");
        w.Group(2, "ENTITIES");
        for (unsigned i = 0; i < entities; ++i)
            WriteEntity(w, i, double(i % 1000) * 60.0, double(i / 1000) * 40.0);
        w.Group(0, "ENDSEC");
        w.Group(0, "EOF");
    });
}

namespace {

// One entity of the conversion drawing in the grid cell `cell`, of the kind
// given (0 to 8, as below).
void WriteConversionEntity(Writer& w, unsigned cell, unsigned kind, const char* curveLayer)
{
    // Rows of 500 cells, each 100 by 80: cell 1234 starts at (23400, 160). The offsets below keep
    // each entity inside its own cell.
    const double x = double(cell % 500) * 100.0, y = double(cell / 500) * 80.0;
    switch (kind) {
    case 0: // a saw cut
        w.Group(0, "LINE");
        w.Group(8, "SAEGE");
        w.Point(10, x, y);
        w.Point(11, x + 60, y + 30);
        break;
    case 1:
        w.Group(0, "ARC");
        w.Group(8, "KONTUR");
        w.Point(10, x + 30, y + 30);
        w.Real(40, 20.0);
        w.Real(50, 0.0);
        w.Real(51, 180.0);
        break;
    case 2: // a hole of 8
        w.Group(0, "CIRCLE");
        w.Group(8, "BOHRUNG_8");
        w.Point(10, x + 20, y + 20);
        w.Real(40, 4.0);
        break;
    case 3: // a closed contour with one rounded side
        w.Group(0, "LWPOLYLINE");
        w.Group(8, "KONTUR");
        w.Group(90, 4);
        w.Group(70, 1);
        w.Real(10, x + 10);
        w.Real(20, y + 10);
        w.Real(10, x + 70);
        w.Real(20, y + 10);
        // The bulge follows the second vertex, so it rounds the side from (70, 10) to (70, 50).
        // The arc rises 0.5 * 20 = 10 beyond that side, to x + 80.
        w.Real(42, 0.5);
        w.Real(10, x + 70);
        w.Real(20, y + 50);
        w.Real(10, x + 10);
        w.Real(20, y + 50);
        break;
    case 4:
        WriteSpline(w, curveLayer, x + 10, y + 10, 12.0, 30.0);
        break;
    case 5: // half an ellipse
        WriteEllipse(w, curveLayer, x + 40, y + 30, 30, 1, 3.141592654);
        break;
    case 6: // two holes of 8 through a block
        w.Group(0, "INSERT");
        w.Group(8, "BOHRUNG_8");
        w.Group(2, "BOHRBILD");
        w.Point(10, x + 20, y + 40);
        // Alternates by groups of eight cells: cell 6 leaves the two holes side by side, cell 14
        // turns them 90 degrees, one above the other.
        w.Real(50, double((cell / 8) % 2) * 90.0);
        break;
    case 8: // a circle routed as a contour
        w.Group(0, "CIRCLE");
        w.Group(8, curveLayer);
        w.Point(10, x + 40, y + 30);
        w.Real(40, 15.0);
        break;
    // Kind 7 has no label of its own and lands here.
    default: // a line with extended data
        w.Group(0, "LINE");
        w.Group(8, "BOHRUNG_5");
        w.Point(10, x + 10, y + 60);
        w.Point(11, x + 50, y + 60);
        w.Group(1001, "MOX_BENCH");
        w.Group(1070, int(cell % 7));
        w.Group(1000, "Bohrung");
        break;
    }
}

// The conversion drawing whose cells hold the kinds that kindOf gives them.
template <class KindOf>
std::string WriteConversionDrawing(unsigned entities, bool unusedCurves, KindOf kindOf)
{
    // Moves kinds 4, 5 and 8 to the other layer; arcs and closed polylines name KONTUR directly
    // and stay there.
    const char* curveLayer = unusedCurves ? "SKIZZE" : "KONTUR";
    return WriteTemporary([&](Writer& w) {
        WriteHeaderStart(w);
        w.Group(0, "ENDSEC");
        w.Group(0, "SECTION");
        w.Group(2, "TABLES");
        w.Group(0, "TABLE");
        w.Group(2, "LAYER");
        int colour = 1;
        for (const char* name : {"0", "KONTUR", "BOHRUNG_8", "BOHRUNG_5", "SAEGE", "SKIZZE"}) {
            // SKIZZE must stay last in the list, since the break drops everything from it on. The
            // string_view compares the text, where == on two char pointers would compare
            // addresses.
            if (!unusedCurves && std::string_view(name) == "SKIZZE")
                break;
            w.Group(0, "LAYER");
            w.Group(2, name);
            w.Group(70, 0);
            w.Group(62, colour++);
        }
        w.Group(0, "ENDTAB");
        w.Group(0, "ENDSEC");
        w.Group(0, "SECTION");
        w.Group(2, "BLOCKS");
        w.Group(0, "BLOCK");
        w.Group(2, "BOHRBILD");
        w.Group(8, "0");
        w.Point(10, 0, 0);
        for (double bx : {0.0, 32.0}) {
            w.Group(0, "CIRCLE");
            // Entities on layer 0 inside a block take the layer of the insert, so these holes
            // count as BOHRUNG_8.
            w.Group(8, "0");
            w.Point(10, bx, 0);
            w.Real(40, 4.0);
        }
        w.Group(0, "ENDBLK");
        w.Group(0, "ENDSEC");
        w.Group(0, "SECTION");
        w.Group(2, "ENTITIES");
        // A stride prime to the count visits every cell once, in a scattered order.
        unsigned stride = 7919;
        // 7919 is prime, so the loop runs only for multiples of it: with 7919 entities the stride
        // becomes 7921. Zero is excluded because gcd(stride, 0) is the stride itself, which would
        // keep the loop going.
        while (entities > 0 && std::gcd(stride, entities) != 1)
            stride += 2;
        for (unsigned i = 0; i < entities; ++i) {
            // The product needs 64 bits: from about 542,000 entities on it passes the 32-bit
            // range. With 240,000 entities, i = 31 gives 245,489 and so cell 5,489.
            const unsigned cell = unsigned((std::uint64_t(i) * stride) % entities);
            // The kind depends on the cell and not on i, so the shuffle changes the order in the
            // file but not what lies where.
            WriteConversionEntity(w, cell, kindOf(cell), curveLayer);
        }
        w.Group(0, "ENDSEC");
        w.Group(0, "EOF");
    });
}

} // namespace

std::string GenerateConversionDrawing(unsigned entities, bool unusedCurves)
{
    return WriteConversionDrawing(entities, unusedCurves, [](unsigned cell) { return cell % 8; });
}

std::string GenerateCurveDrawing(unsigned entities)
{
    // Static storage lets the lambda use the table without a capture. The modulus below must equal
    // the table's length.
    static constexpr unsigned kKinds[] = {1, 3, 4, 5, 8, 2, 6};
    return WriteConversionDrawing(entities, false, [](unsigned cell) { return kKinds[cell % 7]; });
}

std::string GenerateDrillingDrawing(unsigned entities)
{
    // Holes of 8, one by one (kind 2) and two through a block (kind 6); a saw
    // cut (kind 0) and a closed contour (kind 3) in every eighth cell each.
    return WriteConversionDrawing(entities, false, [](unsigned cell) {
        // Remainders 0 to 7 give kinds 0, 6, 2, 3, 2, 6, 2, 6: nine holes in eight cells, as each
        // kind 6 brings two.
        switch (cell % 8) {
        case 0:
        case 3:
            return cell % 8;
        default:
            // The u suffixes keep this return type equal to that of cell % 8; a lambda with a
            // deduced return type needs both to agree.
            return cell % 2 ? 6u : 2u;
        }
    });
}
