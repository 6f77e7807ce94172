#pragma once
// A device context: the drawing state (pen, brush, font, text and background
// colours, background mode, raster operation, fill mode, clip, origins) and
// the drawing operations the controls are written against, over a Bitmap.
// A window paints through one whose bitmap is the window's surface; a memory
// context selects a bitmap of its own.
//
// The semantics are the classic desktop's, pixel for pixel where the controls
// depend on them: lines do not paint their end point, rectangles exclude the
// right and bottom edge, monochrome pattern brushes paint 0 bits in the text
// colour and 1 bits in the background colour, blits combine pattern, source
// and destination by any ternary raster operation, focus rectangles invert
// every other pixel.

#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gdi.h"

#include <array>
#include <string>
#include <vector>

namespace mox::ui {

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    ColorRef color = 0;
    static Pen stock(int id); // WHITE_PEN, BLACK_PEN, NULL_PEN
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    enum class Kind { Null, Solid, Pattern };
    Kind kind = Kind::Solid;
    ColorRef color = rgb(255, 255, 255);
    // An 8x8 monochrome pattern, one byte per row, bit 7 leftmost; aligned to
    // the device origin.
    std::array<std::uint8_t, 8> pattern{};

    static Brush solid(ColorRef c);
    static Brush null();
    static Brush sys(int colorIndex);
    static Brush stock(int id); // WHITE_BRUSH ... BLACK_BRUSH, NULL_BRUSH
    static Brush pattern8x8(const std::array<std::uint8_t, 8>& rows);
    friend bool operator==(const Brush&, const Brush&) = default;
};

class DeviceContext {
public:
    // A memory context without bitmap: draws nothing until one is selected.
    DeviceContext();
    // Draws into target. deviceOrigin is where device (0, 0) lies in the bitmap
    // (a window's client area inside its frame); deviceArea limits drawing to a
    // part of the bitmap, in bitmap coordinates (empty: the whole bitmap).
    explicit DeviceContext(Bitmap* target, Point deviceOrigin = {}, Rect deviceArea = {});

    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Bitmap* selectBitmap(Bitmap* bitmap); // returns the previous one
    Bitmap* bitmap() const { return target_; }

    // State; every select/set returns the previous value.
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    Font selectFont(const Font& font);
    const Pen& pen() const { return pen_; }
    const Brush& brush() const { return brush_; }
    const Font& font() const { return font_; }
    ColorRef setTextColor(ColorRef c);
    ColorRef setBkColor(ColorRef c);
    ColorRef textColor() const { return textColor_; }
    ColorRef bkColor() const { return bkColor_; }
    int setBkMode(int mode);
    int bkMode() const { return bkMode_; }
    int setRop2(int rop2);
    int rop2() const { return rop2_; }
    int setPolyFillMode(int mode);
    int setTextAlign(unsigned align);
    // Logical (0, 0) lies at this device point.
    Point setViewportOrg(Point org);
    Point viewportOrg() const { return viewportOrg_; }

    // Clipping in logical coordinates; the clip box is the visible part.
    void intersectClipRect(const Rect& r);
    void resetClip();
    Rect clipBox() const;

    // Saves the whole state; restore(-1) returns to the last save.
    int save();
    bool restore(int level = -1);

    // Lines with the current pen; the end point is not painted.
    Point moveTo(int x, int y);
    Point currentPosition() const { return pos_; }
    void lineTo(int x, int y);
    void polyline(const std::vector<Point>& points);
    // Outline with the pen, inside with the brush under the fill mode.
    void polygon(const std::vector<Point>& points);
    void rectangle(const Rect& r);

    void fillRect(const Rect& r, const Brush& brush);
    void fillSolidRect(const Rect& r, ColorRef c); // also sets the background colour, as the classic helper does
    void frameRect(const Rect& r, const Brush& brush);
    void invertRect(const Rect& r);
    void patBlt(int x, int y, int w, int h, std::uint32_t rop);
    // Blits from src's bitmap with a ternary raster operation (pattern = this
    // context's brush). Monochrome to colour: 0 bits take this context's text
    // colour, 1 bits its background colour. Colour to monochrome: pixels equal
    // to src's background colour become 1, others 0.
    bool bitBlt(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, std::uint32_t rop);
    // Per pixel: mask bit 1 applies the foreground operation, 0 the background one.
    bool maskBlt(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, const Bitmap& mask, int mx,
                 int my, std::uint32_t ropFore, std::uint32_t ropBack);

    ColorRef getPixel(int x, int y) const; // 0xFFFFFFFF outside the bitmap or the clip
    void setPixel(int x, int y, ColorRef c);

    // Edges inside r; with BF_ADJUST r shrinks by what was drawn.
    void drawEdge(Rect& r, unsigned edge, unsigned flags);
    // Inverts every other pixel of the one-pixel frame (drawing it twice restores).
    void drawFocusRect(const Rect& r);

    // Text in the current font, colour, background mode and alignment.
    void textOut(int x, int y, const std::string& text);
    // Formatted text in r; returns the text height. DT_CALCRECT only measures,
    // setting r's right and bottom.
    int drawText(const std::string& text, Rect& r, unsigned format);
    Size textExtent(const std::string& text) const;
    TextMetrics textMetrics() const { return font_.metrics(); }

    // Bounds accumulation: the rectangle that drawing has reached since the
    // last reset, in logical coordinates, clipping left out (what the drawing
    // covers on a surface without limits). Empty when nothing was drawn.
    void resetBounds() { bounds_ = {}; }
    Rect bounds() const;

private:
    struct State;
    Point toDevice(int x, int y) const; // bitmap coordinates
    Rect toDevice(const Rect& r) const;
    Rect visibleArea() const; // bitmap coordinates
    bool visible(int bx, int by) const;
    void mix(int bx, int by, ColorRef c); // through rop2
    ColorRef brushColorAt(const Brush& b, int bx, int by) const;
    void fillDeviceRect(const Rect& devRect, const Brush& brush);
    void drawLineSegment(Point from, Point to);
    void strokeWide(const std::vector<Point>& points, bool closed);
    // Applies the brush where mask (whose top-left lies at origin in bitmap
    // coordinates) is not transparent.
    void fillMask(const QImage& mask, Point origin, const Brush& brush);
    // A transparent mask over the visible part of the points' bounds (grown by
    // margin); its top-left in bitmap coordinates goes to origin. Null when
    // nothing of it is visible.
    QImage maskFor(const std::vector<Point>& devicePoints, int margin, Point& origin) const;
    void updateVisible();
    void accumulate(const Rect& devRect); // bitmap coordinates

    Bitmap* target_ = nullptr;
    Point deviceOrigin_;
    Rect deviceArea_;
    Point viewportOrg_;
    Rect clip_; // bitmap coordinates; empty rect with hasClip_ means nothing visible
    bool hasClip_ = false;
    Rect visible_; // cached visible area, bitmap coordinates
    int visibleForWidth_ = -1, visibleForHeight_ = -1;
    Pen pen_;
    Brush brush_;
    Font font_;
    ColorRef textColor_ = 0;
    ColorRef bkColor_ = rgb(255, 255, 255);
    int bkMode_ = OPAQUE;
    int rop2_ = R2_COPYPEN;
    int fillMode_ = ALTERNATE;
    unsigned textAlign_ = TA_LEFT | TA_TOP;
    Point pos_;
    int dashPhase_ = 0;
    std::vector<State> saved_;
    Rect bounds_; // bitmap coordinates
};

} // namespace mox::ui
