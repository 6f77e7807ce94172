/*
 * Packs an entity's answers into a Variant and reads the selectors and arrays a caller passes in
 * one. The array builders share one path: PrepareVector takes the storage out of the result, the
 * builder writes each slot at its fixed offset, and Deliver moves the vector back. A request's
 * selector sits in that same result, so it has to be read before a builder runs. Points pass
 * through World, which leaves them as they are when no system is given.
 */
#include "caddoc/core/EntityValue.h"

#include "cad/Angle.h"
#include "cad/Arc.h"
#include "cad/BoundingBox.h"
#include "cad/BulgeVertex.h"
#include "cad/CoordSystem.h"

#include <cmath>
#include <limits>

namespace {

CPoint3D World(const CCoordSystem* system, const CPoint3D& p) { return system ? system->ToWorld(p) : p; }

void Store(double* at, const CPoint3D& p) { p.GetCoords(at); }

bool Deliver(Variant& result, std::vector<double>&& values)
{
    result = Variant(std::move(values));
    return true;
}

} // namespace

bool PutNumber(Variant& result, double value)
{
    result = Variant(value);
    return true;
}

bool PutInteger(Variant& result, long value)
{
    // Where long has 64 bits a value can exceed VT_I4: 2147483648 clears the result and returns
    // false instead of arriving as a negative number.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        result.clear();
        return false;
    }
    result = Variant(std::int32_t(value));
    return true;
}

bool PutFlag(Variant& result, bool value)
{
    // The value protocol delivers true as 1, not as automation's -1.
    result = Variant::boolValue(value ? 1 : 0);
    return true;
}

bool PutText(Variant& result, const char* text)
{
    result = Variant(text ? text : "");
    return true;
}

bool PutPoints(Variant& result, const CCoordSystem* system, int n, const CPoint3D* const* points)
{
    // A negative count leaves the result untouched, while 0 goes on and delivers an empty array.
    if (n < 0)
        return false;
    std::vector<double> v = PrepareVector(result, std::size_t(n) * 3);
    for (int i = 0; i < n; ++i)
        Store(&v[std::size_t(i) * 3], World(system, *points[i]));
    return Deliver(result, std::move(v));
}

bool PutPoint(Variant& result, const CCoordSystem* system, const CPoint3D& point)
{
    const CPoint3D* p[1] = {&point};
    return PutPoints(result, system, 1, p);
}

bool PutTwoPoints(Variant& result, const CCoordSystem* system, const CPoint3D& p, const CPoint3D& q)
{
    const CPoint3D* pq[2] = {&p, &q};
    return PutPoints(result, system, 2, pq);
}

bool PutRawPoint(Variant& result, const CPoint3D& point) { return PutPoint(result, nullptr, point); }

bool PutCoordinate(Variant& result, const CCoordSystem* system, const CPoint3D& point, int axis)
{
    if (axis < 0 || axis > 2)
        return false;
    // The whole point is transformed before one axis is picked, because a turned system mixes x, y
    // and z.
    return PutNumber(result, World(system, point).Coord(axis));
}

CPoint3D SystemNormal(const CCoordSystem* system)
{
    if (!system)
        return CPoint3D(0, 0, 1);
    return system->HasOcs() ? system->OcsZ() : system->AxisZ();
}

double SystemBulge(const CCoordSystem* system, double bulge)
{
    // The product is negative only when exactly one of the two axes is mirrored: scales -1 and 1
    // turn a bulge of 0.5 into -0.5, while -1 and -1 amount to a half turn and keep it.
    if (system && system->ScaleX() * system->ScaleY() < 0)
        return -bulge;
    return bulge;
}

bool PutVertexList(Variant& result, const CCoordSystem* system, int n, const CBulgeVertex* const* vertices)
{
    if (n < 0)
        return false;
    std::vector<double> v = PrepareVector(result, 3 + std::size_t(n) * 4);
    Store(&v[0], SystemNormal(system));
    for (int i = 0; i < n; ++i) {
        // Vertex 2 starts at 3 + 2 * 4 = 11 and has its bulge at 14. With no vertices the array
        // still holds the normal.
        double* at = &v[3 + std::size_t(i) * 4];
        Store(at, World(system, *vertices[i]));
        at[3] = SystemBulge(system, vertices[i]->bulge);
    }
    return Deliver(result, std::move(v));
}

bool PutSegment(Variant& result, const CCoordSystem* system, const CPoint3D& start, double bulge, const CPoint3D& end)
{
    std::vector<double> v = PrepareVector(result, 10);
    Store(&v[0], SystemNormal(system));
    Store(&v[3], World(system, start));
    v[6] = SystemBulge(system, bulge);
    Store(&v[7], World(system, end));
    return Deliver(result, std::move(v));
}

bool PutBulgeSegment(Variant& result, const CCoordSystem* system, const CBulgeVertex& vertex, const CPoint3D& end)
{
    return PutSegment(result, system, vertex, vertex.bulge, end);
}

bool PutArcSegment(Variant& result, const CCoordSystem* system, const CArc& arc, bool reversed)
{
    // An arc through angle zero, from 3/2 pi to 1/2 pi, gives -pi here; the added turn makes it
    // pi, and tan(pi / 4) delivers a bulge of 1.
    double sweep = double(arc.end) - double(arc.start);
    if (sweep < 0)
        sweep += TwoPi();
    const double bulge = std::tan(sweep / 4.0);
    if (reversed)
        return PutSegment(result, system, arc.EndPoint(), -bulge, arc.StartPoint());
    return PutSegment(result, system, arc.StartPoint(), bulge, arc.EndPoint());
}

bool PutBox(Variant& result, const CBoundingBox& box)
{
    std::vector<double> v = PrepareVector(result, 6);
    box.GetValues(v.data());
    return Deliver(result, std::move(v));
}

bool PutCoordRecord(Variant& result, const CCoordSystem& system)
{
    std::vector<double> v = PrepareVector(result, 15);
    system.GetValues(v.data());
    return Deliver(result, std::move(v));
}

std::vector<double> PrepareVector(Variant& result, std::size_t n)
{
    // A walk asks again and again with the same result: the doubles it holds
    // from the last answer lend their storage to the next one.
    std::vector<double> v = result.takeDoubles();
    // Overwrites the borrowed elements and sets the length to n, so nothing of a longer earlier
    // answer stays behind.
    v.assign(n, 0.0);
    return v;
}

bool EqualVectors(const Variant& a, const Variant& b, double tolerance)
{
    const std::vector<double>* x = a.deref().doubles();
    const std::vector<double>* y = b.deref().doubles();
    if (!x || !y || x->size() != y->size())
        return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
        // Written as a negated test so that a NaN on either side counts as different.
        if (!(std::fabs((*x)[i] - (*y)[i]) <= tolerance))
            return false;
    }
    return true;
}

bool IntegerSelector(const Variant& result, std::int32_t* value)
{
    const Variant& v = result.deref();
    // The by-reference bit is masked off before the comparison, so it cannot hide an integer type.
    const std::uint16_t type = v.vt() & ~mox::com::VT_BYREF;
    if (type != mox::com::VT_I4 && type != mox::com::VT_I2)
        return false;
    return v.toLong(*value) == mox::com::S_OK;
}

const std::string* TextSelector(const Variant& result) { return result.deref().text(); }

void ScaleByWidening(Variant& result, int id, double factor)
{
    if (factor == 1.0)
        return;
    // A result that refers to another Variant is scaled in that one, where the answer is stored.
    Variant& target = result.variantRef() ? *result.variantRef() : result;
    if (id == 40 || id == RuleValue::kLength) {
        double d;
        // The type is tested before the conversion, so an integer or a text under these ids stays
        // unscaled.
        if (target.vt() == mox::com::VT_R8 && target.toDouble(d) == mox::com::S_OK)
            target = Variant(d * factor);
        return;
    }
    const std::vector<double>* values = target.doubles();
    if (!values)
        return;
    std::vector<double> v = *values;
    auto scale = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to && i < v.size(); ++i)
            v[i] *= factor;
    };
    switch (id) {
    case RuleValue::kStartPoint:
    case RuleValue::kMidPoint:
    case RuleValue::kEndPoint:
    case RuleValue::kVertexPoint:
        if (v.size() > 2)
            scale(0, 2);
        break;
    case RuleValue::kStartEnd:
    case RuleValue::kBox:
        if (v.size() >= 6)
            scale(0, 5);
        break;
    case RuleValue::kVertexAt:
    case RuleValue::kNextVertex:
    case RuleValue::kPrevVertex:
    case RuleValue::kCurrentVertex:
        if (v.size() > 6) {
            // Starts behind the normal and steps over each bulge: with two vertices (11 elements)
            // k is 3 and 7, which scales 3 to 5 and 7 to 9 and leaves the bulges at 6 and 10.
            for (std::size_t k = 3; k + 2 < v.size(); k += 4)
                scale(k, k + 2);
        }
        break;
    case RuleValue::kFirstSegment:
    case RuleValue::kNextSegment:
    case RuleValue::kFirstSegmentReversed:
    case RuleValue::kNextSegmentReversed:
        if (v.size() > 9) {
            scale(3, 5);
            scale(7, 9);
        }
        break;
    default:
        return;
    }
    target = Variant(std::move(v));
}
