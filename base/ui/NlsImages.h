#pragma once
// Images of the bitmaps, cursors and icons that a language library serves
// (vCNlsResource::loadBitmap, loadCursor, loadNlsIcon). Data that does not
// make an image gives a null result.

#include "base/NlsLanguage.h"
#include "base/NlsResource.h"
#include "platform/ui/Bitmap.h"

#include <QCursor>
#include <QIcon>

namespace Quorin {

mox::ui::Bitmap toBitmap(const HBITMAP& bitmap);
QIcon toIcon(const HICON& icon);
QCursor toCursor(const HCURSOR& cursor);

// The library object of a module that runs no language manager of its own
// (the translation tool, the installation checker): the module's language
// library for the registry's language when one lies beside the module, else
// its own resources as the default module.
//   CNlsModuleImages images(moduleDir + "/Glossa60", &ownResources);
//   HBITMAP types = images.resources().loadBitmap(1002);
class CNlsModuleImages {
public:
    CNlsModuleImages(const CQString& basePath, HINSTANCE own);
    vCNlsResource& resources() { return library_; }

private:
    vCNlsLanguage language_;
    vCNlsResource library_{vCNlsResource::isVersionCheck()};
};

} // namespace Quorin
