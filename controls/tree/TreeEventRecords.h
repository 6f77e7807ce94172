#pragma once
// The records the tree control hands its host during events, field for field
// in the documented 32-bit layout. Device contexts travel as 32-bit handles
// of the control's module, never as addresses.

#include "platform/automation/Dispatch.h"

#include <cstdint>

namespace mox::tree {

struct Ar60Rect {
    std::int32_t left, top, right, bottom;
};

// Item drawing and click information.
struct Ar60DI {
    std::int32_t lData = 0;
    std::int32_t lType = 0;
    Ar60Rect text{}; // the item's text area in client coordinates
    std::int32_t hDC = 0; // OwnerDrawItem only
    std::int32_t hMemDC = 0; // OwnerDrawItem only
    std::int32_t textHeight = 0;
    std::int32_t charWidth = 0;
    std::int32_t lineX = 0;
    std::int32_t lineY = 0;
    std::int32_t iconX = 0;
    std::int32_t iconY = 0;
};
static_assert(sizeof(Ar60DI) == 56);

// Item measuring.
struct Ar60MI {
    std::int32_t hDC = 0;
    std::int32_t lData = 0;
    std::int32_t lType = 0;
    std::int32_t iconCellHeight = 0;
    std::int32_t textHeight = 0;
    std::int32_t itemHeight = 0; // host writes the content height it wants
    std::int32_t charWidth = 0;
};
static_assert(sizeof(Ar60MI) == 28);

// Click information.
struct Ar60CI {
    std::int32_t hWnd = 0;
    std::int32_t hItem = 0;
    std::uint8_t invalidate = 0; // host writes non-zero to repaint the text area
    std::uint8_t padding[3]{};
    std::int32_t x = 0; // relative to the text area
    std::int32_t y = 0;
};
static_assert(sizeof(Ar60CI) == 20);

// Selection information.
struct Ar60SC {
    std::int32_t lData = 0;
    std::int32_t hItem = 0;
    std::int32_t lDataPrevious = 0;
};
static_assert(sizeof(Ar60SC) == 12);

// In-place edit data. The value is a Variant here (the documented layout
// keeps a 16-byte VARIANT at offset 32); the other fields keep their order.
struct Ar60IPED {
    std::int32_t lData = 0;
    std::int32_t lType = 0;
    std::int32_t lField = -1; // host writes the field it accepts, or -1 to refuse
    Ar60Rect edit{}; // host writes it relative to the text area's top-left corner
    std::int32_t textHeight = 0;
    com::Variant value; // host writes type and start value; holds the edited value afterwards
    std::uint8_t invalidate = 0; // host writes non-zero to repaint the text area when editing ends
    std::int32_t charWidth = 0;
    std::int32_t modified = 0;
};

} // namespace mox::tree
