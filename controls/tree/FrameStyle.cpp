/*
 * Holds a frame's style and colour, works out how much room the frame takes and draws it. setStyle
 * also replaces the colour for the two button-like styles, so a later setColour overrides that
 * choice. width decides the room per style, shrink takes it off a rectangle, and paint draws
 * inside it. The colour mixers serve the two blended styles, which fade towards the device
 * context's background colour.
 */
#include "controls/tree/FrameStyle.h"

#include "platform/ui/SysColors.h"

namespace mox::tree {

using namespace mox::ui;

ColorRef halfwayColour(ColorRef a, ColorRef b)
{
    // Whole-number division rounds down: channels 255 and 0 give 127.
    return rgb((redOf(a) + redOf(b)) / 2, (greenOf(a) + greenOf(b)) / 2, (blueOf(a) + blueOf(b)) / 2);
}

ColorRef quarterColour(ColorRef a, ColorRef b)
{
    return rgb((redOf(a) + 3 * redOf(b)) / 4, (greenOf(a) + 3 * greenOf(b)) / 4, (blueOf(a) + 3 * blueOf(b)) / 4);
}

void CFrameStyle::setStyle(int style)
{
    // The range is checked on the int before narrowing, so 65537 becomes None instead of wrapping
    // round to Black.
    style_ = (style < None || style > QuarterColor) ? std::int16_t(None) : std::int16_t(style);
    if (style_ == Sunken)
        colour_ = sysColor(COLOR_BTNSHADOW);
    else if (style_ == Raised)
        colour_ = sysColor(COLOR_BTNHIGHLIGHT);
}

int CFrameStyle::width() const
{
    switch (style_) {
    case None:
        return 0;
    case Sunken:
    case Raised:
    case Etched:
    case Bump:
        return 2;
    default:
        return 1;
    }
}

Rect CFrameStyle::shrink(const Rect& r) const
{
    int w = width();
    // There is no lower limit: with a width of 2, a rectangle less than 4 wide comes out with
    // right left of left.
    return {r.left + w, r.top + w, r.right - w, r.bottom - w};
}

void CFrameStyle::paint(DeviceContext& dc, int x, int y, int w, int h) const
{
    const Rect r{x, y, x + w, y + h};
    switch (style_) {
    case Black:
        dc.frameRect(r, Brush::stock(BLACK_BRUSH));
        break;
    case White:
        dc.frameRect(r, Brush::stock(WHITE_BRUSH));
        break;
    case DkGray:
        dc.frameRect(r, Brush::stock(DKGRAY_BRUSH));
        break;
    case Gray:
        dc.frameRect(r, Brush::stock(GRAY_BRUSH));
        break;
    case LtGray:
        dc.frameRect(r, Brush::stock(LTGRAY_BRUSH));
        break;
    case Hollow:
        dc.frameRect(r, Brush::stock(HOLLOW_BRUSH));
        break;
    case Color:
        dc.frameRect(r, Brush::solid(colour_));
        break;
    case Halfcolor:
        dc.frameRect(r, Brush::solid(halfwayColour(colour_, dc.bkColor())));
        break;
    case QuarterColor:
        dc.frameRect(r, Brush::solid(quarterColour(colour_, dc.bkColor())));
        break;
    case Etched:
    case Bump: {
        Rect e = r;
        dc.drawEdge(e, style_ == Etched ? EDGE_ETCHED : EDGE_BUMP, BF_RECT);
        break;
    }
    case Sunken:
    case Raised: {
        // Pens draw on the pixels themselves, so the last column and row are one less than the
        // exclusive edges of r.
        const int right = x + w - 1, bottom = y + h - 1;
        const ColorRef second = sysColor(style_ == Sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        Pen old = dc.selectPen(Pen{PS_SOLID, 1, colour_});
        dc.polyline({{right, y}, {x, y}, {x, bottom}});
        dc.selectPen(Pen{PS_SOLID, 1, second});
        // A GDI polyline leaves out its end point, so this one starts at the corner the first left
        // open and ends where the first began.
        dc.polyline({{x, bottom}, {right, bottom}, {right, y}});
        dc.selectPen(old);
        // The ring just inside completes the width of 2.
        dc.frameRect({x + 1, y + 1, right, bottom}, Brush::sys(COLOR_BTNFACE));
        break;
    }
    default:
        break;
    }
}

const char* CFrameStyle::name(int style)
{
    // Indexed by the Style values, so the order must match the enum.
    static const char* const names[] = {"None",   "Black", "White",  "Sunken", "Raised", "Halfcolor", "Color",
                                        "DkGray", "Gray",  "LtGray", "Hollow", "Etched", "Bump",      "1/4 color"};
    return (style >= 0 && style <= QuarterColor) ? names[style] : "";
}

} // namespace mox::tree
