#pragma once
// The contours of one ELLIPSE or SPLINE sampled again for the scales at which
// inserts place it. A contour sampled in block units carries its error into
// world coordinates multiplied by the insert's scale; sampled with the
// tolerance (and the general precision) divided by that scale, the placed
// contour keeps the profile's precision in world units. Each scale is
// sampled once, when a placement first asks for it, also when two threads
// ask at once.

#include "caddoc/core/VertexContour.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CCoordSystem;

class CScaledContours {
public:
    // How much the placement enlarges a curve: its largest absolute axis
    // scale, rounded up to a step of 2^(1/4) (placements of nearly the same
    // scale share a contour, and a drawing cannot ask for a new sampling
    // with every insert), between 2^-20 and 2^13.25 (the sampling effort
    // grows with the factor). 1 when the curve's own contour serves: for a
    // largest scale from 2^-1/4 to 1, and for one that is 0 or not a number.
    static double Factor(const CCoordSystem& system);

    // The contour for the factor (not 1), made by sample(contour, factor)
    // when it is asked for the first time.
    CVertexContour& For(double factor, const std::function<void(CVertexContour&, double)>& sample);
    // The contour for a placement that stretches the curve, told apart by
    // the images of its unit directions, made by sample(contour) when it is
    // asked for the first time.
    CVertexContour& ForStretch(const std::array<double, 9>& key, const std::function<void(CVertexContour&)>& sample);
    // Forgets every scaled contour (the precision changed).
    void Clear();

private:
    // A scale's contour (key[0] the factor, the rest 0) or a stretch's.
    struct Entry {
        bool stretch;
        std::array<double, 9> key;
        std::unique_ptr<CVertexContour> contour;
    };
    CVertexContour& Find(bool stretch, const std::array<double, 9>& key,
                         const std::function<void(CVertexContour&)>& sample);
    // Most curves are never placed at a scale: they keep no list at all.
    std::unique_ptr<std::vector<Entry>> contours_;
};
