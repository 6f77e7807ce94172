#pragma once
// Drawing one entry of the message list through a device context: level
// icon, text lines and the triangle under the marked character. Kept apart
// from the widget so that it can be drawn into a bitmap and checked.

#include "controls/msglog/Msg60.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"

namespace mox::msglog {

struct EntryState {
    bool selected = false;
    bool focus = false;
    bool disabled = false;
};

// Text x offset and first line's y offset inside an entry.
inline constexpr int kTextLeft = 15;
inline constexpr int kTextTop = 2;
inline constexpr int kIconSize = 11;

// The level icons: 22 by 44 pixels, one row of 11 per level 1..4, image left, mask right.
const ui::Bitmap& levelIcons();

// Draws the record into r (the entry rectangle); the device context's colours and font are restored.
void drawEntry(ui::DeviceContext& dc, const Msg60& record, const ui::Rect& r, const EntryState& state);

// The width an entry needs to show its longest line whole, from its left edge.
int entryWidth(ui::DeviceContext& dc, const Msg60& record);

// The tip of the mark triangle of a record drawn at r, or {-1, -1} when it has none that is drawn.
ui::Point markTip(ui::DeviceContext& dc, const Msg60& record, const ui::Rect& r);

} // namespace mox::msglog
