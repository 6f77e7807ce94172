/*
 * Lays out and paints the rows of the tree. paintTree walks the visible items from the top one,
 * lets layoutRow place the parts of a row, and paints those that touch the invalid area:
 * background, dotted lines, button, icon, then text or the owner's drawing. The colours set on the
 * device context are shared by these steps, since lines, icons and text draw with them, so the
 * background colour is put back after a selected row and everything is restored at the end. One
 * memory context serves button, icon and owner drawing in turn.
 */
#include "controls/tree/TreePainter.h"

#include "controls/tree/TreeStore.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/SysColors.h"

#include <algorithm>

namespace mox::tree {

using namespace mox::ui;

Ar60DI layoutRow(const TreeItem& item, Rect& row, int indent, const CTypeIconList& icons, int textHeight, int charWidth,
                 int originX)
{
    Ar60DI di;
    di.lData = std::int32_t(item.data);
    di.lType = item.type;
    // The caller supplies row.top and row.right; bottom and left are filled in here. With top 100
    // and height 16 the row ends at 118 and the text area runs from 101 to 117, exactly the
    // content height.
    row.bottom = row.top + item.height + 2;
    // The line sits in the middle of the item's indent column: origin 0, depth 2 and indent 20
    // give 50, and the icon starts at 59.
    di.lineX = originX + item.depth() * indent + indent / 2;
    di.lineY = row.top + 5;
    di.iconX = di.lineX + 9;
    di.iconY = row.top + 1;
    di.text = {di.iconX + icons.cellWidth(item.type) + 2, row.top + 1, row.right - 1, row.bottom - 1};
    di.textHeight = textHeight;
    di.charWidth = charWidth;
    row.left = di.text.left - 1;
    return di;
}

namespace {
Bitmap makeButtons()
{
    const ColorRef face = sysColor(COLOR_WINDOW), border = sysColor(COLOR_BTNSHADOW);
    const ColorRef sign = sysColor(COLOR_WINDOWTEXT), lockedSign = sysColor(COLOR_GRAYTEXT);
    // Four 9x9 cells: the right column is for expanded items, the lower row for locked ones.
    // paintTree picks its source offsets by this arrangement.
    Bitmap b(18, 18, false, face);
    DeviceContext dc(&b);
    for (int locked = 0; locked < 2; ++locked)
        for (int expanded = 0; expanded < 2; ++expanded) {
            const int x = expanded * 9, y = locked * 9;
            dc.frameRect({x, y, x + 9, y + 9}, Brush::solid(border));
            const Brush ink = Brush::solid(locked ? lockedSign : sign);
            dc.fillRect({x + 2, y + 4, x + 7, y + 5}, ink); // minus
            if (!expanded)
                dc.fillRect({x + 4, y + 2, x + 5, y + 7}, ink); // plus
        }
    return b;
}
} // namespace

const Bitmap& buttonBitmap()
{
    // Drawn at the first call and reused from then on.
    static const Bitmap buttons = makeButtons();
    return buttons;
}

Brush dottedLineBrush() { return Brush::pattern8x8({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}); }

void paintTree(DeviceContext& dc, const Rect& bounds, const Rect& invalid, const TreePaintState& s)
{
    if (!s.store || !s.icons)
        return;
    const ColorRef selectionBack = sysColor(s.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const ColorRef windowBack = sysColor(COLOR_WINDOW);
    const ColorRef windowText = sysColor(COLOR_WINDOWTEXT);
    const ColorRef grayText = sysColor(COLOR_GRAYTEXT);
    // An unfocused selection keeps the button face and takes its text colour:
    // the highlight text (white) would hardly stand out on the face grey.
    const ColorRef highlightText = sysColor(s.focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);

    const Font oldFont = dc.selectFont(Font::defaultGui());
    const ColorRef oldBack = dc.setBkColor(windowBack);
    // Only read here, because each painted row sets its own text colour.
    const ColorRef oldText = dc.textColor();
    const Brush oldBrush = dc.selectBrush(Brush::solid(windowBack));
    Bitmap* buttons = const_cast<Bitmap*>(&buttonBitmap()); // only read by the blits
    DeviceContext mem;
    const Brush lines = dottedLineBrush();
    const CTypeIconList& icons = *s.icons;

    int rowTop = bounds.top;
    for (TreeItem* item = s.top; item; item = item->nextVisible()) {
        Rect row{bounds.left, rowTop, bounds.right, rowTop};
        Ar60DI di = layoutRow(*item, row, s.indent, icons, s.textHeight, s.charWidth, bounds.left);
        // The background band starts at 0, whereas the layout starts at bounds.left.
        const Rect full{0, row.top, bounds.right, row.bottom};
        // Advanced before the test below, so rows that are skipped still push the following ones
        // down.
        rowTop = row.bottom;
        if (!full.intersects(invalid))
            continue;
        const bool selected = item == s.store->selected();
        const bool grayed = item->hasFlag(TreeItem::kGrayed);
        if (selected) {
            dc.setBkColor(selectionBack);
            dc.setTextColor(grayed ? grayText : highlightText);
            dc.fillRect(full, Brush::solid(selectionBack));
        } else {
            dc.setTextColor(grayed ? grayText : windowText);
            dc.fillRect(full, Brush::solid(windowBack));
        }

        // Dotted lines; their dots take the row's text and background colours.
        dc.fillRect({di.lineX, di.lineY, di.iconX + 1, di.lineY + 1}, lines);
        // The first item of the list has nothing above it, so its line begins at the branch
        // instead of the row's top.
        const int lineTop = item == s.store->root() ? di.lineY : row.top;
        // Without a later sibling the line stops at the branch, which forms the corner at the end
        // of a group.
        const int lineEnd = item->hasFlag(TreeItem::kLaterSibling) ? row.bottom + 1 : di.lineY + 1;
        dc.fillRect({di.lineX, lineTop, di.lineX + 1, lineEnd}, lines);
        // Each level up lies one indent further left, so the k-th ancestor's line is at lineX - k
        // * indent. It crosses this row only if that ancestor has another sibling below.
        int k = 1;
        for (TreeItem* a = item->parent; a; a = a->parent, ++k)
            if (a->hasFlag(TreeItem::kLaterSibling)) {
                const int x = di.lineX - k * s.indent;
                dc.fillRect({x, row.top, x + 1, row.bottom + 1}, lines);
            }

        if (item->hasChildren()) {
            mem.selectBitmap(buttons);
            const bool expanded = item->hasFlag(TreeItem::kExpanded);
            // Offset by 4 so that the centre pixel of the 9x9 button falls on the crossing of the
            // lines, which it covers.
            dc.bitBlt(di.lineX - 4, di.lineY - 4, 9, 9, mem, expanded ? 9 : 0, item->hasFlag(TreeItem::kLocked) ? 9 : 0,
                      SRCCOPY);
            // Releases the bitmap before the same context goes to the icon list and the owner's
            // drawing.
            mem.selectBitmap(nullptr);
            if (expanded) {
                // One indent to the right is the children's own line; it starts below the icon, or
                // at branch height if there is none, and leads into the first child's row.
                const int x = di.lineX + s.indent;
                const int from = icons.hasIcon(item->type) ? di.iconY + icons.cellHeight() + 1 : di.lineY;
                dc.fillRect({x, from, x + 1, row.bottom + 1}, lines);
            }
        }

        // What the icon and the content reach to the right: the width the
        // rows need, which may be more than the window shows.
        dc.resetBounds();
        if (icons.hasIcon(item->type)) {
            // Icons are drawn for the window's background; on a selection too
            // dark for black they keep it as a plate of their own.
            const bool plate = selected && ContrastRatio(rgb(0, 0, 0), selectionBack) < kReadableContrast;
            if (plate) {
                dc.fillRect({di.iconX, di.iconY, di.iconX + icons.cellWidth(), di.iconY + icons.cellHeight()},
                            Brush::solid(windowBack));
                // The icon is drawn with the plate's background colour; the selection's colour
                // returns right after it, for the text.
                dc.setBkColor(windowBack);
            }
            icons.draw(dc, item->type, di.iconX, di.iconY, mem);
            if (plate)
                dc.setBkColor(selectionBack);
        }

        if (item->isTextItem()) {
            int space = di.text.bottom - di.text.top - s.textHeight;
            // Plain division rounds towards zero, so negative space is lowered by one first: -3
            // gives -2, not -1.
            int y = di.text.top + (space >= 0 ? space / 2 : (space - 1) / 2); // rounded down
            dc.textOut(di.text.left, y, item->text);
        } else if (s.ownerDraw) {
            s.ownerDraw(di, dc, mem);
        }
        // Only ever raised, and only by rows painted in this pass. It is read before the focus
        // rectangle, which reaches bounds.right and would otherwise count as content.
        if (s.extent && !dc.bounds().isEmpty())
            *s.extent = std::max(*s.extent, dc.bounds().right - bounds.left);

        if (selected) {
            if (s.focused)
                dc.drawFocusRect({di.text.left - 1, row.top, bounds.right, row.bottom});
            // Unselected rows set only their text colour and rely on finding the window background
            // here.
            dc.setBkColor(windowBack);
            dc.selectBrush(Brush::solid(windowBack));
        }
    }
    // Clears what lies below the last row; with no items this is the whole invalid area.
    if (rowTop < invalid.bottom)
        dc.fillRect({invalid.left, std::max(rowTop, invalid.top), invalid.right, invalid.bottom},
                    Brush::solid(windowBack));

    dc.setBkColor(oldBack);
    dc.setTextColor(oldText);
    dc.selectFont(oldFont);
    dc.selectBrush(oldBrush);
}

} // namespace mox::tree
