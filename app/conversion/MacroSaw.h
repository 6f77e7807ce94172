#pragma once
// A saw cut: a macro from a line's end points (or a polyline segment's).
// Two lines with the double-line mark make one cut: the first keeps its
// points and takes the distance to the second as width (NB) and the side the
// second lies on as working side (RK).

#include "app/conversion/Macro.h"

#include <cstdint>

class CMacroSaw : public CMacro {
public:
    enum : std::uint32_t { kNoDoubleLine = 65535, kNoSide = 0, kLeft = 1, kRight = 2 };
    // Parameter entries of the field list "XA,YA,XE,YE,TI".
    enum : std::uint16_t { kXA = 0, kYA = 1, kXE = 2, kYE = 3, kTI = 4 };

    using CMacro::CMacro;

    // The double-line test: equal or opposite vectors, the partner at right
    // angles beside this line; this macro then takes side and width.
    bool Mergeable(const CMacro& other, CDocConnection& c) const override;
    void Write(CMprFile& mpr, CDocConnection& c) override;

    std::uint32_t Side() const { return side_; }
    double Width() const { return width_; }

    // Start and direction of the cut; false when a coordinate is not a number.
    bool Points(CDocConnection& c, double& x0, double& y0, double& vx, double& vy) const;

private:
    // Written by Mergeable: the pair's result belongs to the surviving macro.
    mutable std::uint32_t side_ = kNoDoubleLine;
    mutable double width_ = 0.0;
};
