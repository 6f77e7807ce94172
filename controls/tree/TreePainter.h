#pragma once
// How the tree control draws itself: the row layout shared by painting, hit
// testing and in-place editing, and the painting of rows (dotted lines,
// expand buttons, type icons, text items, selection) through a device
// context. Data items are drawn by the host through a callback.

#include "controls/tree/TreeEventRecords.h"
#include "controls/tree/TreeItem.h"
#include "controls/tree/TypeIconList.h"
#include "platform/ui/DeviceContext.h"

#include <functional>

namespace mox::tree {

class TreeStore;

// Lays out item's row whose top is row.top and whose x positions start at
// originX (negative while the view is scrolled to the right): fills the
// drawing record and completes the row (bottom = top + height + 2, left =
// text left - 1; the row's right stays the caller's).
Ar60DI layoutRow(const TreeItem& item, ui::Rect& row, int indent, const CTypeIconList& icons, int textHeight,
                 int charWidth, int originX = 0);

// The shared drawing resources: the 18x18 expand-button bitmap (x 0
// collapsed, x 9 expanded; y 0 normal, y 9 locked) and the dotted-line brush.
const ui::Bitmap& buttonBitmap();
ui::Brush dottedLineBrush();

struct TreePaintState {
    const TreeStore* store = nullptr;
    TreeItem* top = nullptr; // the viewport's top row
    int indent = 15;
    bool focused = false; // keyboard focus or an open in-place editor
    const CTypeIconList* icons = nullptr;
    int textHeight = 0;
    int charWidth = 0;
    // Draws a data item's content; the record holds its value, type and text area.
    std::function<void(Ar60DI& record, ui::DeviceContext& dc, ui::DeviceContext& mem)> ownerDraw;
    // When set, raised to the widest extent that a painted row's icon and
    // content reach, measured from bounds.left.
    int* extent = nullptr;
};

// Paints every row from the top row on that meets `invalid`; the rows start
// at bounds.top, their x positions at bounds.left, and they reach to
// bounds.right. Restores the context's colours,
// font and brush afterwards.
void paintTree(ui::DeviceContext& dc, const ui::Rect& bounds, const ui::Rect& invalid, const TreePaintState& state);

} // namespace mox::tree
