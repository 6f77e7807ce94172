/*
 * Holds pixels in an RGB32 QImage and builds such bitmaps from a fill, an image, rows of bits or
 * resource data. Whatever the source, the colour or monochrome flag decides how setPixel() stores
 * a colour: a monochrome bitmap passes it through toMono() first. fromDib() checks the header
 * itself, then lets Qt decode the pixels.
 */
#include "platform/ui/Bitmap.h"

#include "platform/threads/Mechanisms.h"

#include <QBuffer>
#include <QImageReader>

namespace mox::ui {

// A width or height of zero or less gives a null bitmap, which still keeps its monochrome flag.
Bitmap::Bitmap(int width, int height, bool monochrome, ColorRef fill)
    : image_(width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage()), mono_(monochrome)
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
            // For x = 10 this reads byte 1 of the row and shifts by 7 - 2 = 5, the third bit from
            // the left.
            bool set = (bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            b.setPixel(x, y, set ? rgb(255, 255, 255) : 0);
        }
    return b;
}

Bitmap Bitmap::fromDib(const std::uint8_t* data, std::size_t size)
{
    // These little-endian readers do no bounds check, so the size tests below must come before the
    // reads they cover.
    auto u16 = [&](std::size_t o) { return std::uint32_t(data[o] | data[o + 1] << 8); };
    auto u32 = [&](std::size_t o) { return u16(o) | (u16(o + 2) << 16); };
    if (!data || size < 12)
        return {};
    const std::uint32_t headerSize = u32(0);
    if (headerSize < 12 || headerSize > size)
        return {};
    std::uint32_t bitCount = 0, colours = 0, masks = 0;
    if (headerSize == 12) { // the old core header
        bitCount = u16(10);
        colours = bitCount <= 8 ? (1u << bitCount) : 0;
        // From here on colours counts bytes, not entries: 8-bit pixels give 256 * 3 = 768.
        colours *= 3; // entries of 3 bytes
    } else {
        if (headerSize < 40)
            return {};
        bitCount = u16(14);
        const std::uint32_t compression = u32(16);
        const std::uint32_t used = u32(32);
        if (used > 256 && bitCount <= 8)
            return {};
        // A count of zero means the full table for the depth: 4-bit pixels give 16 entries of 4
        // bytes, 64 in all.
        colours = (used ? used : (bitCount <= 8 ? (1u << bitCount) : 0)) * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6)) // bit-field masks follow the header
            masks = compression == 3 ? 12 : 16;
    }
    // The offset counts from the start of the file form, hence the 14: a 40-byte header with a
    // full 4-bit table gives 14 + 40 + 64 = 118. The data has no file header, so the check takes
    // the 14 off again.
    const std::size_t offset = 14 + std::size_t(headerSize) + masks + colours;
    if (offset - 14 > size)
        return {};
    // Qt reads the file form: a 14-byte file header in front of the same bytes.
    QByteArray file;
    file.reserve(qsizetype(size + 14));
    const std::uint32_t fileSize = std::uint32_t(size + 14);
    const char header[14] = {'B',
                             'M',
                             char(fileSize & 0xFF),
                             char((fileSize >> 8) & 0xFF),
                             char((fileSize >> 16) & 0xFF),
                             char(fileSize >> 24),
                             0,
                             0,
                             0,
                             0,
                             char(offset & 0xFF),
                             char((offset >> 8) & 0xFF),
                             char((offset >> 16) & 0xFF),
                             char(offset >> 24)};
    file.append(header, 14);
    file.append(reinterpret_cast<const char*>(data), qsizetype(size));
    // Read as BMP only: a reader left to detect the format first tries every
    // image format plug-in on the bytes, loading each of them.
    QImage image;
    if (mox::sys::MechanismOn(mox::sys::Mechanism::NoImagePluginProbe)) {
        QBuffer buffer(&file);
        QImageReader reader(&buffer, "BMP");
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    } else if (!image.loadFromData(file, "BMP")) {
        return {};
    }
    if (image.isNull())
        return {};
    Bitmap b = fromImage(image);
    // fromImage() returns a colour bitmap. The flag has to be set before the loop, because
    // setPixel() reduces colours to black and white only when it is on.
    if (bitCount == 1) {
        b.mono_ = true;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                b.setPixel(x, y, b.pixel(x, y));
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
    // scanLine() detaches the image, so other QImage copies sharing the pixels stay unchanged.
    // Writes made through image() bypass the monochrome conversion done here.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = toQRgb(mono_ ? toMono(c) : c);
}

ColorRef Bitmap::toMono(ColorRef c)
{
    // The weights add up to 100, so the result stays within 0 to 255. Pure green gives 150 and
    // turns white; pure red gives 76 and turns black.
    int lum = (redOf(c) * 30 + greenOf(c) * 59 + blueOf(c) * 11) / 100;
    return lum >= 128 ? rgb(255, 255, 255) : 0;
}

} // namespace mox::ui
