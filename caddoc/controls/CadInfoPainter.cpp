/*
 * Paints the rows of a drawing information tree into a device context and builds the icon strip
 * for its row types. Cell helpers return the width they used, and the row functions place what
 * follows from it. The context's background colour must already be that of the row, since it
 * decides between black and white text and whether an icon gets a white plate. Text colour stays
 * changed in the context, so rows set their ink again after a colour cell. Sizes come from
 * CInfoMetrics, which holds defaults until Load measures the font.
 */
#include "caddoc/controls/CadInfoPainter.h"

#include "cad/Block.h"
#include "cad/DxfColor.h"
#include "cad/Layer.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/EntityView.h"
#include "modkit/ModuleResources.h"
#include "platform/ui/Contrast.h"

#include <QPainter>

#include <cstdio>

namespace mox::caddoc {

using ui::Brush;
using ui::ColorRef;
using ui::DeviceContext;
using ui::Rect;
using ui::rgb;

void CInfoMetrics::Load(DeviceContext& dc)
{
    // The mean width over ten digits, never below 1: an extent of 72 gives 7, and the colour cell
    // below then gets 3 * 7 + 21 = 42.
    digitWidth = std::max(1, dc.textExtent("1234567890").cx / 10);
    colourCellWidth = 3 * digitWidth + 21;
    const int textHeight = dc.textMetrics().height;
    // At least 15, so a row line always holds a cell icon of 14 pixels: a text height of 12 or 13
    // gives 15, 16 gives 18.
    lineHeight = textHeight >= 13 ? textHeight + 2 : 15;
    degrees = kit::ModuleResources::Instance().LoadString(IDS_INFO_DEGREES).value_or("° Grad");
    loaded = true;
}

namespace infopaint {

namespace {

ColorRef colourOf(int index)
{
    int r = 0, g = 0, b = 0;
    CDxfColor::ToRgb(index, &r, &g, &b);
    return rgb(r, g, b);
}

// A framed box with the colour number; the marks say where the colour came
// from (0 own, 1 block, 2 layer). Returns the width used.
int DrawColourCell(DeviceContext& dc, int x, int y, const CInfoMetrics& m, int index, int how)
{
    const int w = m.colourCellWidth;
    // The box starts behind the icon's place even when no icon is drawn, so boxes of different
    // rows line up. With a cell width of 42 it spans x + 17 to x + 42.
    Rect box{x + kCellIcon + 3, y, x + w, y + m.lineHeight - 2};
    char text[8];
    std::snprintf(text, sizeof text, "%03d", index);
    ColorRef fill = rgb(255, 255, 255), ink = rgb(0, 0, 0);
    int icon = 9 + how; // colour 7: own 9, by block 10, by layer 11
    if (index != 7) {
        fill = colourOf(index);
        ink = ui::ReadableInk(fill);
        // A colour other than 7 that is the entity's own gets no mark: -1 skips the icon below.
        icon = how == 1 ? 12 : how == 2 ? 13 : -1;
    }
    if (icon >= 0)
        DrawCellIcon(dc, icon, x, y);
    // The fill comes first because it covers the whole box and would wipe out the frame.
    dc.fillRect(box, Brush::solid(fill));
    dc.frameRect(box, Brush::solid(rgb(0, 0, 0)));
    dc.setBkMode(1); // transparent
    dc.setTextColor(ink);
    dc.drawText(text, box, 0x1 | 0x4 | 0x20); // centred on one line
    return w + 2;
}

// The colour of a row's texts: black on a light row background (the window,
// a selection without the focus), white on a dark one (the focused selection).
ColorRef RowInk(const DeviceContext& dc)
{
    const ColorRef back = dc.bkColor();
    // The weights add up to 1000, so the sum runs from 0 to 255000 and the limit below is a grey
    // of 128. A blue of (0, 120, 215) gives 94950 and so white text.
    const int light = 299 * ui::redOf(back) + 587 * ui::greenOf(back) + 114 * ui::blueOf(back);
    return light >= 128000 ? rgb(0, 0, 0) : rgb(255, 255, 255);
}

// Cell icon and a name behind it in the row's text colour: returns the width used.
int DrawNameCell(DeviceContext& dc, int x, int y, int icon, const char* name, ColorRef ink)
{
    const std::string text = name ? name : "";
    DrawCellIcon(dc, icon, x, y);
    dc.setBkMode(1);
    dc.setTextColor(ink);
    dc.textOut(x + 16, y, text);
    return dc.textExtent(text).cx + 18;
}

} // namespace

std::string AngleText(double degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", degrees);
    std::string s = text;
    // Zeros are cut only behind a decimal point: "90.000000" becomes "90" and "12.500000" becomes
    // "12.5", while a text without a point keeps its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // A tiny negative angle prints as "-0.000000" and is cut down to "-0", which is shown without
    // its sign.
    return s == "-0" ? "0" : s;
}

Rect AngleField(const CInfoMetrics& m, int rowHeight, int textHeight)
{
    // Measured up from the row's bottom, leaving 3 pixels free: a row height of 40 and a text
    // height of 13 give 24 to 37. The result is relative to the row, so the caller adds the text
    // rectangle's origin.
    const int y = rowHeight - textHeight - 3;
    const int left = 1 + 17 + 2;
    return {left, y, left + 7 * m.digitWidth, y + textHeight};
}

void DrawDrawingRow(DeviceContext& dc, const Rect& text, const CInfoMetrics& m, int textHeight, const std::string& path,
                    double angle)
{
    dc.setBkMode(1);
    dc.setTextColor(RowInk(dc));
    dc.textOut(text.left, text.top + 2, path);
    const Rect f = AngleField(m, text.bottom - text.top, textHeight);
    DrawCellIcon(dc, 6, text.left + 1, text.top + f.top);
    Rect field{text.left + f.left, text.top + f.top, text.left + f.right, text.top + f.bottom};
    // The frame lies one pixel outside the field, so the clipped angle text can't overwrite it.
    dc.frameRect({field.left - 1, field.top - 1, field.right + 1, field.bottom + 1}, Brush::solid(rgb(0, 0, 0)));
    // The clip holds for the angle alone. It must be restored before the degree text, which stands
    // to the right of the field and would be cut away.
    dc.save();
    dc.intersectClipRect(field);
    dc.textOut(field.left + 1, field.top, AngleText(angle));
    dc.restore();
    dc.textOut(field.right + 3, field.top, m.degrees);
}

void DrawLayerRow(DeviceContext& dc, const Rect& text, const CInfoMetrics& m, const CLayer& layer)
{
    const ColorRef ink = RowInk(dc);
    const std::uint32_t f = layer.StatusFlags();
    // The switches start at 0, 14 and 28, matching kOffEnd, kLockedEnd and kFrozenEnd in the
    // header; move them only together.
    DrawCellIcon(dc, (f & CLayer::kOff) ? 0 : 1, text.left, text.top);
    DrawCellIcon(dc, (f & CLayer::kLocked) ? 2 : 3, text.left + 14, text.top);
    DrawCellIcon(dc, (f & CLayer::kFrozen) ? 4 : 5, text.left + 28, text.top);
    // DrawColourCell puts its box 17 pixels behind the given x, so the same 17 are taken off here
    // to place the box at 44.
    const int w = DrawColourCell(dc, text.left + 44 - kCellIcon - 3, text.top, m, layer.Colour().Index(), 0);
    dc.setBkMode(1);
    dc.setTextColor(ink);
    dc.textOut(text.left + 44 - kCellIcon - 3 + w + 2, text.top + 2, layer.Name() ? layer.Name() : "");
}

void DrawBlockRow(DeviceContext& dc, const Rect& text, const CInfoMetrics&, const CBlock& block)
{
    const std::string name = block.Name() ? block.Name() : "";
    const ColorRef ink = RowInk(dc);
    dc.setBkMode(1);
    dc.textOut(text.left + 2, text.top, name);
    const int x = text.left + 2 + dc.textExtent(name).cx + 6;
    if (block.Layer())
        DrawNameCell(dc, x, text.top, 8, block.Layer()->Name(), ink);
}

void DrawEntityRow(DeviceContext& dc, const Rect& text, const CInfoMetrics& m, CEntityView& entity, unsigned infoFlags)
{
    const ColorRef ink = RowInk(dc);
    int how = 0;
    const int index = entity.ResolveColour(&how);
    int x = text.left;
    // x moves on by what was drawn, so without a layer the block cell follows the colour cell
    // directly.
    x += DrawColourCell(dc, x, text.top + 1, m, index, how);
    if (entity.Layer())
        x += DrawNameCell(dc, x, text.top + 1, 8, entity.Layer()->Name(), ink);
    if (entity.Block())
        DrawNameCell(dc, x, text.top + 1, 7, entity.Block()->Name(), ink);
    // The colour cell left its own ink in the context, and without layer and block nothing has
    // replaced it yet.
    dc.setTextColor(ink);
    // The information lines start below the cell line, at 17 pixels with a line height of 15.
    int y = text.top + m.lineHeight + 2;
    entity.DrawInfoLines(dc, text, infoFlags, &y);
}

void DrawCellIcon(DeviceContext& dc, int icon, int x, int y)
{
    const Rect cell{x, y, x + kCellIcon, y + kCellIcon};
    const Rect inner{x + 3, y + 3, x + kCellIcon - 3, y + kCellIcon - 3};
    const Brush black = Brush::solid(rgb(0, 0, 0));
    // The icons are drawn in black: on a dark row (the focused selection)
    // they stand on a white plate, as on an unselected row.
    if (ui::ContrastRatio(rgb(0, 0, 0), dc.bkColor()) < ui::kReadableContrast)
        dc.fillRect(cell, Brush::solid(rgb(255, 255, 255)));
    switch (icon) {
    case 0: // off: a dark lamp
        dc.frameRect(inner, black);
        break;
    case 1: // on: a yellow lamp
        dc.fillRect(inner, Brush::solid(rgb(255, 220, 0)));
        dc.frameRect(inner, black);
        break;
    case 2: // locked: a closed lock
        dc.fillRect({x + 3, y + 6, x + 11, y + 12}, Brush::solid(rgb(128, 128, 128)));
        dc.frameRect({x + 5, y + 2, x + 9, y + 7}, black);
        break;
    case 3: // unlocked: an open lock
        dc.frameRect({x + 3, y + 6, x + 11, y + 12}, black);
        dc.frameRect({x + 8, y + 2, x + 12, y + 7}, black);
        break;
    case 4: // frozen: a blue crystal
        dc.fillRect(inner, Brush::solid(rgb(0, 128, 255)));
        break;
    case 5: // thawed: a sun
        dc.fillRect(inner, Brush::solid(rgb(255, 160, 0)));
        break;
    case 6: // angle
        dc.selectPen(ui::Pen{0, 1, rgb(0, 0, 0)});
        dc.moveTo(x + 2, y + 11);
        dc.lineTo(x + 12, y + 11);
        // Back to the vertex, so that both legs of the angle start at the same point.
        dc.moveTo(x + 2, y + 11);
        dc.lineTo(x + 10, y + 3);
        break;
    case 7: // block
        dc.frameRect({x + 2, y + 2, x + 12, y + 12}, black);
        dc.frameRect({x + 5, y + 5, x + 9, y + 9}, black);
        break;
    case 8: // layer
        dc.fillRect({x + 2, y + 4, x + 12, y + 6}, black);
        dc.fillRect({x + 2, y + 8, x + 12, y + 10}, black);
        break;
    default: // colour origin marks 9-13
        // The marks differ in width only: 9 is one pixel wide, 13 is five. Other numbers draw no
        // mark.
        if (icon >= 9 && icon <= 13)
            dc.fillRect({x + 4, y + 4, x + 4 + (icon - 8), y + 10}, black);
        break;
    }
}

QImage TypeIconStrip()
{
    constexpr int kTypes = 17, g = kTypeIconGrid;
    // One square per type, stacked by type number, with the image on the left and its mask on the
    // right: 30 x 255 pixels. The white fill leaves the mask white outside the icons.
    QImage strip(2 * g, kTypes * g, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    // Indexed by type, so a new type needs its colour here as well as a higher kTypes.
    const QColor colours[kTypes] = {Qt::darkBlue, Qt::darkBlue,    Qt::darkBlue, Qt::darkGreen,      Qt::darkGreen,
                                    Qt::darkBlue, Qt::darkMagenta, Qt::darkGray, Qt::darkRed,        Qt::darkRed,
                                    Qt::darkCyan, Qt::darkYellow,  Qt::gray,     QColor(0, 96, 160), Qt::darkYellow,
                                    Qt::darkCyan, Qt::red};
    for (int type = 0; type < kTypes; ++type) {
        const int top = type * g;
        for (int column = 0; column < 2; ++column) {
            // In the mask column fill and rim are both black, so the white rim of the image counts
            // as part of the icon.
            const QColor fill = column == 0 ? colours[type] : QColor(Qt::black);
            // A white rim keeps the dark icons visible on a selected row's highlight.
            const QColor rim = column == 0 ? QColor(Qt::white) : QColor(Qt::black);
            const int left = column * g;
            // Types 0 to 9 are discs; 10 to 16, the range of CCadInfoTree's own row types, are
            // boxes.
            if (type <= 9) {
                p.setPen(QPen(rim, 1));
                p.setBrush(fill);
                p.drawEllipse(left + 2, top + 2, 10, 10);
            } else {
                p.fillRect(left + 1, top + 2, 13, 11, rim);
                // Inset by one pixel on each side, so the larger rectangle before it remains as
                // the rim.
                p.fillRect(left + 2, top + 3, 11, 9, fill);
            }
        }
    }
    return strip;
}

} // namespace infopaint
} // namespace mox::caddoc
