#include "cad/Arc.h"

#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/BulgeVertex.h"
#include "cad/CoordSystem.h"
#include "platform/threads/Mechanisms.h"

#include <bit>
#include <cmath>
#include <cstdint>

bool CArc::IsMajor() const { return IsMajorSweep(start, end); }

CPoint3D CArc::Chord() const { return CPoint3D(VectorAt(end) - VectorAt(start), 0.0); }

void CArc::SetAnglesFromPoints(const CPoint3D& p, const CPoint3D& q)
{
    start = CPoint2D(p - centre).Angle();
    end = CPoint2D(q - centre).Angle();
}

static CAngle DirectionIn(const CCoordSystem* system, const CPoint3D& p, const CPoint3D& centre)
{
    return CAngle(CPoint2D(ToWorldOrSelf(system, p) - ToWorldOrSelf(system, centre)));
}

CAngle CArc::StartAngleIn(const CCoordSystem* system) const { return DirectionIn(system, StartPoint(), centre); }

CAngle CArc::EndAngleIn(const CCoordSystem* system) const { return DirectionIn(system, EndPoint(), centre); }

double CArc::SampleStep(double precision) const { return ::SampleStep(precision * radius); }

double CArc::SamplingRange(double* first, double* last, double precision, bool forward) const
{
    const double step = SampleStep(precision);
    if (forward) {
        *first = start + step;
        *last = end < start ? end + TwoPi() : double(end);
    } else {
        *first = start - step;
        *last = end > start ? end - TwoPi() : double(end);
    }
    return step;
}

int CArc::SetFromBulge(const CBulgeVertex& v, const CPoint3D& next, bool swap)
{
    const int r = CCircle::SetFromBulge(v, next);
    if (r == -1 && swap) {
        SetAnglesFromPoints(next, v);
        return 1;
    }
    if (r != 1 && r != -1)
        return 0;
    SetAnglesFromPoints(v, next);
    return r;
}

namespace {

// Where a placed arc reaches furthest along each world axis: the world
// coordinate a + r (u cos t + v sin t) is extreme at t = atan2(v, u) and
// half a turn on, for the world directions u and v of the arc's own axes.
// (A placement that turns or mirrors the arc moves these away from the
// arc's own quadrant points.) The arcs of a drawing mostly share their
// placement: the angles are worked out again only for other directions
// (to the bit, so that they are the ones worked out for these). With the
// mechanism arc-angle-cache off, they are worked out for every arc.
struct AxisExtremes {
    double u[3] = {}, v[3] = {};
    bool none[3] = {};
    double t[3][2] = {};
};

bool SameBits(const double (&a)[3], const CPoint3D& p)
{
    for (int i = 0; i < 3; ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(p.Coord(i)))
            return false;
    return true;
}

const AxisExtremes& ExtremesFor(const CPoint3D& u, const CPoint3D& v)
{
    thread_local AxisExtremes last;
    thread_local bool known = false;
    if (known && mox::sys::MechanismOn(mox::sys::Mechanism::ArcAngleCache) && SameBits(last.u, u)
        && SameBits(last.v, v))
        return last;
    for (int axis = 0; axis < 3; ++axis) {
        const double cu = u.Coord(axis), cv = v.Coord(axis);
        last.u[axis] = cu;
        last.v[axis] = cv;
        last.none[axis] = cu == 0 && cv == 0;
        if (last.none[axis])
            continue;
        for (int half = 0; half < 2; ++half) {
            double t = std::atan2(cv, cu) + half * Pi();
            t = std::fmod(t, TwoPi());
            if (t < 0)
                t += TwoPi();
            last.t[axis][half] = t;
        }
    }
    known = true;
    return last;
}

} // namespace

bool CArc::ExtendBox(CBoundingBox* box, const CCoordSystem* system, double, double) const
{
    box->ExtendPoint(ToWorldOrSelf(system, StartPoint()));
    box->ExtendPoint(ToWorldOrSelf(system, EndPoint()));
    const double s = start, e = end;
    const bool wraps = e < s;
    auto inSweep = [&](double theta) { return wraps ? (theta > s || theta < e) : (s < theta && theta < e); };
    const CPoint3D u = system ? system->DirToWorld(CPoint3D(1, 0, 0)) : CPoint3D(1, 0, 0);
    const CPoint3D v = system ? system->DirToWorld(CPoint3D(0, 1, 0)) : CPoint3D(0, 1, 0);
    const AxisExtremes& extremes = ExtremesFor(u, v);
    for (int axis = 0; axis < 3; ++axis) {
        if (extremes.none[axis])
            continue;
        for (int half = 0; half < 2; ++half) {
            const double t = extremes.t[axis][half];
            if (inSweep(t) || (wraps && t == 0))
                box->ExtendPoint(ToWorldOrSelf(system, PointAt(t)));
        }
    }
    return true;
}
