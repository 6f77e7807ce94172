#include "app/conversion/MacroDrilling.h"

#include "app/conversion/DocConnection.h"

int CMacroDrilling::DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection&) const
{
    if (Number() != other.Number() || Priority() != other.Priority())
        return 0;
    // Pooled values: the same record means equal within the join precision.
    auto component = [&](std::uint16_t index, double& out) {
        const CParaValue* a = Value(index);
        const CParaValue* b = other.Value(index);
        if (a && a == b) {
            out = 0.0;
            return true;
        }
        double va = 0.0, vb = 0.0;
        if (!a || !b || !a->AsDouble(va) || !b->AsDouble(vb))
            return false;
        out = vb - va;
        return true;
    };
    if (!component(0, d.x) || !component(1, d.y))
        return 0;
    return 1;
}
