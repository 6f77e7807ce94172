/*
 * Answers values for one dimension from three points and either a text or a number, all taken from
 * the entity on construction. WorldValue places points 10 and 15 as start and end; RawValue gives
 * single coordinates and the dimension value as stored.
 */
#include "caddoc/core/DimensionView.h"

#include "cad/CoordSystem.h"
#include "cad/DimensionEntity.h"

#include <cstring>

CDimensionView::CDimensionView(CDimensionEntity& p)
    : CEntityView(p), point10(p.BasePoint()), point11(p.TextMiddle()), point15(p.DefinitionPoint())
{
    // The value: the entity's own text when it has one, else the measurement
    // ("<>" stands for the measurement).
    if (p.Text() && *p.Text() && std::strcmp(p.Text(), "<>") != 0) {
        // A text that merely contains the mark, such as "<> mm", is kept as it stands; number then
        // stays 0.0.
        hasText = true;
        text = p.Text();
    } else {
        number = p.Measurement();
    }
}

CEntityView::Answer CDimensionView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    switch (id) {
    case RuleValue::kStartPoint:
        return PutPoint(r, &s, point10) ? kDelivered : kNothing;
    case RuleValue::kEndPoint:
        return PutPoint(r, &s, point15) ? kDelivered : kNothing;
    case RuleValue::kStartEnd:
        return PutTwoPoints(r, &s, point10, point15) ? kDelivered : kNothing;
    default:
        return kNotHandled;
    }
}

CEntityView::Answer CDimensionView::RawValue(Variant& r, short id)
{
    bool ok;
    switch (id) {
    case 10:
        ok = PutNumber(r, point10.x);
        break;
    case 20:
        ok = PutNumber(r, point10.y);
        break;
    case 30:
        ok = PutNumber(r, point10.z);
        break;
    case 11:
        ok = PutNumber(r, point11.x);
        break;
    case 21:
        ok = PutNumber(r, point11.y);
        break;
    case 31:
        ok = PutNumber(r, point11.z);
        break;
    case 15:
        ok = PutNumber(r, point15.x);
        break;
    case 25:
        ok = PutNumber(r, point15.y);
        break;
    case 35:
        ok = PutNumber(r, point15.z);
        break;
    case 1:
        // The kind of the answer depends on the entity: its own text when it has one, otherwise
        // the measurement as a number.
        ok = hasText ? PutText(r, text.c_str()) : PutNumber(r, number);
        break;
    case 42:
    case 70:
        // With a text, number was never filled in, so kNothing is answered rather than a
        // misleading 0.0.
        if (hasText)
            return kNothing;
        ok = PutNumber(r, number);
        break;
    default:
        return kNotHandled;
    }
    return ok ? kDelivered : kNothing;
}
