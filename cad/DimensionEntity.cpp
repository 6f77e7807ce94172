/*
 * Gathers the groups of one DIMENSION into a reusable prototype: each call of ReadGroup takes one
 * group, and codes not handled here go on to the point entity. Reset must run between entities,
 * since a group missing from the next one would otherwise leave the previous value standing.
 */
#include "cad/DimensionEntity.h"

#include "cad/DxfBuilder.h"
#include "cad/DxfGroupReader.h"

void CDimensionEntity::Reset()
{
    CPointEntity::Reset();
    direction_ = rotation_ = 0;
    type_ = 0;
    block_ = nullptr;
    definition_ = textMiddle_ = CPoint3D();
    text_.Free();
    angle_ = measurement_ = 0.0;
    attachment_ = 0;
}

void CDimensionEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    switch (group.Code()) {
    case 0:
        break;
    case 1:
        text_.Assign(group.Text());
        break;
    case 2:
        // Only looks the block up: a name the builder does not know creates no block.
        block_ = builder.FindBlock(group.Text());
        break;
    case 11:
        textMiddle_.x = group.Real();
        break;
    case 21:
        textMiddle_.y = group.Real();
        break;
    case 31:
        textMiddle_.z = group.Real();
        break;
    case 15:
        definition_.x = group.Real();
        break;
    case 25:
        definition_.y = group.Real();
        break;
    case 35:
        definition_.z = group.Real();
        break;
    // Dropped here on purpose of the switch, so the base class does not get this code.
    case 40:
        break;
    case 42:
        measurement_ = group.Real();
        break;
    case 51:
        // Codes 51 and 53 share angle_, so the later one wins; the two flags tell which codes were
        // read.
        angle_ = group.Real();
        direction_ = 1;
        break;
    case 53:
        angle_ = group.Real();
        rotation_ = 1;
        break;
    case 70:
        type_ = group.Int();
        break;
    case 71: {
        const int p = group.Int() & 63;
        if (p >= 1 && p <= 9) {
            static const std::uint32_t kVertical[] = {kTop, kMiddle, kBottom};
            static const std::uint32_t kHorizontal[] = {kLeft, kCentre, kRight};
            // The values 1 to 9 run row by row from the top left: 5 gives index 1 in both tables,
            // so kMiddle | kCentre, which is 34.
            attachment_ |= kVertical[(p - 1) / 3] | kHorizontal[(p - 1) % 3];
        }
        break;
    }
    default:
        CPointEntity::ReadGroup(builder, group);
        break;
    }
}
