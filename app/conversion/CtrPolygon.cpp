/*
 * Turns the traced segments of a group into polygon file text and writes the macro that refers to
 * that file. Text pulls the segments one by one from the drawing document's tracer, zeroes them
 * with the group's box and emits pen moves, lines and arcs. WriteFile stores that text and then
 * removes the tracer, so Text has to run before the removal. The macro needs only the group's name
 * and box, and rounds the size the same way as the file does.
 */
#include "app/conversion/CtrPolygon.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "cad/BulgeVertex.h"
#include "cad/Circle.h"
#include "platform/system/ReplaceFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

using namespace mox;
using namespace mox::conversion;

namespace {

// A number with one decimal as "%1.1f" writes it, without the locale; "-0.0" is written as "0.0".
std::string OneDecimal(double v)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
    // A value whose text does not fit the buffer, such as 1e70, ends up here.
    if (ec != std::errc())
        return "0.0";
    std::string text(buffer, end);
    // Small negative values round to this text: -0.04 gives "-0.0".
    if (text == "-0.0")
        text = "0.0";
    return text;
}

// What the one-decimal text of a value stands for.
double ReadBack(double v)
{
    const std::string text = OneDecimal(v);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string Point(double x, double y) { return "X" + OneDecimal(x) + " Y" + OneDecimal(y); }

} // namespace

std::string CCtrPolygon::Text(CDocConnection& c, long& pieces, long& elements) const
{
    pieces = 0;
    elements = 0;
    const double width = box.IsValidX() ? box.Max().x - box.Min().x : 0.0;
    const double height = box.IsValidY() ? box.Max().y - box.Min().y : 0.0;
    std::string text = "SIZE X" + OneDecimal(ReadBack(width)) + " Y" + OneDecimal(ReadBack(height)) + "\r\n";
    com::IDispatch* cad = c.CadDoc();
    // Without a drawing the text is the SIZE line alone and both counts stay 0.
    if (!cad)
        return text;

    double px = 0.0, py = 0.0; // the last point as written
    bool first = true;
    com::Variant segment;
    long flags = 0;
    std::int32_t item = 0;
    CadDoc60Proxy(cad).GetCtrTraceFirst(long(key), &segment, &flags, &item);
    for (; item; CadDoc60Proxy(cad).GetCtrTraceNext(long(key), &segment, &flags, &item)) {
        com::Variant zeroed(segment.deref());
        c.ZeroSegment(zeroed, box);
        const std::vector<double>* d = zeroed.deref().doubles();
        // Indexes up to 9 are read below, so a shorter array is skipped.
        if (!d || d->size() < 10)
            continue;
        const std::vector<double>& s = *d;
        bool finite = true;
        for (double v : s)
            finite = finite && std::isfinite(v);
        if (!finite)
            continue; // a damaged segment is left out rather than written as "nan"
        // Points are compared as written: an end at 10.04 and a start at 9.96 both read back as
        // 10.0, so the pen stays down. The flag is needed because px and py begin at 0, and a
        // first segment starting at the origin would otherwise get no pen-down.
        if (first || ReadBack(s[3]) != px || ReadBack(s[4]) != py) {
            text += "U\r\n" + Point(s[3], s[4]) + "\r\nD\r\n";
            ++pieces;
            first = false;
        }
        text += Point(s[7], s[8]);
        px = ReadBack(s[7]);
        py = ReadBack(s[8]);
        if (s[6] != 0.0) {
            CCircle circle;
            const int turn = circle.SetFromBulge(CBulgeVertex(s[3], s[4], s[5], s[6]), CPoint3D(s[7], s[8], s[9]));
            // A turn of 0 adds no centre, which leaves the segment a straight line to its end
            // point.
            if (turn != 0)
                text += " I" + OneDecimal(circle.centre.x) + " J" + OneDecimal(circle.centre.y)
                        + (turn < 0 ? " CW" : " CCW");
        }
        text += "\r\n";
        ++elements;
    }
    return text;
}

bool CCtrPolygon::WriteFile(CDocConnection& c, const std::string& path) const
{
    c.Log().Log(0, IDS_POLYGON_WRITING, {path});
    long pieces = 0, elements = 0;
    const std::string text = Text(c, pieces, elements);
    mox::sys::ReplaceFileError error;
    if (!mox::sys::replaceFile(path, text, &error)) {
        c.Log().Log(3, IDS_POLYGON_CANNOT_WRITE, {path});
        return false;
    }
    c.Log().Log(0, IDS_POLYGON_STATISTICS, {pieces, elements});
    // Reached only after a successful write; a failed one returns earlier and leaves the tracer in
    // place.
    if (com::IDispatch* cad = c.CadDoc())
        CadDoc60Proxy(cad).CtrTraceRemove(long(key));
    return true;
}

void CMacroPolygon::Write(CMprFile& mpr, CDocConnection& c)
{
    // NM is written below as the file name of the group.
    if (Count() > 0 && strcasecmp(Tag(0).c_str(), "NM") == 0)
        entries_[0].flags |= kFailed;
    WriteParameters(mpr, c);
    std::string name = polygon->name;
    // NM is written only when this call succeeds, from the local copy, since the polygon's own
    // name is const.
    if (c.GetMelPath(name, 0x8001))
        mpr.WriteText("NM", name, false, true);
    const CBoundingBox& b = polygon->box;
    const double width = b.IsValidX() ? b.Max().x - b.Min().x : 0.0;
    const double height = b.IsValidY() ? b.Max().y - b.Min().y : 0.0;
    // The size goes through the same rounding as the SIZE line: a width of 100.26 is 100.3 in
    // both.
    mpr.WriteDouble("BR", ReadBack(width), true, false, true);
    mpr.WriteDouble("HE", ReadBack(height), true, false, true);
    // The centre of a box without extent is the origin (its empty bounds
    // cancel out): such a group is placed at the drawing's zero point.
    const CPoint3D centre = b.Corner(unsigned(-1));
    // The centre is zeroed with the connection's box, not with the group's own box that Text uses
    // for the segments.
    mpr.WriteDouble("XA", c.ZeroX(centre.x, c.Box()), true, false, true);
    mpr.WriteDouble("YA", c.ZeroY(centre.y, c.Box()), true, false, true);
    NotifySubItems(mpr, c);
}
