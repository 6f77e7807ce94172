#pragma once
// The contours of an MPR file's contour section as a machine rebuilds them
// from the written numbers: each line and arc from its end point, an arc's
// centre from its ends, its radius and its sense (DS), in world coordinates.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace mox::conversion::testing {

struct Pt {
    double x = 0, y = 0;
};

inline double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One element of a written contour: a line or an arc from start to end.
struct Element {
    bool arc = false;
    Pt start, end;
    double radius = 0;
    bool ccw = false, major = false;
    Pt centre; // arcs: worked out from the ends, the radius and DS
    double sweep; // arcs: signed, counter-clockwise positive
    // The distance of a point from the element.
    double DistanceTo(Pt p) const
    {
        if (arc) {
            const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
            double a = std::atan2(p.y - centre.y, p.x - centre.x) - a0;
            // The point's angle from the start, measured in the arc's sense.
            a = std::fmod(sweep > 0 ? a : -a, 2 * M_PI);
            if (a < 0)
                a += 2 * M_PI;
            if (a <= std::fabs(sweep))
                return std::fabs(Dist(p, centre) - radius);
            return std::min(Dist(p, start), Dist(p, end));
        }
        const double dx = end.x - start.x, dy = end.y - start.y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - start.x) * dx + (p.y - start.y) * dy) / len2, 0.0, 1.0) : 0.0;
        return Dist(p, {start.x + t * dx, start.y + t * dy});
    }
    Pt At(double f) const
    {
        if (!arc)
            return {start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f};
        const double a = std::atan2(start.y - centre.y, start.x - centre.x) + sweep * f;
        return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
};

struct Contour {
    Pt first;
    std::vector<Element> elements;
};

// The signed angle an arc turns through from its start to its end about its
// centre, counter-clockwise positive.
inline double SweepOf(const Element& e)
{
    double sweep = std::atan2(e.end.y - e.centre.y, e.end.x - e.centre.x)
                   - std::atan2(e.start.y - e.centre.y, e.start.x - e.centre.x);
    if (e.ccw)
        while (sweep <= 0)
            sweep += 2 * M_PI;
    else
        while (sweep >= 0)
            sweep -= 2 * M_PI;
    return sweep;
}

inline void SolveArc(Element& e)
{
    const double dx = e.end.x - e.start.x, dy = e.end.y - e.start.y;
    const double chord = std::hypot(dx, dy);
    const double half = chord / 2;
    const double h = std::sqrt(std::max(0.0, e.radius * e.radius - half * half));
    // The centre lies left of the chord for a minor counter-clockwise or a
    // major clockwise arc.
    const double side = (e.ccw != e.major) ? 1.0 : -1.0;
    e.centre = {e.start.x + dx / 2 - side * h * dy / chord, e.start.y + dy / 2 + side * h * dx / chord};
    e.sweep = SweepOf(e);
}

// The contours of the MPR contour section, in world coordinates (the
// workpiece's zero point is at the world point origin).
inline std::vector<Contour> ReadContours(const std::string& mpr, Pt origin)
{
    std::vector<Contour> out;
    std::istringstream lines(mpr.substr(0, mpr.find("\n<")));
    std::string line;
    Element e;
    std::string kind;
    Pt last;
    auto finish = [&] {
        if (kind == "KP") {
            out.back().first = e.end;
        } else if (kind == "KL" || kind == "KA") {
            e.start = last;
            e.arc = kind == "KA";
            if (e.arc)
                SolveArc(e);
            out.back().elements.push_back(e);
        }
        last = e.end;
        kind.clear();
        e = Element();
    };
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line[0] == ']') {
            finish();
            out.emplace_back();
        } else if (line[0] == '$') {
            finish();
        } else if (line == "KP" || line == "KL" || line == "KA") {
            kind = line;
        } else if (!out.empty() && !kind.empty()) {
            // A relative value ("@") is the step from the last point.
            const bool step = line.find("=@") != std::string::npos;
            const double v = std::atof(line.c_str() + line.find('=') + (step ? 2 : 1));
            if (line.rfind("X=", 0) == 0)
                e.end.x = step ? last.x + v : v + origin.x;
            else if (line.rfind("Y=", 0) == 0)
                e.end.y = step ? last.y + v : v + origin.y;
            else if (line.rfind("R=", 0) == 0)
                e.radius = v;
            else if (line.rfind("DS=", 0) == 0) {
                e.ccw = (int(v) & 1) != 0;
                e.major = (int(v) & 2) != 0;
            }
        }
    }
    if (!out.empty())
        finish();
    return out;
}

} // namespace mox::conversion::testing
