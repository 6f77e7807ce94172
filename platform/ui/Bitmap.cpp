#include "platform/ui/Bitmap.h"

namespace mox::ui {

namespace {
QRgb toQRgb(ColorRef c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }
ColorRef fromQRgb(QRgb p) { return rgb(qRed(p), qGreen(p), qBlue(p)); }
} // namespace

Bitmap::Bitmap(int width, int height, bool monochrome, ColorRef fill)
    : image_(width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage())
    , mono_(monochrome)
{
    if (!image_.isNull())
        image_.fill(toQRgb(mono_ ? toMono(fill) : fill));
}

Bitmap Bitmap::fromImage(const QImage& image)
{
    Bitmap b;
    b.image_ = image.convertToFormat(QImage::Format_RGB32);
    return b;
}

Bitmap Bitmap::fromMonoBits(int width, int height, const unsigned char* bits, int rowBytes)
{
    Bitmap b(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool set = (bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            b.setPixel(x, y, set ? rgb(255, 255, 255) : 0);
        }
    return b;
}

ColorRef Bitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    return fromQRgb(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void Bitmap::setPixel(int x, int y, ColorRef c)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = toQRgb(mono_ ? toMono(c) : c);
}

ColorRef Bitmap::toMono(ColorRef c)
{
    int lum = (redOf(c) * 30 + greenOf(c) * 59 + blueOf(c) * 11) / 100;
    return lum >= 128 ? rgb(255, 255, 255) : 0;
}

} // namespace mox::ui
