/*
 * Picks points, segments, boxes, single numbers and list fields out of loosely typed input. The
 * readers of points, segments and numbers stop at a null or too short array before they read an
 * element; the box reader leaves that check to SetValues.
 */
#include "app/conversion/ValueUtils.h"

#include <vector>

using mox::com::Variant;

namespace {

const std::vector<double>* Doubles(const Variant& v) { return v.deref().doubles(); }

} // namespace

bool GetSegmentFromVariant(const Variant& v, CPoint3D& start, double& middle, CPoint3D& end)
{
    const std::vector<double>* d = Doubles(v);
    if (!d || d->size() < 10)
        return false;
    start = CPoint3D((*d)[3], (*d)[4], (*d)[5]);
    middle = (*d)[6];
    end = CPoint3D((*d)[7], (*d)[8], (*d)[9]);
    return true;
}

bool IsStraightSegment(const Variant& v, CPoint3D& start, CPoint3D& direction)
{
    CPoint3D s, e;
    double middle = 0;
    if (!GetSegmentFromVariant(v, s, middle, e))
        return false;
    // Both outputs are also set for a curved segment, although the result is then false; direction
    // is its chord.
    start = s;
    direction = CPoint3D(e.x - s.x, e.y - s.y, e.z - s.z);
    // The comparison is exact: even a tiny middle value means the segment is not straight.
    return middle == 0.0;
}

bool GetBoxFromVariant(const Variant& v, CBoundingBox& box)
{
    return box.SetValues(Doubles(v)) && box.IsValidXY();
}

bool GetDoubleFromVariant(const Variant& v, double& out, std::uint32_t index)
{
    const std::vector<double>* d = Doubles(v);
    if (!d || index >= d->size())
        return false;
    out = (*d)[index];
    return true;
}

bool GetLongFromVariant(const Variant& v, std::int32_t& out, std::uint32_t index)
{
    const std::vector<std::int32_t>* l = v.deref().longs();
    if (!l || index >= l->size())
        return false;
    out = (*l)[index];
    return true;
}

bool GetPointFromVariant(const Variant& v, CPoint3D& out, std::uint32_t n)
{
    const std::vector<double>* d = Doubles(v);
    // Point 1 needs at least 6 doubles and reads elements 3 to 5.
    if (!d || d->size() < 3 * (std::size_t(n) + 1))
        return false;
    out = CPoint3D((*d)[3 * n], (*d)[3 * n + 1], (*d)[3 * n + 2]);
    return true;
}

void SetVariantLong(Variant& v, std::int32_t value)
{
    v.clear();
    v = Variant(int(value));
}

bool GetListField(std::uint32_t n, std::string_view text, std::string& field)
{
    if (text.empty())
        return false;
    std::size_t pos = 0;
    // In "a,,c" field 1 is empty, field 2 is "c" and field 3 fails for want of a third comma.
    for (std::uint32_t i = 0; i < n; ++i) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos)
            return false;
        pos = comma + 1;
    }
    // After a trailing comma pos equals the length, which substr accepts, giving an empty field.
    std::size_t end = text.find(',', pos);
    field = std::string(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    return true;
}
