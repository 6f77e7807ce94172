#pragma once
// vCNlsResource: one language resource library of one module, the file
// <base path><language code>.res (for example /opt/mox/Mox5DEU.res), read as
// data and never loaded as code. It checks the library's version against the
// running program's, loads and unloads it and serves its texts; while none is
// loaded, texts come from the default module (the resources built into the
// module itself).

#include "base/NlsText.h"
#include "base/NlsWindowTexts.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mox::res {
class ResourceFile;
}

namespace Quorin {

class vCNlsLanguage;

// A module handle: the resources of a loaded language library or the ones
// built into a module. Valid while the library stays loaded.
using HINSTANCE = const mox::res::ResourceFile*;

// A bitmap, cursor or icon that a library served, owned by the caller and
// independent of the library: a bitmap as the device-independent bitmap of
// its resource, a cursor or icon as the .cur / .ico file of its group
// (base/ui/NlsImages.h makes images of them).
struct vCNlsImage {
    std::vector<std::uint8_t> data;
};
using HBITMAP = std::shared_ptr<const vCNlsImage>;
using HCURSOR = std::shared_ptr<const vCNlsImage>;
using HICON = std::shared_ptr<const vCNlsImage>;

class vCNlsResource {
public:
    // Error codes that OperatingSystemException carries, with the values the
    // platform uses so callers can tell the cases apart.
    static constexpr std::int32_t ErrorFileNotFound = 2;
    static constexpr std::int32_t ErrorInvalidData = 13;
    static constexpr std::int32_t ErrorInsufficientBuffer = 122;
    static constexpr std::int32_t ErrorResourceDataNotFound = 1812;
    static constexpr std::int32_t ErrorResourceTypeNotFound = 1813;
    static constexpr std::int32_t ErrorResourceNameNotFound = 1814;
    static constexpr std::size_t MaxTextLength = 999;

    explicit vCNlsResource(bool versionCheck);
    ~vCNlsResource();
    vCNlsResource(const vCNlsResource&) = delete;
    vCNlsResource& operator=(const vCNlsResource&) = delete;

    void setName(const CQString& basePath);
    CQString getName() const { return m_name; }
    void setLanguage(vCNlsLanguage* language);
    vCNlsLanguage* getNlsLanguage() const { return m_language; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    std::int32_t getReferenceCount() const { return m_referenceCount; }
    void setReferenceCount(std::int32_t count) { m_referenceCount = count; }
    bool isLoaded() const { return m_loaded; }

    // path = base path + language code + ".res"; true when the file exists.
    // A current code that is not a language code builds no path (path empty, false).
    bool getResourceFilename(CQString& path) const;
    // True when the library's build number (third version number) is not
    // lower than the program's, or the check is off.
    bool checkVersion(CQString& programVersion, CQString& libraryVersion, CQString& path);
    void load();
    void unload();
    HINSTANCE getModuleHandle();
    bool isImageMode() const { return m_imageMode; }
    void setImageMode(bool imageMode);

    static bool isVersionCheck();
    static void setVersionCheck(bool on);
    static void setDefaultModule(HINSTANCE module);
    static HINSTANCE getDefaultModule();
    static CQString& getExeFilename(CQString& path);
    // The file version of a language library (.res) or of a program or module
    // (its built-in resources) as "a.b.c.d".
    static CQString& getFileVersionInfo(CQString& version, const CQString& path);
    static bool parseBuildNumber(const CQString& text, std::int32_t& build);
    static void getAndCheckExeVersionInfo();

    // Menus and dialogs whose texts follow every load of the library
    // (NlsWindowTexts.h). Attaching a dialog switches to image mode, which
    // loads a library that was in data-file mode and so applies at once.
    void attachMenu(HWND window, std::uint32_t menuId);
    void attachDialog(HWND dialog, std::uint32_t dialogId, bool matchById);
    bool detachMenu(HWND window);
    bool detachDialog(HWND dialog);
    // Called by load after every load attempt: the library's resources, else the default module's.
    void reattach();

    // The text of string id from the library, else from the default module;
    // at most MaxTextLength bytes. A missing or empty text throws.
    CQString& loadNlsText(CQString& out, std::uint32_t id);
    // Bitmap, cursor group or icon group of the id (its low 16 bits) from the
    // library, else from the default module. A missing or damaged one throws
    // OperatingSystemException, site 1 for the library, 2 for the default module.
    HBITMAP loadBitmap(std::uint32_t id);
    HCURSOR loadCursor(std::uint32_t id);
    HICON loadNlsIcon(std::uint32_t id);

private:
    CQString m_name;
    bool m_changed = true;
    std::int32_t m_referenceCount = 0;
    vCNlsLanguage* m_language = nullptr; // not owned
    bool m_loaded = false;
    bool m_imageMode = false;
    std::unique_ptr<mox::res::ResourceFile> m_module;
    vCNlsWindowTexts m_windowTexts;
};

} // namespace Quorin
