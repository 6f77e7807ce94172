/*
 * Finds, checks and loads the resource library for the current language, and reads texts, bitmaps,
 * cursors and icons from it. Its path is the base name, the language code and ".res";
 * getResourceFilename and checkVersion have to come before load, which compares no versions
 * itself, and setImageMode shows that order. Requests go to the loaded library, or to the default
 * module when none is loaded; a loaded library that lacks an entry leads to an exception, not to a
 * second search. The program's version, the check switch and the default module are shared through
 * state(), while the loaded library belongs to one object.
 */
#include "base/NlsResource.h"

#include "base/Nls.h"
#include "base/NlsLanguage.h"
#include "base/NlsResourceAccess.h"
#include "base/NlsThrow.h"

#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"

#include <atomic>
#include <climits>
#include <unistd.h>

namespace Quorin {

namespace {

// Module-wide state, shared by every library object of the module.
struct ModuleState {
    // Atomic on its own; the fields below are plain, so calls that change them must not overlap.
    std::atomic<bool> versionCheck{true};
    // Empty until the program's version has been read, which also marks that programBuild is still
    // unset.
    CQString programVersion;
    std::int32_t programBuild = 0;
    // Not owned: points into programResources or to a module the caller gave and must keep alive.
    HINSTANCE defaultModule = nullptr;
    std::unique_ptr<mox::res::ResourceFile> programResources; // the running program's own
};

ModuleState& state()
{
    static ModuleState s;
    return s;
}

bool fileExists(const CQString& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

// The default module is the running program's built-in resources unless a
// module handle was given; loading them is best effort.
void ensureDefaultModule(const CQString& exePath)
{
    // A module set earlier wins, so the program's own resources are then not read at all.
    ModuleState& s = state();
    if (s.defaultModule != nullptr)
        return;
    try {
        auto resources = std::make_unique<mox::res::ResourceFile>();
        if (nls::loadModuleResources(exePath, *resources) == 0) {
            // Ownership moves into the module state first, because defaultModule keeps only the
            // bare pointer.
            s.programResources = std::move(resources);
            s.defaultModule = s.programResources.get();
        }
    } catch (...) {}
}

// Cuts a text to at most max bytes without splitting a UTF-8 sequence.
void cutText(CQString& text, std::size_t max)
{
    if (text.size() <= max)
        return;
    // Steps back while the first byte to be cut off is a continuation byte (binary 10xxxxxx). With
    // max 5 and "abcd" followed by a two-byte character, text[5] is a continuation byte and
    // text[4] a lead byte, so end becomes 4 and the whole character goes.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

} // namespace

vCNlsResource::vCNlsResource(bool versionCheck)
{
    // Changes the switch for the whole module, not just this object, and must precede the call
    // below, which reads it.
    state().versionCheck = versionCheck;
    if (versionCheck)
        getAndCheckExeVersionInfo();
}

vCNlsResource::~vCNlsResource()
{
    try {
        unload();
    } catch (...) {}
    m_language = nullptr;
}

// The new name must be in place before setImageMode: leaving image mode loads a library at once,
// from m_name. If image mode was already off, nothing is loaded here and the object stays without
// a library.
void vCNlsResource::setName(const CQString& basePath)
{
    unload();
    m_name = basePath;
    setImageMode(false);
    m_changed = true;
}

// Keeps only the pointer, so the language holder must outlive its use here. A library already
// loaded stays in use until the next load or unload.
void vCNlsResource::setLanguage(vCNlsLanguage* language)
{
    m_language = language;
    m_changed = true;
}

// On false, path tells the cause: empty when there is no valid language code, filled in when the
// file is missing.
bool vCNlsResource::getResourceFilename(CQString& path) const
{
    path.clear();
    const CQString code = m_language != nullptr ? m_language->getLanguage() : CQString();
    if (!vCNls::isLanguageCode(code))
        return false;
    path = m_name + code + ".res";
    return fileExists(path);
}

bool vCNlsResource::checkVersion(CQString& programVersion, CQString& libraryVersion, CQString& path)
{
    programVersion.clear();
    libraryVersion.clear();
    path.clear();
    ModuleState& s = state();

    if (s.programVersion.empty()) {
        CQString exe;
        getExeFilename(exe);
        // Done before the switch is tested, so that the default module is there even when versions
        // are not compared.
        ensureDefaultModule(exe);
        if (!s.versionCheck)
            return true;
        CQString version;
        bool parsed = false;
        try {
            getFileVersionInfo(version, exe);
            parsed = parseBuildNumber(version, s.programBuild);
        } catch (...) {
            parsed = false;
        }
        if (!parsed) {
            vCNls::switchOffVersionCheck();
            return false;
        }
        // Stored only after a successful parse, so a failed attempt is not taken for a known
        // version on the next call.
        s.programVersion = version;
        programVersion = version;
    } else {
        programVersion = s.programVersion;
    }
    if (!s.versionCheck)
        return true;

    const CQString code = m_language != nullptr ? m_language->getLanguage() : CQString();
    if (m_name.empty() || !vCNls::isLanguageCode(code))
        return false;
    path = m_name + code + ".res";
    // Exceptions from reading the library's version reach the caller, unlike those for the
    // program's own above; path is already set by then.
    getFileVersionInfo(libraryVersion, path);
    std::int32_t build = 0;
    if (!parseBuildNumber(libraryVersion, build))
        return false;
    return build >= s.programBuild;
}

void vCNlsResource::load()
{
    // Without a valid code the method returns before unload, so the library loaded so far stays.
    const CQString code = m_language != nullptr ? m_language->getLanguage() : CQString();
    if (!vCNls::isLanguageCode(code))
        return;
    const CQString path = m_name + code + ".res";
    unload();
    auto library = std::make_unique<mox::res::ResourceFile>();
    // A damaged or unreadable library counts as not loaded, as a library the
    // platform refuses to map: requests go to the default module.
    if (library->load(path)) {
        m_module = std::move(library);
        m_loaded = true;
    }
    // Runs after a failed load too, so that attached windows are then handed the default module.
    reattach();
}

void vCNlsResource::attachMenu(HWND window, std::uint32_t menuId) { m_windowTexts.attachMenu(window, menuId); }

void vCNlsResource::attachDialog(HWND dialog, std::uint32_t dialogId, bool matchById)
{
    // Attached before the mode changes, since that change can load a library, and load ends with
    // reattach, which should already know this dialog.
    m_windowTexts.attachDialog(dialog, dialogId, matchById);
    setImageMode(true);
}

bool vCNlsResource::detachMenu(HWND window) { return m_windowTexts.detachMenu(window); }
bool vCNlsResource::detachDialog(HWND dialog) { return m_windowTexts.detachDialog(dialog); }

void vCNlsResource::reattach() { m_windowTexts.reattach(m_module ? m_module.get() : getDefaultModule()); }

void vCNlsResource::unload()
{
    m_module.reset();
    m_loaded = false;
}

HINSTANCE vCNlsResource::getModuleHandle()
{
    // Must come before the pointer is taken, as it may replace m_module. The result is null
    // without a loaded library, with no default module in its place, and it dangles after the next
    // unload or load.
    setImageMode(true);
    return m_module.get();
}

void vCNlsResource::setImageMode(bool imageMode)
{
    // Reloads only on a real change of mode. If the file is missing or too old, the mode still
    // changes and the present library stays.
    if (imageMode == m_imageMode)
        return;
    m_imageMode = imageMode;
    CQString path, programVersion, libraryVersion;
    if (getResourceFilename(path) && checkVersion(programVersion, libraryVersion, path))
        load();
}

bool vCNlsResource::isVersionCheck() { return state().versionCheck; }
void vCNlsResource::setVersionCheck(bool on) { state().versionCheck = on; }
// Null makes the next ensureDefaultModule load the program's own resources again.
void vCNlsResource::setDefaultModule(HINSTANCE module) { state().defaultModule = module; }
HINSTANCE vCNlsResource::getDefaultModule() { return state().defaultModule; }

CQString& vCNlsResource::getExeFilename(CQString& path)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0)
        NLS_THROW(ExeNotFound, 15, "own running exe was not found", "vCNlsResource::getExeFilename 15");
    // readlink writes no terminating zero, so the length has to be passed.
    path.assign(buffer, static_cast<std::size_t>(length));
    return path;
}

CQString& vCNlsResource::getFileVersionInfo(CQString& version, const CQString& path)
{
    std::int32_t error = 0;
    const std::uint32_t size = nls::versionInfoSize(path, error);
    if (size == 0)
        NLS_THROW(OperatingSystemException, error, "::GetFileVersionInfoSize", "vCNlsResource::getFileVersionInfo 2");
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        NLS_THROW(MemoryException, 3, "pbVersionInfo", "vCNlsResource::getFileVersionInfo 3");
    }
    if (const std::int32_t e = nls::readVersionInfo(path, buffer); e != 0)
        NLS_THROW(OperatingSystemException, e, "::GetFileVersionInfo", "vCNlsResource::getFileVersionInfo 4");
    std::uint16_t parts[4] = {};
    if (const std::int32_t e = nls::queryFileVersion(buffer, parts); e != 0)
        NLS_THROW(OperatingSystemException, e, "::VerQueryValue", "vCNlsResource::getFileVersionInfo 5");
    version = std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "."
              + std::to_string(parts[3]);
    return version;
}

bool vCNlsResource::parseBuildNumber(const CQString& text, std::int32_t& build)
{
    build = 0;
    std::int64_t groups[4] = {};
    std::size_t group = 0;
    bool digitSeen = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (group >= 4)
                return false;
            groups[group] = groups[group] * 10 + (c - '0');
            // Tested after each digit, so a group never exceeds INT32_MAX before it is multiplied
            // by ten, and the 64-bit value cannot overflow.
            if (groups[group] > INT32_MAX)
                return false;
            digitSeen = true;
        } else if (c == '.') {
            if (!digitSeen)
                return false;
            ++group;
            digitSeen = false;
        } else {
            return false;
        }
    }
    if (group != 3 || !digitSeen)
        return false;
    build = static_cast<std::int32_t>(groups[2]);
    return true;
}

void vCNlsResource::getAndCheckExeVersionInfo()
{
    // Does nothing once one object has read the version, as the result serves the whole module.
    ModuleState& s = state();
    if (!s.versionCheck || !s.programVersion.empty())
        return;
    CQString exe;
    getExeFilename(exe);
    ensureDefaultModule(exe);
    try {
        CQString version;
        getFileVersionInfo(version, exe);
        s.programVersion = version;
        parseBuildNumber(version, s.programBuild);
    } catch (const vCNlsException::OperatingSystemException& e) {
        // Other system errors leave through the constructor, so the object is then not created.
        if (e.getErrorCode() != ErrorResourceDataNotFound && e.getErrorCode() != ErrorResourceTypeNotFound)
            throw;
        // A program without version information runs without the check.
        vCNls::switchOffVersionCheck();
    }
}

CQString& vCNlsResource::loadNlsText(CQString& out, std::uint32_t id)
{
    const bool own = m_module != nullptr;
    const mox::res::ResourceFile* source = own ? m_module.get() : state().defaultModule;
    // Stays in force when there is no source to ask; otherwise readText can replace it.
    std::int32_t error = ErrorResourceNameNotFound;
    if (source != nullptr && nls::readText(*source, id, out, error)) {
        cutText(out, MaxTextLength);
        return out;
    }
    // The final 1 or 2 in the method tag tells whether the library or the default module was
    // searched; the image loaders below do the same.
    if (own)
        NLS_THROW(OperatingSystemException, error, "::LoadString", "vCNlsResource::loadNlsText 1");
    NLS_THROW(OperatingSystemException, error, "::LoadString", "vCNlsResource::loadNlsText 2");
}

namespace {

// The library's module when one is loaded, else the default module; own tells which.
const mox::res::ResourceFile* imageSource(const std::unique_ptr<mox::res::ResourceFile>& module, bool& own)
{
    own = module != nullptr;
    return own ? module.get() : state().defaultModule;
}

// The bytes are moved into the new object, so an image stays valid after its library is unloaded.
// No data gives null, which the callers turn into an exception.
std::shared_ptr<const vCNlsImage> image(std::optional<std::vector<std::uint8_t>> data)
{
    if (!data)
        return nullptr;
    auto out = std::make_shared<vCNlsImage>();
    out->data = std::move(*data);
    return out;
}

} // namespace

HBITMAP vCNlsResource::loadBitmap(std::uint32_t id)
{
    bool own = false;
    const mox::res::ResourceFile* source = imageSource(m_module, own);
    if (source)
        if (HBITMAP bitmap = image(nls::readBitmap(*source, id)))
            return bitmap;
    if (own)
        NLS_THROW(OperatingSystemException, ErrorResourceNameNotFound, "::LoadBitmap", "vCNlsResource::loadBitmap 1");
    NLS_THROW(OperatingSystemException, ErrorResourceNameNotFound, "::LoadBitmap", "vCNlsResource::loadBitmap 2");
}

HCURSOR vCNlsResource::loadCursor(std::uint32_t id)
{
    bool own = false;
    const mox::res::ResourceFile* source = imageSource(m_module, own);
    // The last argument is true for cursors and false for icons; both are read by the same
    // function.
    if (source)
        if (HCURSOR cursor = image(nls::readIconFile(*source, id, true)))
            return cursor;
    if (own)
        NLS_THROW(OperatingSystemException, ErrorResourceNameNotFound, "::LoadCursor", "vCNlsResource::loadCursor 1");
    NLS_THROW(OperatingSystemException, ErrorResourceNameNotFound, "::LoadCursor", "vCNlsResource::loadCursor 2");
}

HICON vCNlsResource::loadNlsIcon(std::uint32_t id)
{
    bool own = false;
    const mox::res::ResourceFile* source = imageSource(m_module, own);
    if (source)
        if (HICON icon = image(nls::readIconFile(*source, id, false)))
            return icon;
    if (own)
        NLS_THROW(OperatingSystemException, ErrorResourceNameNotFound, "::LoadIcon", "vCNlsResource::loadNlsIcon 1");
    NLS_THROW(OperatingSystemException, ErrorResourceNameNotFound, "::LoadIcon", "vCNlsResource::loadNlsIcon 2");
}

} // namespace Quorin
