/*
 * Maps drawing coordinates to the pixels of a window and paints documents and preview items
 * through a device context. Fit collects their common box and derives scale and origin from it;
 * Draw refits if that is pending, paints the background and lets each source draw itself through
 * the primitives here. These convert points through system_, the placement in force, and paint
 * only while dc_ is set, which is for the length of one Draw. The bits in mode_ choose what a
 * paint shows and carry a pending fit from one call to the next.
 */
#include "caddoc/core/CadRenderer.h"

#include "cad/BoundingBox.h"
#include "cad/DxfColor.h"
#include "caddoc/Figura60Ids.h"
#include "modkit/ModuleResources.h"
#include "platform/ui/Bitmap.h"

#include <cmath>
#include <new>
#include <vector>

using namespace mox::ui;

namespace {

// The grip image and its mask side by side: a 7 x 7 image at x 0 and its
// 7 x 7 mask at x 9. The mask clears the grip's square (AND), the image is
// then merged inverted (MERGEPAINT), so it holds the inverse of the grip's
// colour: the grip shows as a filled blue square.
Bitmap& GripBitmap()
{
    static Bitmap grips = [] {
        Bitmap b(16, 7, false, rgb(255, 255, 255));
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Yellow (255, 255, 0) inverted is blue (0, 0, 255); merged into a square the mask
                // has made black, it leaves exactly that blue.
                b.setPixel(x, y, rgb(255, 255, 0));
                b.setPixel(9 + x, y, rgb(0, 0, 0));
            }
        }
        return b;
    }();
    return grips;
}

ColorRef Inverse(ColorRef c) { return rgb(255 - redOf(c), 255 - greenOf(c), 255 - blueOf(c)); }

} // namespace

// Returns 0 for a match and 1 otherwise, also for null. The cast is unchecked, so only preview
// items may be compared.
std::int32_t CPreviewItem::match(CSimpleNode* other, std::int32_t)
{
    const CPreviewItem* item = static_cast<const CPreviewItem*>(other);
    return item && item->view == view ? 0 : 1;
}

CCadRenderer::CCadRenderer()
{
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        CDxfColor::ToRgb(i, &r, &g, &b);
        colours_[i] = rgb(r, g, b);
    }
    // Must follow the loop, since it replaces entries 0 and 7 of the DXF table with the foreground
    // colour.
    SetBackground(rgb(0, 0, 0));
    colours_[kZeroPoint] = rgb(128, 128, 128);
    ResetScale();
}

// The items hold plain pointers, so the entities and contexts they name are not deleted with them.
CCadRenderer::~CCadRenderer() { deleteAll(); }

// Commands have the values of the mode bits they set, so kFitPending (0x400) arrives as 1024.
// Normal, overlay and loading display exclude each other, as do selection marking and normal
// drawing. A value without a case, such as kLocked, changes nothing.
void CCadRenderer::ApplyCommand(int command)
{
    switch (command) {
    case 1:
        mode_ = (mode_ | kDisplayNormal) & ~(kDisplayOverlay | kDisplayLoading);
        break;
    case 2:
        mode_ = (mode_ | kDisplayOverlay) & ~(kDisplayNormal | kDisplayLoading);
        break;
    case 64:
        mode_ = (mode_ | kDisplayLoading) & ~(kDisplayNormal | kDisplayOverlay);
        break;
    case 16:
        // Marking needs a loaded document; without one the command falls back to normal drawing.
        if (documents_ && documents_->HasLoadedDocument())
            mode_ = (mode_ | kSelectionMarking) & ~kNormalDrawing;
        else
            mode_ = (mode_ | kNormalDrawing) & ~(kSelectionMarking | kDisplayLoading);
        break;
    case 32:
        // The selection is reset only when marking is being left, so repeating the command does
        // not reset it again.
        if ((mode_ & kSelectionMarking) && documents_) {
            documents_->ResetSelection();
            mode_ &= ~kSelectionMarking;
        }
        mode_ = (mode_ | kNormalDrawing) & ~kDisplayLoading;
        break;
    case 1024:
        mode_ |= kFitPending;
        break;
    default:
        break;
    }
}

void CCadRenderer::SetBackground(ColorRef colour)
{
    colours_[kBackground] = colour;
    const ColorRef inverse = Inverse(colour);
    colours_[7] = inverse;
    // Colour 0 (BYBLOCK) reaches the renderer only outside any block, where
    // no insert lends its colour: it is drawn in the foreground colour like 7.
    colours_[0] = inverse;
    // Unselected entities, while a selection is marked, lie halfway between
    // the background and the foreground: on a light background as on a dark
    // one they stay apart from the selection (half the foreground alone is
    // the foreground itself when that is black).
    colours_[kDimmed] = rgb((redOf(inverse) + redOf(colour)) / 2, (greenOf(inverse) + greenOf(colour)) / 2,
                            (blueOf(inverse) + blueOf(colour)) / 2);
}

void CCadRenderer::SetZeroPointColour(ColorRef colour) { colours_[kZeroPoint] = colour; }

// An index outside the table, such as -1 or 259, gives the foreground colour. 256 to 258 are the
// renderer's own entries: 256 is the dimmed colour here, not DXF's BYLAYER, which must be resolved
// before the call.
ColorRef CCadRenderer::Colour(int index) const
{
    return index >= 0 && index < kColours ? colours_[index] : colours_[7];
}

bool CCadRenderer::AttachPreview(CPreviewEntity* view, int value, CSamplingContext* context)
{
    previewValue_ = value;
    CPreviewItem* item = new (std::nothrow) CPreviewItem(view, value, context);
    if (!item)
        return false;
    link(item, false);
    return true;
}

// Paints once and returns a status code. The placement is reset even when there is no device
// context or the renderer is locked; in both cases nothing is painted and a pending fit stays
// pending.
int CCadRenderer::Draw(DeviceContext* dc, const Rect& bounds, const Rect& invalid)
{
    system_.Reset();
    system_.ClearOcs();
    if (!dc)
        return kNoDeviceContext;
    if (mode_ & kLocked)
        return kIsLocked;
    dc_ = dc;
    insert_ = nullptr;
    // Must agree with the pen selected next, because SelectColour skips an index it believes is
    // already in force.
    penIndex_ = 7;
    const Pen oldPen = dc->selectPen(Pen{PS_SOLID, 1, colours_[7]});
    const ColorRef oldBk = dc->setBkColor(colours_[kBackground]);
    const ColorRef oldText = dc->textColor();
    if (mode_ & kFitPending)
        SetClientRect(bounds);
    // An overlay or the loading text goes on top of what the window already shows, so the
    // background is not filled.
    if (!(mode_ & (kDisplayOverlay | kDisplayLoading)))
        PaintBackground(invalid);
    if (mode_ & kDisplayLoading) {
        // The text follows the module's language like every other text.
        if (std::optional<std::string> text = mox::kit::ModuleResources::Instance().LoadString(IDS_LOADING_DRAWING))
            DrawTextAt(Point{client_.right, client_.bottom}, -2, -2, *text, true);
    } else {
        if (documents_)
            documents_->DrawDocuments(*this);
        for (CSimpleNode* n = getFirst(); n; n = n->getNext()) {
            CPreviewItem* item = static_cast<CPreviewItem*>(n);
            // Each item starts in the foreground colour, whatever the one before it selected.
            SelectColour(7);
            if (item->view)
                item->view->DrawPreview(*this, item->value, item->context);
        }
    }
    // Overlay and loading last for one paint: the next one is normal again unless the command is
    // repeated.
    ApplyCommand(1);
    dc->selectPen(oldPen);
    dc->setBkColor(oldBk);
    dc->setTextColor(oldText);
    dc_ = nullptr;
    return kPainted;
}

void CCadRenderer::PaintBackground(const Rect& invalid)
{
    dc_->fillRect(invalid, Brush::solid(colours_[kBackground]));
    if (colours_[kZeroPoint] == colours_[kBackground])
        return;
    const ColorRef colour = (mode_ & kSelectionMarking) ? colours_[kDimmed] : colours_[kZeroPoint];
    // The solid cross and symbol mark the device origin, where the fit puts the box's minimum
    // corner; the dotted cross marks the drawing's own zero point.
    DrawCross(originDevice_, PS_SOLID, colour, true);
    DrawCross(WorldToDevice(OriginPoint), PS_DOT, colour, false);
    // DrawCross changes the pen without updating penIndex_. If the index still read 7,
    // SelectColour(7) would return early and the entities would be drawn with the dotted pen.
    penIndex_ = -1;
    SelectColour(7);
}

void CCadRenderer::DrawCross(Point at, int penStyle, ColorRef colour, bool symbol)
{
    dc_->selectPen(Pen{penStyle, 1, colour});
    dc_->moveTo(at.x, client_.top);
    dc_->lineTo(at.x, client_.bottom);
    dc_->moveTo(client_.left, at.y);
    dc_->lineTo(client_.right, at.y);
    if (symbol)
        dc_->polyline(std::vector<Point>(zeroSymbol_, zeroSymbol_ + 7));
}

bool CCadRenderer::Resize(int width, int height)
{
    client_.right = client_.left + width;
    client_.bottom = client_.top + height;
    Fit();
    return !(mode_ & kFitPending);
}

// Fits even when the rectangle is unchanged, as the contents may have changed. Returns false while
// a fit is still pending.
bool CCadRenderer::SetClientRect(const Rect& rect)
{
    if (!(rect == client_))
        client_ = rect;
    Fit();
    return !(mode_ & kFitPending);
}

void CCadRenderer::ResetScale()
{
    // One pixel per unit with the origin in the middle of the window; y is negative because device
    // y grows downwards.
    scaleX_ = 1.0;
    scaleY_ = -1.0;
    UpdateScales();
    originDevice_ = Point{client_.left + client_.width() / 2, client_.top + client_.height() / 2};
    ComputeZeroSymbol();
}

void CCadRenderer::UpdateScales()
{
    effX_ = scaleX_ * zoom_;
    effY_ = scaleY_ * zoom_;
    signX_ = scaleX_ < 0 ? -1.0 : 1.0;
    signY_ = scaleY_ < 0 ? -1.0 : 1.0;
}

void CCadRenderer::ComputeZeroSymbol()
{
    // Pixel offsets with y upwards. Only the signs of the scales are applied, so the symbol keeps
    // its size at any scale; the usual negative y puts (0, 16) 16 pixels above the origin.
    static const Point shape[7] = {{0, 16}, {-8, 8}, {-4, 8}, {-4, -4}, {8, -4}, {8, -8}, {16, 0}};
    for (int i = 0; i < 7; ++i) {
        zeroSymbol_[i] = Point{originDevice_.x + int(shape[i].x * signX_), originDevice_.y + int(shape[i].y * signY_)};
    }
}

void CCadRenderer::Fit()
{
    CBoundingBox box;
    if (documents_)
        documents_->ExtendVisible(box);
    CCoordSystem identity;
    for (CSimpleNode* n = getFirst(); n; n = n->getNext()) {
        CPreviewItem* item = static_cast<CPreviewItem*>(n);
        if (item->view)
            item->view->ExtendPreviewBox(&box, &identity, item->value, item->context);
    }
    // Comes before the early return, so a drawing without extents still gets a usable mapping. Its
    // fit stays pending and is tried again at the next paint.
    ResetScale();
    if (!box.IsValidX() || !box.IsValidY())
        return;
    // Taking off 16 pixels leaves a border of 8 on each side.
    const double w = std::max(client_.width() - 16, 0);
    const double h = std::max(client_.height() - 16, 0);
    const double bw = box.Max().x - box.Min().x;
    const double bh = box.Max().y - box.Min().y;
    // -1 marks an axis without extent. With two real extents the smaller scale serves both axes,
    // so the drawing is not distorted; a horizontal line is scaled by x alone and gets 0 for y.
    double sx = bw > 0 ? w / bw : -1.0;
    double sy = bh > 0 ? h / bh : -1.0;
    if (sx >= 0 && sy >= 0) {
        sx = sy = std::min(sx, sy);
    } else if (sx >= 0) {
        sy = 0.0;
    } else {
        sx = 0.0;
        sy = std::max(sy, 0.0);
    }
    originWorld_ = box.Min();
    scaleX_ = sx;
    scaleY_ = -sy;
    UpdateScales();
    // Moves the origin from the window's centre to where the box's minimum belongs. For a 416 x
    // 216 window at 0, 0 and a box from 0 to 100 on both axes, the scale is min(4, 2) = 2 and the
    // origin goes from (208, 108) to (108, 208). The box's maximum then lands at (308, 8).
    const CPoint3D centre = (box.Min() + box.Max()) * 0.5;
    originDevice_.x += int((box.Min().x - centre.x) * effX_);
    originDevice_.y += int((box.Min().y - centre.y) * effY_);
    mode_ &= ~kFitPending;
    ComputeZeroSymbol();
}

void CCadRenderer::SelectColour(int index)
{
    if (index == penIndex_)
        return;
    // Recorded even without a device context, so CurrentColour still answers outside a paint.
    penIndex_ = index;
    if (!dc_)
        return;
    const ColorRef c = Colour(index);
    dc_->selectPen(Pen{PS_SOLID, 1, c});
    dc_->setTextColor(c);
}

Point CCadRenderer::WorldToDevice(const CPoint3D& p) const
{
    const CPoint3D w = system_.ToWorld(p) - originWorld_;
    // The conversion to int cuts towards zero: an offset of 2.9 becomes 2 and -2.9 becomes -2.
    // WorldToDeviceExact keeps the fraction.
    return Point{originDevice_.x + int(w.x * effX_), originDevice_.y + int(w.y * effY_)};
}

void CCadRenderer::WorldToDeviceExact(const CPoint3D& p, double* x, double* y) const
{
    const CPoint3D w = system_.ToWorld(p) - originWorld_;
    *x = originDevice_.x + w.x * effX_;
    *y = originDevice_.y + w.y * effY_;
}

double CCadRenderer::PixelsPerUnit() const { return std::fabs(system_.MeanScale()) * std::fabs(effX_); }

CEntityView* CCadRenderer::SetCurrentInsert(CEntityView* insert)
{
    CEntityView* old = insert_;
    insert_ = insert;
    return old;
}

void CCadRenderer::MoveTo(const CPoint3D& p)
{
    if (!dc_)
        return;
    const Point d = WorldToDevice(p);
    dc_->moveTo(d.x, d.y);
}

void CCadRenderer::LineTo(const CPoint3D& p)
{
    if (!dc_)
        return;
    const Point d = WorldToDevice(p);
    dc_->lineTo(d.x, d.y);
}

void CCadRenderer::Dot(const CPoint3D& p)
{
    if (!dc_)
        return;
    const Point d = WorldToDevice(p);
    dc_->moveTo(d.x, d.y);
    // A GDI line leaves out its end pixel, so this sets the single pixel at d.
    dc_->lineTo(d.x + 1, d.y);
}

void CCadRenderer::FillPolygon(int n, const CPoint3D* points)
{
    if (!dc_ || n <= 0)
        return;
    std::vector<Point> device;
    device.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        device.push_back(WorldToDevice(points[i]));
    const int oldMode = dc_->setPolyFillMode(WINDING);
    dc_->polygon(device);
    dc_->setPolyFillMode(oldMode);
}

void CCadRenderer::DrawMarker(const CPoint3D& p, int width, int height)
{
    if (!dc_)
        return;
    const Point d = WorldToDevice(p);
    const Brush old = dc_->selectBrush(Brush::null());
    // Width and height are pixels, so the marker does not grow with the scale. A width of 7 puts
    // the left edge 3 pixels left of the point.
    const int left = d.x - width / 2, top = d.y - height / 2;
    dc_->rectangle(Rect{left, top, left + width, top + height});
    dc_->selectBrush(old);
}

void CCadRenderer::DrawGrips(int n, const CPoint3D* points)
{
    if (!dc_ || n <= 0)
        return;
    DeviceContext grips;
    grips.selectBitmap(&GripBitmap());
    for (int i = 0; i < n; ++i) {
        const Point d = WorldToDevice(points[i]);
        // The mask has to come first: MERGEPAINT only adds bits, so without the cleared square the
        // drawing beneath would mix into the grip's colour.
        dc_->bitBlt(d.x - 3, d.y - 3, 7, 7, grips, 9, 0, SRCAND);
        dc_->bitBlt(d.x - 3, d.y - 3, 7, 7, grips, 0, 0, MERGEPAINT);
    }
}

// Draws from the current position, so a MoveTo must come first. A length other than 0 is in pixels
// and replaces the direction's own; 0 keeps the direction at drawing scale.
void CCadRenderer::DrawDirection(const CPoint3D& direction, double length)
{
    if (!dc_)
        return;
    const CPoint3D w = system_.DirToWorld(direction);
    double dx = w.x * effX_, dy = w.y * effY_;
    if (length != 0) {
        const double l = std::sqrt(dx * dx + dy * dy);
        if (l > 0) {
            // The extra 0.5 makes up for the cut to int: a horizontal length of 10 gives 10.5 and
            // so 10, where a rounding error could otherwise leave 9.
            dx *= (length + 0.5) / l;
            dy *= (length + 0.5) / l;
        }
    }
    const Point at = dc_->currentPosition();
    dc_->lineTo(at.x + int(dx), at.y + int(dy));
}

void CCadRenderer::DrawArrow(const CPoint3D& p, double angle)
{
    // The arrow is sized in drawing units: a shaft reaching 100 to either side of p, and one barb
    // ending 5 units back from the tip and 5 to the side.
    const CPoint3D d(std::cos(angle) * 100.0, std::sin(angle) * 100.0, 0.0);
    const CPoint3D n = CPoint3D(CPoint2D(d).Perpendicular(), 0.0) * 0.05;
    MoveTo(p - d);
    LineTo(p + d);
    LineTo(p + n + d * 0.95);
}

Point CCadRenderer::DrawTextAt(Point at, int dx, int dy, const std::string& text, bool keepInside)
{
    if (!dc_)
        return at;
    Point pos{at.x + dx, at.y + dy};
    if (keepInside) {
        const Size size = dc_->textExtent(text);
        // Text that would cross the edge flips to the other side of the point if it fits there.
        // With at.x 500, dx 10, text 80 wide and the right edge at 550, 510 + 80 is too far, so it
        // starts at 500 - 10 - 80 = 410.
        if (pos.x + size.cx > client_.right && at.x - dx - size.cx > 0)
            pos.x = at.x - dx - size.cx;
        if (pos.y + size.cy > client_.bottom && at.y - dy - size.cy > 0)
            pos.y = at.y - dy - size.cy;
    }
    const ColorRef oldText = dc_->setTextColor(rgb(255, 255, 255));
    const ColorRef oldBk = dc_->setBkColor(rgb(0, 0, 0));
    const int oldMode = dc_->setBkMode(OPAQUE);
    dc_->textOut(pos.x, pos.y, text);
    // Put back because SelectColour skips an index already in force and would not correct a
    // changed text colour.
    dc_->setTextColor(oldText);
    dc_->setBkColor(oldBk);
    dc_->setBkMode(oldMode);
    return pos;
}
