/*
 * Holds one picture and one mask per type in two parallel vectors, plus a single tall shadow
 * bitmap shared by all types. createFromStrip() cuts these from one bitmap, replace() exchanges a
 * single icon scaled to the list's size, and draw() lays frame, shadow and picture over each other
 * in that order. The type number is the index into both vectors and the row in the shadow bitmap.
 */
#include "controls/tree/TypeIconList.h"

namespace mox::tree {

using namespace mox::ui;

namespace {
// Copies a cell of a colour bitmap into a new bitmap; into a monochrome one,
// white (the source's background colour) becomes 1 and everything else 0.
Bitmap copyCell(const Bitmap& from, int sx, int sy, int w, int h, bool monochrome)
{
    Bitmap cell(w, h, monochrome);
    Bitmap& source = const_cast<Bitmap&>(from); // read only: the blit never writes its source
    DeviceContext src(&source);
    DeviceContext dst(&cell);
    dst.bitBlt(0, 0, w, h, src, sx, sy, SRCCOPY);
    return cell;
}

Bitmap stretched(const Bitmap& from, int w, int h, bool monochrome)
{
    Bitmap result = Bitmap::fromImage(from.image().scaled(w, h));
    if (!monochrome)
        return result;
    Bitmap mono(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mono.setPixel(x, y, result.pixel(x, y));
    return mono;
}
} // namespace

void CTypeIconList::clear()
{
    images_.clear();
    masks_.clear();
    shadow_ = Bitmap();
    hasList_ = false;
    width_ = height_ = 0;
}

bool CTypeIconList::createEmpty(int imageWidth, int imageHeight)
{
    clear();
    masked_ = true;
    if (imageWidth <= 0 || imageHeight <= 0)
        return false;
    width_ = imageWidth;
    height_ = imageHeight;
    hasList_ = true;
    return true;
}

// The strip has its pictures on the left, then the optional mask column, then the optional shadow
// column. A 48x70 strip with both and a grid height of 16 gives cells 16 wide and 4 icons; the
// last 6 pixel rows are ignored. An unusable strip is refused before the old list is cleared.
bool CTypeIconList::createFromStrip(const Bitmap* strip, int gridHeight, bool mask, bool shadow, ColorRef shadowColour)
{
    if (!strip || strip->isNull() || gridHeight <= 0)
        return false;
    const int columns = 1 + (mask ? 1 : 0) + (shadow ? 1 : 0);
    const int cellWidth = strip->width() / columns;
    const int n = strip->height() / gridHeight;
    if (cellWidth <= 0 || n <= 0)
        return false;
    if (!createEmpty(cellWidth, gridHeight))
        return false;
    // Must follow createEmpty(), which sets it to true.
    masked_ = mask;
    for (int i = 0; i < n; ++i) {
        images_.push_back(copyCell(*strip, 0, i * gridHeight, cellWidth, gridHeight, false));
        // An empty bitmap is stored when there is no mask, so that both vectors keep the same
        // indexes.
        masks_.push_back(mask ? copyCell(*strip, cellWidth, i * gridHeight, cellWidth, gridHeight, true) : Bitmap());
    }
    shadowColour_ = shadowColour; // an automation colour index is not translated here
    shadow_ = Bitmap();
    if (shadow)
        shadow_ = copyCell(*strip, (columns - 1) * cellWidth, 0, cellWidth, n * gridHeight, true);
    return true;
}

bool CTypeIconList::replace(int index, const Bitmap* picture, const Bitmap* mask)
{
    if (!hasIcon(index))
        return false;
    // A missing picture counts as success and leaves the icon unchanged.
    if (!picture || picture->isNull())
        return true;
    images_[std::size_t(index)] = stretched(*picture, width_, height_, false);
    // Without a new mask the old one is dropped, and the icon is then drawn as a full rectangle.
    masks_[std::size_t(index)] = mask && !mask->isNull() ? stretched(*mask, width_, height_, true) : Bitmap();
    return true;
}

void CTypeIconList::draw(DeviceContext& dc, int type, int x, int y, DeviceContext& mem) const
{
    if (!hasIcon(type))
        return;
    const int fw = frame_.width();
    // The frame surrounds the icon: a 16x16 icon with a frame width of 1 takes 18x18 and starts at
    // x + 1, y + 1.
    frame_.paint(dc, x, y, width_ + 2 * fw, height_ + 2 * fw);
    if (!shadow_.isNull()) {
        Bitmap* old = mem.selectBitmap(const_cast<Bitmap*>(&shadow_));
        // Copying a monochrome bitmap to a colour context paints its 0 bits in the text colour and
        // its 1 bits in the background colour, so the text colour set here becomes the shadow's.
        ColorRef oldText = dc.setTextColor(halfwayColour(shadowColour_, dc.bkColor()));
        dc.bitBlt(x + fw, y + fw, width_, height_, mem, 0, type * height_, SRCCOPY);
        dc.setTextColor(oldText);
        mem.selectBitmap(old);
    }
    const Bitmap& picture = images_[std::size_t(type)];
    const Bitmap& m = masks_[std::size_t(type)];
    Bitmap* old = mem.selectBitmap(const_cast<Bitmap*>(&picture));
    // Where the mask is white the row shows through.
    if (masked_ && !m.isNull())
        dc.maskBlt(x + fw, y + fw, width_, height_, mem, 0, 0, m, 0, 0, 0x00AA0029 /* keep */, SRCCOPY);
    else
        dc.bitBlt(x + fw, y + fw, width_, height_, mem, 0, 0, SRCCOPY);
    // The context belongs to the caller and must not keep a bitmap of this list selected.
    mem.selectBitmap(old);
}

} // namespace mox::tree
