/*
 * Pairs two parallel saw lines into one cut and writes it with the width and side found. Mergeable
 * reads both lines through Points and, on a match, keeps the result in this macro's mutable
 * fields. Write later derives RK and NB from them, so the test has to run before writing, on the
 * macro that survives.
 */
#include "app/conversion/MacroSaw.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MprFile.h"

#include <cmath>

namespace {
// The double-line test works with this fixed tolerance, not the join precision.
constexpr double kTolerance = 1e-8;

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }
} // namespace

bool CMacroSaw::Points(CDocConnection&, double& x0, double& y0, double& vx, double& vy) const
{
    double d[4] = {};
    for (std::uint16_t i : {kXA, kYA, kXE, kYE})
        if (!Value(i) || !Value(i)->AsDouble(d[i]) || !std::isfinite(d[i]))
            return false;
    x0 = d[kXA];
    y0 = d[kYA];
    vx = d[kXE] - x0;
    vy = d[kYE] - y0;
    // The difference of two finite coordinates can still overflow to infinity.
    return std::isfinite(vx) && std::isfinite(vy);
}

bool CMacroSaw::Mergeable(const CMacro& other, CDocConnection& c) const
{
    const auto* b = dynamic_cast<const CMacroSaw*>(&other);
    // TI is compared by record, not by number, so two macros without one also match.
    if (!b || b->Number() != Number() || b->Priority() != Priority() || b->Value(kTI) != Value(kTI))
        return false;
    double ax = 0, ay = 0, vax = 0, vay = 0, bx = 0, by = 0, vbx = 0, vby = 0;
    if (!Points(c, ax, ay, vax, vay) || !b->Points(c, bx, by, vbx, vby))
        return false;
    // A zero-length line has no direction: it never pairs.
    if (Near(vax, 0) && Near(vay, 0))
        return false;
    double fx = 0, fy = 0; // the facing end of B
    if (Near(vax, vbx) && Near(vay, vby)) {
        fx = bx;
        fy = by;
    } else if (Near(vax, -vbx) && Near(vay, -vby)) {
        // B runs the other way, so its end faces A's start: A (0,0) to (10,0) with B (10,4) to
        // (0,4) gives (0,4), width 4 and side left.
        fx = bx + vbx;
        fy = by + vby;
    } else {
        return false;
    }
    const double dx = fx - ax, dy = fy - ay;
    const double length = std::hypot(vax, vay);
    // The offset's share along A has to vanish, otherwise the lines are shifted lengthwise.
    if (std::fabs(dx * vax + dy * vay) / length > kTolerance)
        return false;
    width_ = std::hypot(dx, dy);
    const double cross = vax * (by - ay) - vay * (bx - ax);
    side_ = cross < 0 ? kRight : cross > 0 ? kLeft : kNoSide;
    return true;
}

void CMacroSaw::Write(CMprFile& mpr, CDocConnection& c)
{
    static const TagKey kRk = Key("RK"), kNb = Key("NB");
    std::string side;
    std::uint16_t rk = 0;
    if (IndexOf(kRk, rk) && HasValue(rk)) {
        ValueText(Value(rk), c, side, false);
        // The template's own side is written below, once.
        entries_[rk].flags |= kFailed;
    } else if (side_ == kLeft)
        side = "WRKL";
    else if (side_ == kRight)
        side = "WRKR";
    else if (side_ != kNoDoubleLine)
        side = "NOWRK";

    mpr.WriteMacroHead(number_);
    for (std::uint16_t i = 0; i < Count(); ++i)
        if (IsWritable(i))
            WriteEntry(i, c, mpr, i == toolEntry_ && tool_ < 0, true);
    if (!side.empty())
        WriteRkText("RK", side, mpr, c);
    std::uint16_t nb = 0;
    // An NB entry of the template takes precedence over the measured width.
    if (!IndexOf(kNb, nb) && side_ != kNoDoubleLine)
        mpr.WriteDouble("NB", width_, true, false, true);
    NotifySubItems(mpr, c);
}
