#pragma once
// A frame the tree control draws around itself (in its non-client area) and
// around every type icon: one of 14 styles with a colour.

#include "platform/ui/DeviceContext.h"

#include <cstdint>

namespace mox::tree {

class CFrameStyle {
public:
    enum Style : std::int16_t {
        None = 0,
        Black,
        White,
        Sunken,
        Raised,
        Halfcolor,
        Color,
        DkGray,
        Gray,
        LtGray,
        Hollow,
        Etched,
        Bump,
        QuarterColor,
    };

    std::int16_t style() const { return style_; }
    ui::ColorRef colour() const { return colour_; }
    // Any value outside 0..13 is stored as 0. Sunken takes the button shadow
    // colour, Raised the button highlight colour.
    void setStyle(int style);
    void setColour(ui::ColorRef c) { colour_ = c & 0x00FFFFFF; }
    int width() const;
    ui::Rect shrink(const ui::Rect& r) const;
    void paint(ui::DeviceContext& dc, int x, int y, int w, int h) const;
    // The name the property page shows.
    static const char* name(int style);

private:
    std::int16_t style_ = None;
    ui::ColorRef colour_ = 0;
};

// Per channel (a + b) / 2 and (a + 3 b) / 4.
ui::ColorRef halfwayColour(ui::ColorRef a, ui::ColorRef b);
ui::ColorRef quarterColour(ui::ColorRef a, ui::ColorRef b);

} // namespace mox::tree
