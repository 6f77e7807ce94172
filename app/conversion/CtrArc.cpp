#include "app/conversion/CtrArc.h"

#include <cmath>
#include <limits>

bool ArcRadiusValue(double r, double h, const CPrecision& precision, double& value, double& back)
{
    value = r;
    if (CMprFile::NumberValue(r, precision, back) && !(back < h))
        return true;
    value = h;
    if (!CMprFile::NumberValue(h, precision, back))
        return false;
    if (back < h) {
        // h is a finite number, and so is h plus one unit of the last decimal.
        value = std::fabs(h + std::pow(10.0, -double(precision.getDecimals())));
        return CMprFile::NumberValue(value, precision, back);
    }
    return true;
}

std::size_t ArcRadiusText(double r, double h, const CPrecision& precision, char (&text)[CMprFile::kNumberChars],
                          double& back)
{
    double value = 0.0;
    if (!ArcRadiusValue(r, h, precision, value, back))
        return 0;
    return CMprFile::FormatNumber(value, precision, text, back);
}

bool BulgeCircle(const CPoint2D& start, const CPoint2D& end, double bulge, CPoint2D& centre, double& radius)
{
    const CPoint2D chord = end - start;
    const double length = std::hypot(chord.x, chord.y);
    if (bulge == 0 || !(length > 0))
        return false;
    // The centre lies left of the chord (going from start to end) by
    // c/2 (1 - b^2) / (2b): left for a minor counter-clockwise arc, right for
    // a major one, and the other way round clockwise.
    const double along = (1 - bulge * bulge) / (4 * bulge);
    centre = CPoint2D((start.x + end.x) / 2 - chord.y * along, (start.y + end.y) / 2 + chord.x * along);
    radius = length * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius);
}

namespace {
constexpr double kTwoPi = 2 * M_PI;

// The angle a from a0 measured in the arc's sense, in [0, 2 pi).
double AngleFrom(double a0, double a, bool ccw)
{
    double d = std::fmod(ccw ? a - a0 : a0 - a, kTwoPi);
    return d < 0 ? d + kTwoPi : d;
}
} // namespace

double RebuiltArcDeviation(const CArcAsWritten& arc, const CPoint2D& centre, double radius)
{
    const CPoint2D chord = arc.end - arc.start;
    const double length = std::hypot(chord.x, chord.y);
    if (!(length > 0))
        return std::numeric_limits<double>::infinity();
    // The machine's centre: on the chord's middle perpendicular, left of the
    // chord for a minor counter-clockwise or a major clockwise arc.
    const double half = length / 2;
    const double rise = std::sqrt(std::fmax(0.0, arc.radius * arc.radius - half * half));
    const double side = arc.ccw != arc.major ? 1.0 : -1.0;
    const CPoint2D built((arc.start.x + arc.end.x) / 2 - side * rise * chord.y / length,
                         (arc.start.y + arc.end.y) / 2 + side * rise * chord.x / length);
    const double a0 = std::atan2(arc.start.y - built.y, arc.start.x - built.x);
    const double a1 = std::atan2(arc.end.y - built.y, arc.end.x - built.x);
    double sweep = AngleFrom(a0, a1, arc.ccw);
    if (sweep == 0)
        sweep = kTwoPi;
    // A point of the rebuilt arc at the angle t is sqrt(D^2 + R^2 + 2 R D
    // cos(t - phi)) from the drawn centre (D and phi: the distance and the
    // direction from the drawn centre to the rebuilt one); that is largest
    // and smallest at phi and phi + pi, else at the arc's ends.
    const CPoint2D shift = built - centre;
    const double d = std::hypot(shift.x, shift.y);
    const double phi = std::atan2(shift.y, shift.x);
    auto deviationAt = [&](double t) {
        const double at = std::sqrt(std::fmax(0.0, d * d + arc.radius * arc.radius + 2 * arc.radius * d * std::cos(t - phi)));
        return std::fabs(at - radius);
    };
    double worst = std::fmax(deviationAt(a0), deviationAt(a0 + (arc.ccw ? sweep : -sweep)));
    for (double t : {phi, phi + M_PI})
        if (AngleFrom(a0, t, arc.ccw) <= sweep)
            worst = std::fmax(worst, deviationAt(t));
    return worst;
}
