#pragma once
// A drilling macro that can stand for a row of equally spaced holes: the
// step from one hole to the next and the number of holes. The drilling
// experts join compatible holes into rows.

#include "app/conversion/Macro.h"
#include "cad/Point2D.h"

class CMacroDrilling : public CMacro {
public:
    using CMacro::CMacro;

    // Whether the other macro may share a row with this one: 1 when it lies
    // after this one, -1 when before (d is other minus this in both), 0 never.
    // The base asks for equal macro number and priority and readable XA, YA.
    virtual int DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection& c) const;

    CPoint2D step;
    std::int32_t count = 1;
};
