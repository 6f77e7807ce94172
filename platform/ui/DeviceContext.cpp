/*
 * Draws classic desktop graphics into a Bitmap. Logical coordinates are turned into bitmap
 * coordinates by toDevice and then cut to a cached visible area, which is worked out again when
 * the target, its size or the clip changes. Lines, outlines and shape interiors end in mix, which
 * applies the binary raster operation one pixel at a time, while plain fills, blits and inversions
 * write to the bitmap without it. Wide strokes and polygon interiors are first painted by Qt into
 * a mask, whose covered pixels then go through mix. Text is painted by a QPainter directly on the
 * bitmap's image.
 */
#include "platform/ui/DeviceContext.h"

#include "platform/ui/SysColors.h"
#include "platform/ui/WindowText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace mox::ui {

// Disjoint rectangles would give crossed edges here, so any empty result is collapsed to the zero
// rectangle before callers loop over it or test it.
Rect Rect::intersected(const Rect& o) const
{
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.isEmpty())
        return {};
    return r;
}

QRect Rect::toQRect() const { return QRect(left, top, width(), height()); }

// Adds the width and height instead of using QRect::right() and bottom(), which name the last
// pixel inside: left 2 and width 5 give right 7 here, while QRect::right() is 6.
Rect Rect::fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

namespace {

// Doubles as the mask that trims a colour to its 24 bits after complementing has set the upper
// byte.
constexpr ColorRef kWhite = 0x00FFFFFF;

// Ternary raster operation: bit (P<<2 | S<<1 | D) of the operation's truth
// table (bits 16..23 of the code) gives the result bit.
ColorRef rop3(std::uint32_t rop, ColorRef p, ColorRef s, ColorRef d)
{
    unsigned table = (rop >> 16) & 0xFF;
    switch (table) { // the common ones directly
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x00:
        return 0;
    case 0xFF:
        return kWhite;
    default:
        break;
    }
    // The general case ORs together the minterms whose table bit is set, working on all 24 colour
    // bits at once. Table 0x5A has bits 1, 3, 4 and 6 set: 1 and 3 give ~p & d, 4 and 6 give p &
    // ~d, so the result is p ^ d.
    ColorRef r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if ((table >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & kWhite;
}

// Binary raster operation: code - 1 is a truth table over bit (P<<1 | D).
ColorRef rop2Mix(int code, ColorRef p, ColorRef d)
{
    // Codes start at 1, hence the subtraction. R2_COPYPEN is 13, so the table is 12 with bits 2
    // and 3 set: (p & ~d) | (p & d), which is p whatever the destination holds.
    unsigned table = unsigned(code - 1) & 0xF;
    ColorRef r = 0;
    for (unsigned i = 0; i < 4; ++i)
        if ((table >> i) & 1)
            r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return r & kWhite;
}

// Run lengths in pixels, alternating on and off and beginning with on. An empty list stands for a
// solid line; drawLineSegment sees a period of 0 and skips the dash arithmetic. The references
// stay valid because the vectors are static.
const std::vector<int>& dashPattern(int style)
{
    static const std::vector<int> none;
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return none;
    }
}

QColor toQColor(ColorRef c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

} // namespace

Pen Pen::stock(int id)
{
    switch (id) {
    case WHITE_PEN:
        return Pen{PS_SOLID, 1, kWhite};
    case NULL_PEN:
        return Pen{PS_NULL, 1, 0};
    default:
        return Pen{PS_SOLID, 1, 0};
    }
}

Brush Brush::solid(ColorRef c)
{
    Brush b;
    b.kind = Kind::Solid;
    b.color = c & kWhite;
    return b;
}

Brush Brush::null()
{
    Brush b;
    b.kind = Kind::Null;
    b.color = 0;
    return b;
}

Brush Brush::sys(int colorIndex) { return solid(sysColor(colorIndex)); }

Brush Brush::stock(int id)
{
    switch (id) {
    case WHITE_BRUSH:
        return solid(rgb(255, 255, 255));
    case LTGRAY_BRUSH:
        return solid(rgb(192, 192, 192));
    case GRAY_BRUSH:
        return solid(rgb(128, 128, 128));
    case DKGRAY_BRUSH:
        return solid(rgb(64, 64, 64));
    case BLACK_BRUSH:
        return solid(0);
    default:
        return null();
    }
}

Brush Brush::pattern8x8(const std::array<std::uint8_t, 8>& rows)
{
    Brush b;
    b.kind = Kind::Pattern;
    b.color = 0;
    b.pattern = rows;
    return b;
}

// The member order must match the brace list in save(), which fills this aggregate by position.
// The target is a plain pointer, so a bitmap held by a saved level has to outlive that level if it
// is to be restored.
struct DeviceContext::State {
    Bitmap* target;
    Point viewportOrg;
    Rect clip;
    bool hasClip;
    Pen pen;
    Brush brush;
    Font font;
    ColorRef textColor, bkColor;
    int bkMode, rop2, fillMode;
    unsigned textAlign;
    Point pos;
};

// Constructor and destructor are defined here because saved_ is a vector of State, which is only
// declared in the header and complete from this point on.
DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

DeviceContext::DeviceContext(Bitmap* target, Point deviceOrigin, Rect deviceArea)
    : target_(target), deviceOrigin_(deviceOrigin), deviceArea_(deviceArea)
{
    updateVisible();
}

// The context borrows the bitmap and never deletes it, so the caller keeps it alive while it is
// selected. The visible area depends on the bitmap's size and is refreshed at once.
Bitmap* DeviceContext::selectBitmap(Bitmap* bitmap)
{
    Bitmap* old = std::exchange(target_, bitmap);
    updateVisible();
    return old;
}
Pen DeviceContext::selectPen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush DeviceContext::selectBrush(const Brush& brush) { return std::exchange(brush_, brush); }
Font DeviceContext::selectFont(const Font& font) { return std::exchange(font_, font); }
ColorRef DeviceContext::setTextColor(ColorRef c) { return std::exchange(textColor_, c & kWhite); }
ColorRef DeviceContext::setBkColor(ColorRef c) { return std::exchange(bkColor_, c & kWhite); }
// Any mode other than TRANSPARENT is stored as OPAQUE, so the drawing code has just two cases to
// tell apart.
int DeviceContext::setBkMode(int mode) { return std::exchange(bkMode_, mode == TRANSPARENT ? TRANSPARENT : OPAQUE); }
// A code outside R2_BLACK to R2_WHITE changes nothing and returns the current one. This keeps code
// - 1 within the 16 truth tables that rop2Mix can index.
int DeviceContext::setRop2(int rop2)
{
    return (rop2 < R2_BLACK || rop2 > R2_WHITE) ? rop2_ : std::exchange(rop2_, rop2);
}
int DeviceContext::setPolyFillMode(int mode) { return std::exchange(fillMode_, mode == WINDING ? WINDING : ALTERNATE); }
int DeviceContext::setTextAlign(unsigned align) { return int(std::exchange(textAlign_, align)); }
Point DeviceContext::setViewportOrg(Point org) { return std::exchange(viewportOrg_, org); }

// Both origins are added: with the viewport at (5, 5) and the device origin at (3, 20), logical
// (10, 10) lands on bitmap pixel (18, 35).
Point DeviceContext::toDevice(int x, int y) const
{
    return {x + viewportOrg_.x + deviceOrigin_.x, y + viewportOrg_.y + deviceOrigin_.y};
}

// Sorts the edges before shifting, so a rectangle given right to left or bottom to top covers the
// same pixels as its ordered form.
Rect DeviceContext::toDevice(const Rect& r) const
{
    Point o = toDevice(0, 0);
    Rect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
    return n.offset(o.x, o.y);
}

// Starts from the whole bitmap and narrows it by the device area and the clip. An empty device
// area means no limit, whereas an empty clip with hasClip_ set leaves nothing visible. Without a
// usable target the remembered size stays -1, so visibleArea() tries again on its next call.
void DeviceContext::updateVisible()
{
    visible_ = {};
    visibleForWidth_ = visibleForHeight_ = -1;
    if (!target_ || target_->isNull())
        return;
    Rect a{0, 0, target_->width(), target_->height()};
    if (!deviceArea_.isEmpty())
        a = a.intersected(deviceArea_);
    if (hasClip_)
        a = a.intersected(clip_);
    visible_ = a;
    visibleForWidth_ = target_->width();
    visibleForHeight_ = target_->height();
}

Rect DeviceContext::visibleArea() const
{
    // The bitmap may have been replaced by one of another size since.
    const int w = target_ ? target_->width() : -1, h = target_ ? target_->height() : -1;
    // A const query may have to refresh the cache, hence the cast. Comparing sizes is enough,
    // since the area depends on nothing else about the bitmap's contents.
    if (w != visibleForWidth_ || h != visibleForHeight_ || !target_)
        const_cast<DeviceContext*>(this)->updateVisible();
    return visible_;
}

bool DeviceContext::visible(int bx, int by) const { return visibleArea().contains({bx, by}); }

// The rectangle is converted with the origins in force now and kept in bitmap coordinates, so a
// later setViewportOrg does not move the clip. Repeated calls can only shrink it; resetClip or
// restore widens it again.
void DeviceContext::intersectClipRect(const Rect& r)
{
    Rect d = toDevice(r);
    clip_ = hasClip_ ? clip_.intersected(d) : d;
    hasClip_ = true;
    updateVisible();
}

void DeviceContext::resetClip()
{
    hasClip_ = false;
    clip_ = {};
    updateVisible();
}

Rect DeviceContext::clipBox() const
{
    Point o = toDevice(0, 0);
    Rect a = visibleArea();
    if (a.isEmpty())
        return {};
    // Subtracting the combined origin undoes toDevice, so the result can be compared directly with
    // the rectangles callers draw.
    return a.offset(-o.x, -o.y);
}

// Returns the new depth, counted from 1, which restore() accepts as a level. The accumulated
// bounds are not part of the state, so what was drawn between save and restore still counts in
// them.
int DeviceContext::save()
{
    saved_.push_back(State{target_, viewportOrg_, clip_, hasClip_, pen_, brush_, font_, textColor_, bkColor_, bkMode_,
                           rop2_, fillMode_, textAlign_, pos_});
    return int(saved_.size());
}

bool DeviceContext::restore(int level)
{
    if (saved_.empty())
        return false;
    // Negative levels count back from the newest: with three saved states, -1 becomes 3 and -2
    // becomes 2. Level 0 and levels beyond the stack are refused without changing anything.
    if (level < 0)
        level = int(saved_.size()) + 1 + level;
    if (level < 1 || level > int(saved_.size()))
        return false;
    // Copied out before the resize destroys it. The restored level and those above it are dropped,
    // so restoring level 2 of 3 leaves one saved state.
    State s = saved_[std::size_t(level - 1)];
    saved_.resize(std::size_t(level - 1));
    target_ = s.target;
    viewportOrg_ = s.viewportOrg;
    clip_ = s.clip;
    hasClip_ = s.hasClip;
    pen_ = s.pen;
    brush_ = s.brush;
    font_ = s.font;
    textColor_ = s.textColor;
    bkColor_ = s.bkColor;
    bkMode_ = s.bkMode;
    rop2_ = s.rop2;
    fillMode_ = s.fillMode;
    textAlign_ = s.textAlign;
    pos_ = s.pos;
    updateVisible();
    return true;
}

// Grows the bounds to the union with d. Empty rectangles are ignored, since their coordinates
// would otherwise stretch the bounds to places nothing covered.
void DeviceContext::accumulate(const Rect& d)
{
    if (d.isEmpty())
        return;
    bounds_ = bounds_.isEmpty() ? d
                                : Rect{std::min(bounds_.left, d.left), std::min(bounds_.top, d.top),
                                       std::max(bounds_.right, d.right), std::max(bounds_.bottom, d.bottom)};
}

Rect DeviceContext::bounds() const
{
    if (bounds_.isEmpty())
        return {};
    const Point o = toDevice(0, 0);
    return {bounds_.left - o.x, bounds_.top - o.y, bounds_.right - o.x, bounds_.bottom - o.y};
}

void DeviceContext::mix(int bx, int by, ColorRef c)
{
    // Recorded before the visibility test, so a clipped pixel still counts towards the bounds. The
    // test also protects the writes below: without a target nothing is visible.
    accumulate({bx, by, bx + 1, by + 1});
    if (!visible(bx, by))
        return;
    if (rop2_ == R2_COPYPEN)
        target_->setPixel(bx, by, c);
    else
        target_->setPixel(bx, by, rop2Mix(rop2_, c, target_->pixel(bx, by)));
}

ColorRef DeviceContext::brushColorAt(const Brush& b, int bx, int by) const
{
    if (b.kind != Brush::Kind::Pattern)
        return b.color;
    // The pattern is aligned to the device origin, so adjacent fills meet.
    int dx = bx - deviceOrigin_.x, dy = by - deviceOrigin_.y;
    // Masking with 7 repeats the pattern every 8 pixels in both directions, also left of and above
    // the origin: -1 & 7 is 7. Column 0 reads bit 7 of the row byte and column 7 reads bit 0.
    bool bit = (b.pattern[std::size_t(dy & 7)] >> (7 - (dx & 7))) & 1;
    return bit ? bkColor_ : textColor_;
}

void DeviceContext::fillDeviceRect(const Rect& devRect, const Brush& brush)
{
    if (brush.kind == Brush::Kind::Null)
        return;
    accumulate(devRect);
    Rect a = devRect.intersected(visibleArea());
    if (a.isEmpty())
        return;
    // Solid colours on a colour bitmap are written straight into the scan lines as 32-bit pixels.
    // The intersection above keeps the pointers inside the image. Patterns and monochrome targets
    // take the setPixel loop below.
    if (brush.kind == Brush::Kind::Solid && !target_->isMonochrome()) {
        const QRgb c = qRgb(redOf(brush.color), greenOf(brush.color), blueOf(brush.color));
        for (int y = a.top; y < a.bottom; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(target_->image().scanLine(y));
            std::fill(line + a.left, line + a.right, c);
        }
        return;
    }
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            target_->setPixel(x, y, brushColorAt(brush, x, y));
}

Point DeviceContext::moveTo(int x, int y)
{
    // A new start point restarts the dash pattern. lineTo leaves the phase alone, so dashes run on
    // around the corners of connected lines.
    dashPhase_ = 0;
    return std::exchange(pos_, Point{x, y});
}

// Steps from pixel to pixel by Bresenham's method, with dy held negative so one error term serves
// both axes. From (0, 0) to (3, 1) it paints (0, 0), (1, 0) and (2, 1) and stops at the end point.
// Because that point is left to the next segment, joined lines do not mix their shared pixel
// twice, which matters for inverting raster operations. Equal ends paint nothing.
void DeviceContext::drawLineSegment(Point from, Point to)
{
    Point a = toDevice(from.x, from.y), b = toDevice(to.x, to.y);
    const auto& dashes = dashPattern(pen_.style);
    int period = 0;
    for (int d : dashes)
        period += d;
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    while (x != b.x || y != b.y) { // the end point is left out
        bool on = true;
        if (period) {
            // Walks the run lengths to find where the phase falls; even entries are on. For
            // PS_DASH, phase 20 passes the 18 on-pixels and leaves 2 in entry 1, a gap.
            int phase = dashPhase_ % period, i = 0;
            while (phase >= dashes[std::size_t(i)])
                phase -= dashes[std::size_t(i++)];
            on = (i % 2) == 0;
            // Advances for clipped pixels too, so the dashes keep their places however the line is
            // cut by the clip.
            ++dashPhase_;
        }
        if (on)
            mix(x, y, pen_.color);
        else if (bkMode_ == OPAQUE)
            mix(x, y, bkColor_);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Any alpha above zero counts as covered; the colour in the mask is ignored and comes from the
// brush. Each covered pixel is mixed once, even where the painted shape overlapped itself.
void DeviceContext::fillMask(const QImage& mask, Point origin, const Brush& brush)
{
    if (brush.kind == Brush::Kind::Null || mask.isNull())
        return;
    Rect a = Rect{origin.x, origin.y, origin.x + mask.width(), origin.y + mask.height()}.intersected(visibleArea());
    for (int y = a.top; y < a.bottom; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y - origin.y));
        for (int x = a.left; x < a.right; ++x)
            if (qAlpha(line[x - origin.x]) != 0)
                mix(x, y, brushColorAt(brush, x, y));
    }
}

QImage DeviceContext::maskFor(const std::vector<Point>& devicePoints, int margin, Point& origin) const
{
    if (devicePoints.empty())
        return {};
    // The + 1 turns the points into whole pixels, as right and bottom are exclusive. Points (10,
    // 10) and (20, 10) with margin 3 give 7, 7 to 24, 14 before the visible area cuts it.
    Rect bounds{devicePoints[0].x, devicePoints[0].y, devicePoints[0].x + 1, devicePoints[0].y + 1};
    for (const Point& p : devicePoints)
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x + 1),
                  std::max(bounds.bottom, p.y + 1)};
    Rect area = bounds.inflated(margin, margin).intersected(visibleArea());
    if (area.isEmpty())
        return {};
    // Written just when a mask is made; for a null result origin keeps the caller's value, so the
    // caller must check the mask before relying on it.
    origin = {area.left, area.top};
    QImage mask(area.width(), area.height(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    return mask;
}

// Paints the line as one shape in a mask, then applies the pen colour through fillMask, so
// overlapping segments and round joins do not invert each other under an XOR operation. Wide lines
// are solid, whatever the pen's dash style.
void DeviceContext::strokeWide(const std::vector<Point>& points, bool closed)
{
    if (!target_ || points.size() < 2)
        return;
    std::vector<Point> device;
    for (const Point& p : points)
        device.push_back(toDevice(p.x, p.y));
    Point origin;
    // A margin of the full pen width leaves room for the half width and the round caps that reach
    // beyond the points.
    QImage mask = maskFor(device, pen_.width, origin);
    if (mask.isNull())
        return;
    QPolygon poly;
    for (const Point& d : device)
        poly << QPoint(d.x - origin.x, d.y - origin.y);
    {
        // The inner block ends the painter before fillMask reads the mask's pixels.
        QPainter painter(&mask);
        QPen qpen(Qt::white, pen_.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(qpen);
        if (closed)
            painter.drawPolygon(poly);
        else
            painter.drawPolyline(poly);
    }
    fillMask(mask, origin, Brush::solid(pen_.color));
}

void DeviceContext::lineTo(int x, int y)
{
    if (target_ && pen_.style != PS_NULL) {
        if (pen_.width > 1)
            strokeWide({pos_, Point{x, y}}, false);
        else
            drawLineSegment(pos_, {x, y});
    }
    pos_ = {x, y};
}

void DeviceContext::polyline(const std::vector<Point>& points)
{
    if (points.empty())
        return;
    // lineTo moves the current position and the dash phase; both are put back so that a polyline
    // leaves the caller's own line sequence undisturbed.
    Point keep = pos_;
    int keepPhase = dashPhase_;
    moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        lineTo(points[i].x, points[i].y);
    pos_ = keep;
    dashPhase_ = keepPhase;
}

void DeviceContext::polygon(const std::vector<Point>& points)
{
    if (!target_ || points.size() < 2)
        return;
    // Two points enclose no area, so they skip the interior and get just the outline.
    if (brush_.kind != Brush::Kind::Null && points.size() >= 3) {
        std::vector<Point> device;
        for (const Point& p : points)
            device.push_back(toDevice(p.x, p.y));
        Point origin;
        QImage mask = maskFor(device, 1, origin);
        QPolygon poly;
        for (const Point& d : device)
            poly << QPoint(d.x - origin.x, d.y - origin.y);
        if (!mask.isNull()) {
            QPainter painter(&mask);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPolygon(poly, fillMode_ == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        }
        fillMask(mask, origin, brush_);
    }
    if (pen_.style == PS_NULL)
        return;
    // Repeating the first point makes the thin outline run back to its start. Each edge leaves out
    // its end, which the next edge paints.
    std::vector<Point> closed = points;
    closed.push_back(points.front());
    if (pen_.width > 1)
        strokeWide(closed, true);
    else
        polyline(closed);
}

// With a one-pixel pen the interior stops short of the outline, so pixels are not mixed by both
// brush and pen. For {0, 0, 10, 5} the outline runs along columns 0 and 9 and rows 0 and 4, and
// the brush covers columns 1 to 8 and rows 1 to 3. With no pen the brush covers columns 0 to 8 and
// rows 0 to 3.
void DeviceContext::rectangle(const Rect& r)
{
    if (!target_)
        return;
    Rect n = toDevice(r);
    if (pen_.style == PS_NULL) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        if (brush_.kind != Brush::Kind::Null)
            for (int y = n.top; y < n.bottom - 1; ++y)
                for (int x = n.left; x < n.right - 1; ++x)
                    mix(x, y, brushColorAt(brush_, x, y));
        return;
    }
    if (n.width() < 1 || n.height() < 1)
        return;
    if (brush_.kind != Brush::Kind::Null)
        for (int y = n.top + 1; y < n.bottom - 1; ++y)
            for (int x = n.left + 1; x < n.right - 1; ++x)
                mix(x, y, brushColorAt(brush_, x, y));
    Point o = toDevice(0, 0);
    // Back to logical coordinates, because polyline and strokeWide add the origins again. The - 1
    // names the last pixel inside, as the edges are exclusive.
    int l = n.left - o.x, t = n.top - o.y, rr = n.right - 1 - o.x, b = n.bottom - 1 - o.y;
    std::vector<Point> ring{{l, t}, {rr, t}, {rr, b}, {l, b}, {l, t}};
    if (pen_.width > 1) {
        strokeWide(ring, true);
        return;
    }
    polyline(ring);
    // For a 1x1 rectangle the segments all have zero length and paint nothing, so this supplies
    // its single pixel.
    if (rr == l || b == t) // a degenerate ring leaves its last point out
        mix(n.left, n.top, pen_.color);
}

void DeviceContext::fillRect(const Rect& r, const Brush& brush)
{
    if (target_)
        fillDeviceRect(toDevice(r), brush);
}

void DeviceContext::fillSolidRect(const Rect& r, ColorRef c)
{
    setBkColor(c);
    fillRect(r, Brush::solid(c));
}

// The four strips overlap at the corners, which does no harm because fillDeviceRect overwrites
// instead of mixing.
void DeviceContext::frameRect(const Rect& r, const Brush& brush)
{
    if (!target_ || r.isEmpty())
        return;
    Rect d = toDevice(r);
    fillDeviceRect({d.left, d.top, d.right, d.top + 1}, brush);
    fillDeviceRect({d.left, d.bottom - 1, d.right, d.bottom}, brush);
    fillDeviceRect({d.left, d.top, d.left + 1, d.bottom}, brush);
    fillDeviceRect({d.right - 1, d.top, d.right, d.bottom}, brush);
}

void DeviceContext::invertRect(const Rect& r)
{
    if (!target_)
        return;
    Rect a = toDevice(r).intersected(visibleArea());
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            target_->setPixel(x, y, target_->pixel(x, y) ^ kWhite);
}

// Combines the brush with what is already there; the source operand is fixed at 0. A negative
// width or height extends to the left or upwards: x 10 with w -4 covers columns 6 to 9.
void DeviceContext::patBlt(int x, int y, int w, int h, std::uint32_t rop)
{
    if (!target_)
        return;
    Rect a = toDevice(Rect{x, y, x + w, y + h}).intersected(visibleArea());
    for (int by = a.top; by < a.bottom; ++by)
        for (int bx = a.left; bx < a.right; ++bx)
            target_->setPixel(bx, by, rop3(rop, brushColorAt(brush_, bx, by), 0, target_->pixel(bx, by)));
}

bool DeviceContext::maskBlt(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, const Bitmap& mask,
                            int mx, int my, std::uint32_t ropFore, std::uint32_t ropBack)
{
    if (!target_ || target_->isNull())
        return false;
    // An operation reads the source if table entries that differ just in the S bit, two places
    // apart, disagree. For 0xCC, 0x33 ^ 0xCC is 0xFF, and masking with 0x33 leaves bits set:
    // source needed. For 0xF0, 0x3C ^ 0xF0 is 0xCC, and the mask leaves 0, so such a blit works
    // without a source bitmap.
    const bool needsSource = (((ropFore >> 2) ^ ropFore) & 0x330000) || (((ropBack >> 2) ^ ropBack) & 0x330000);
    if (needsSource && (!src.target_ || src.target_->isNull()))
        return false;
    if (w < 0 || h < 0)
        return false;
    Point d0 = toDevice(x, y);
    Point s0 = src.target_ ? src.toDevice(sx, sy) : Point{};
    accumulate({d0.x, d0.y, d0.x + w, d0.y + h});
    Rect area = Rect{d0.x, d0.y, d0.x + w, d0.y + h}.intersected(visibleArea());
    const Bitmap* sb = src.target_;
    const bool convertMonoToColour = sb && sb->isMonochrome() && !target_->isMonochrome();
    const bool convertColourToMono = sb && !sb->isMonochrome() && target_->isMonochrome();
    if (sb && mask.isNull() && ropFore == SRCCOPY && ropBack == SRCCOPY) {
        // A plain copy, the commonest blit (an icon list cut from its strip),
        // row by row: neither the brush nor the destination takes part, and
        // what lies outside the source is left as it is.
        const bool mono = target_->isMonochrome();
        // Limits the columns to those the source has. With d0.x 100, s0.x 40, w 16 and a source 48
        // wide, right is min(116, 108), so columns 100 to 107 take source columns 40 to 47.
        const int left = std::max(area.left, d0.x - s0.x), right = std::min(area.right, d0.x - s0.x + sb->width());
        for (int by = area.top; by < area.bottom && left < right; ++by) {
            const int py = s0.y + by - d0.y;
            if (py < 0 || py >= sb->height())
                continue;
            // The target first: a blit within one bitmap reads what it wrote, as pixel by pixel.
            QRgb* to = reinterpret_cast<QRgb*>(target_->image().scanLine(by));
            // scanLine() may detach an image that shares its pixels, so a source pointer taken
            // before it could refer to the old copy.
            const QRgb* from = reinterpret_cast<const QRgb*>(sb->image().constScanLine(py));
            for (int bx = left; bx < right; ++bx) {
                ColorRef s = Bitmap::fromQRgb(from[s0.x + bx - d0.x]);
                if (convertMonoToColour)
                    s = s ? bkColor_ : textColor_;
                else if (convertColourToMono)
                    s = s == src.bkColor_ ? kWhite : 0;
                to[bx] = Bitmap::toQRgb(mono ? Bitmap::toMono(s) : s);
            }
        }
        return true;
    }
    for (int by = area.top; by < area.bottom; ++by)
        for (int bx = area.left; bx < area.right; ++bx) {
            int ox = bx - d0.x, oy = by - d0.y;
            ColorRef s = 0;
            if (sb) {
                int px = s0.x + ox, py = s0.y + oy;
                if (px < 0 || py < 0 || px >= sb->width() || py >= sb->height()) {
                    // Outside the source a pixel is left alone if either operation reads the
                    // source, even where the mask would choose the other one. If neither does, s
                    // has no effect and the pixel is still drawn.
                    if (needsSource)
                        continue;
                } else {
                    s = sb->pixel(px, py);
                }
                if (convertMonoToColour)
                    s = s ? bkColor_ : textColor_;
                else if (convertColourToMono)
                    s = s == src.bkColor_ ? kWhite : 0;
            }
            std::uint32_t rop = ropFore;
            if (!mask.isNull())
                rop = mask.pixel(mx + ox, my + oy) ? ropFore : ropBack;
            target_->setPixel(bx, by, rop3(rop, brushColorAt(brush_, bx, by), s, target_->pixel(bx, by)));
        }
    return true;
}

// Passing the same operation for foreground and background makes the choice by mask irrelevant, so
// a plain blit shares all of maskBlt's rules on clipping, conversion and source limits.
bool DeviceContext::bitBlt(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, std::uint32_t rop)
{
    return maskBlt(x, y, w, h, src, sx, sy, Bitmap(), 0, 0, rop, rop);
}

ColorRef DeviceContext::getPixel(int x, int y) const
{
    Point d = toDevice(x, y);
    // The failure value has its upper byte set, so it differs from white, which is 0x00FFFFFF.
    if (!visible(d.x, d.y))
        return 0xFFFFFFFFu;
    return target_->pixel(d.x, d.y);
}

void DeviceContext::setPixel(int x, int y, ColorRef c)
{
    Point d = toDevice(x, y);
    if (visible(d.x, d.y))
        target_->setPixel(d.x, d.y, c);
}

// Draws up to two nested one-pixel rings. If an edge asks for both raised and sunken in the same
// ring, raised wins.
void DeviceContext::drawEdge(Rect& r, unsigned edge, unsigned flags)
{
    struct Ring {
        unsigned raised, sunken;
        int raisedTopLeft, raisedBottomRight, sunkenTopLeft, sunkenBottomRight;
    };
    // Outer ring first, then the inner one just inside it.
    static const Ring rings[] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    Rect inner = r;
    for (const Ring& ring : rings) {
        if (!(edge & (ring.raised | ring.sunken)) || inner.isEmpty())
            continue;
        bool raised = edge & ring.raised;
        Brush tl = Brush::sys(raised ? ring.raisedTopLeft : ring.sunkenTopLeft);
        Brush br = Brush::sys(raised ? ring.raisedBottomRight : ring.sunkenBottomRight);
        // Top and left first; bottom and right over them, so the top-right and
        // bottom-left corners take the bottom-right colour.
        if (flags & BF_TOP)
            fillRect({inner.left, inner.top, inner.right, inner.top + 1}, tl);
        if (flags & BF_LEFT)
            fillRect({inner.left, inner.top, inner.left + 1, inner.bottom}, tl);
        if (flags & BF_BOTTOM)
            fillRect({inner.left, inner.bottom - 1, inner.right, inner.bottom}, br);
        if (flags & BF_RIGHT)
            fillRect({inner.right - 1, inner.top, inner.right, inner.bottom}, br);
        // Moves in just on the sides that were asked for, so the next ring or the middle meets
        // what was drawn. Both rings on all four sides turn {0, 0, 20, 20} into {2, 2, 18, 18}.
        inner = {inner.left + ((flags & BF_LEFT) ? 1 : 0), inner.top + ((flags & BF_TOP) ? 1 : 0),
                 inner.right - ((flags & BF_RIGHT) ? 1 : 0), inner.bottom - ((flags & BF_BOTTOM) ? 1 : 0)};
    }
    if ((flags & BF_MIDDLE) && !inner.isEmpty())
        fillRect(inner, Brush::sys(COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        r = inner;
}

void DeviceContext::drawFocusRect(const Rect& r)
{
    if (!target_ || r.isEmpty())
        return;
    Rect d = toDevice(r);
    auto invert = [&](int bx, int by) {
        // Parity is taken from the device origin, not from the rectangle, so overlapping focus
        // rectangles share one dot grid.
        if (((bx - deviceOrigin_.x + by - deviceOrigin_.y) & 1) == 0 && visible(bx, by))
            target_->setPixel(bx, by, target_->pixel(bx, by) ^ kWhite);
    };
    for (int x = d.left; x < d.right; ++x) {
        invert(x, d.top);
        // In a frame one pixel high, top and bottom are the same row, and a second inversion would
        // undo the first. The check on the right column below does the same for a frame one pixel
        // wide.
        if (d.bottom - 1 > d.top)
            invert(x, d.bottom - 1);
    }
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        invert(d.left, y);
        if (d.right - 1 > d.left)
            invert(d.right - 1, y);
    }
}

Size DeviceContext::textExtent(const std::string& text) const
{
    QFontMetrics fm(font_.qfont());
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.ascent() + fm.descent()};
}

void DeviceContext::textOut(int x, int y, const std::string& text)
{
    if (!target_ || target_->isNull())
        return;
    QString s = QString::fromStdString(text);
    QFontMetrics fm(font_.qfont());
    int w = fm.horizontalAdvance(s), h = fm.ascent() + fm.descent();
    // TA_CENTER includes the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the larger masks
    // are compared in full first. With a text width of 40, x 100 becomes 80 when centred and 60
    // when right-aligned.
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        x -= w / 2;
    else if (textAlign_ & TA_RIGHT)
        x -= w;
    if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
        y -= fm.ascent();
    else if (textAlign_ & TA_BOTTOM)
        y -= h;
    if (bkMode_ == OPAQUE)
        fillRect({x, y, x + w, y + h}, Brush::solid(bkColor_));
    accumulate(toDevice(Rect{x, y, x + w, y + h}));
    Rect area = visibleArea();
    if (area.isEmpty() || s.isEmpty())
        return;
    Point d = toDevice(x, y);
    QPainter painter(&target_->image());
    // QPainter knows nothing of this context's clip or device area, so the visible area has to be
    // handed to it.
    painter.setClipRect(area.toQRect());
    painter.setFont(font_.qfont());
    painter.setPen(toQColor(textColor_));
    // y is the top of the text by now, whereas QPainter expects the baseline, hence the added
    // ascent.
    painter.drawText(QPoint(d.x, d.y + fm.ascent()), s);
}

int DeviceContext::drawText(const std::string& text, Rect& r, unsigned format)
{
    QString s = QString::fromStdString(text);
    // Removing carriage returns makes a CR LF pair count as one line break.
    s.remove(u'\r');
    if (!(format & DT_NOPREFIX))
        s = withoutMnemonics(s);
    QFontMetrics fm(font_.qfont());
    if (format & DT_EXPANDTABS)
        s.replace(u'\t', QString(8, u' '));
    const int lineHeight = fm.ascent() + fm.descent();

    QStringList lines;
    if (format & DT_SINGLELINE) {
        lines << QString(s).replace(u'\n', u' ');
    } else {
        for (const QString& para : s.split(u'\n')) {
            if (!(format & DT_WORDBREAK) || fm.horizontalAdvance(para) <= r.width()) {
                lines << para;
                continue;
            }
            QString line;
            // Fills lines greedily, word by word. The test for an empty line lets a word wider
            // than r stand on a line of its own instead of producing a blank line before it.
            for (const QString& word : para.split(u' ')) {
                QString tryLine = line.isEmpty() ? word : line + u' ' + word;
                if (!line.isEmpty() && fm.horizontalAdvance(tryLine) > r.width()) {
                    lines << line;
                    line = word;
                } else {
                    line = tryLine;
                }
            }
            lines << line;
        }
    }
    int maxWidth = 0;
    for (const QString& l : lines)
        maxWidth = std::max(maxWidth, fm.horizontalAdvance(l));
    const int total = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        r.right = r.left + maxWidth;
        r.bottom = r.top + total;
        return total;
    }
    int y = r.top;
    if (format & DT_SINGLELINE) {
        // With r from 10 to 40 and a line height of 16, the line starts at 10 + (30 - 16) / 2 =
        // 17. Multi-line text always starts at the top.
        if (format & DT_VCENTER)
            y = r.top + (r.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }
    // The clip and alignment set below are temporary; restoring by the returned level brings back
    // the caller's settings.
    int saved = save();
    if (!(format & DT_NOCLIP))
        intersectClipRect(r);
    // x and y are worked out here as the left and top of each line, so an alignment chosen by the
    // caller would make textOut shift them a second time.
    setTextAlign(TA_LEFT | TA_TOP);
    for (const QString& l : lines) {
        int w = fm.horizontalAdvance(l);
        int x = r.left;
        if (format & DT_CENTER)
            x = r.left + (r.width() - w) / 2;
        else if (format & DT_RIGHT)
            x = r.right - w;
        textOut(x, y, l.toStdString());
        y += lineHeight;
    }
    restore(saved);
    return total;
}

} // namespace mox::ui
