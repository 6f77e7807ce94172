#include "base/ui/NlsImages.h"

#include "base/Nls.h"

#include <QImage>
#include <QPixmap>

namespace Quorin {

mox::ui::Bitmap toBitmap(const HBITMAP& bitmap)
{
    return bitmap ? mox::ui::Bitmap::fromDib(bitmap->data.data(), bitmap->data.size()) : mox::ui::Bitmap();
}

QIcon toIcon(const HICON& icon)
{
    QIcon out;
    if (!icon)
        return out;
    // Every size of the group, as the image reader finds them in the file.
    const QByteArray bytes(reinterpret_cast<const char*>(icon->data.data()), qsizetype(icon->data.size()));
    QImage image;
    if (image.loadFromData(bytes, "ICO"))
        out.addPixmap(QPixmap::fromImage(image));
    return out;
}

QCursor toCursor(const HCURSOR& cursor)
{
    if (!cursor || cursor->data.size() < 22)
        return QCursor();
    const QByteArray bytes(reinterpret_cast<const char*>(cursor->data.data()), qsizetype(cursor->data.size()));
    QImage image;
    if (!image.loadFromData(bytes, "CUR"))
        return QCursor();
    // The hot spot of the first image stands in the file's directory.
    const int x = cursor->data[10] | cursor->data[11] << 8;
    const int y = cursor->data[12] | cursor->data[13] << 8;
    return QCursor(QPixmap::fromImage(image), x, y);
}

CNlsModuleImages::CNlsModuleImages(const CQString& basePath, HINSTANCE own)
{
    vCNlsResource::setDefaultModule(own);
    language_.setLanguage(vCNls::readRegistryLanguage());
    library_.setName(basePath);
    library_.setLanguage(&language_);
    CQString path, programVersion, libraryVersion;
    try {
        if (library_.getResourceFilename(path) && library_.checkVersion(programVersion, libraryVersion, path))
            library_.load();
    } catch (...) {
        // a library whose version cannot be read is not used
    }
}

} // namespace Quorin
