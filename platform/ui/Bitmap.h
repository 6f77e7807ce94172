#pragma once
// A bitmap that a memory device context can draw into or blit from: colour
// (24-bit) or monochrome. Monochrome bitmaps keep black (0) and white (1)
// pixels only; blits between the two kinds convert with the text and
// background colours of the device contexts, as the controls' masks and
// shadows expect.

#include "platform/ui/Gdi.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace mox::ui {

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, bool monochrome = false, ColorRef fill = 0);
    // Takes a colour copy of the image (alpha is dropped).
    static Bitmap fromImage(const QImage& image);
    // A monochrome bitmap from rows of bits, the most significant bit of each
    // byte leftmost, rowBytes bytes per row (padded as the source format pads).
    static Bitmap fromMonoBits(int width, int height, const unsigned char* bits, int rowBytes);
    // A bitmap resource's data (a device-independent bitmap: info header,
    // colour table, pixels, as RT_BITMAP holds it). 1-bit pixels give a
    // monochrome bitmap. Null for data that is not such a bitmap.
    static Bitmap fromDib(const std::uint8_t* data, std::size_t size);

    bool isNull() const { return image_.isNull(); }
    bool isMonochrome() const { return mono_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    ColorRef pixel(int x, int y) const; // black for a point outside
    void setPixel(int x, int y, ColorRef c);

    // The pixels as RGB32; a monochrome bitmap holds only black and white.
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // Nearest of black and white, as a monochrome surface stores a colour.
    static ColorRef toMono(ColorRef c);
    // A colour as the pixels hold it and back.
    static QRgb toQRgb(ColorRef c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }
    static ColorRef fromQRgb(QRgb p) { return rgb(qRed(p), qGreen(p), qBlue(p)); }

private:
    QImage image_;
    bool mono_ = false;
};

} // namespace mox::ui
