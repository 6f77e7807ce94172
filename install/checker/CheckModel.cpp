/*
 * Finds the main program through the registry, derives from its version which components should be
 * installed, and supplies the texts and measurements for showing them. Fill builds the rows that
 * Layout and Details then read, so a row index holds only until the next Fill. Details goes back
 * to the file on disk at each call rather than using the version kept in the row. Register stands
 * apart: it touches no rows, and its result tells the caller whether a refill is due.
 */
#include "install/checker/CheckModel.h"

#include "base/LocalTime.h"
#include "base/VersionInfo.h"
#include "install/checker/CheckerIds.h"
#include "platform/automation/HResult.h"
#include "platform/automation/ObjectMap.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/VersionInfo.h"
#include "platform/system/Administrator.h"
#include "platform/system/ProcessFinder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

std::string CheckerText(std::uint32_t id)
{
    std::string text;
    if (!mox::res::loadOwnModuleString(id, text))
        return {};
    return text;
}

bool ReadInstallPath(std::string& path)
{
    const CRegistryKey key("Software\\Dorvan\\Mox\\InstallPath", mox::reg::HKEY_LOCAL_MACHINE);
    if (!key.Exists())
        return false;
    CRegistryValue value;
    if (!key.ReadOrWriteDefault(value))
        return false;
    const char* text = value.GetString();
    path = text ? text : "";
    return !path.empty();
}

bool IsMainProgramRunning()
{
    // The main program has no extension on this platform.
    return CProcessFinder().FindProcess("Mox5*") != 0;
}

int IsAdministrator() { return mox::sys::isAdministrator() ? 1 : 0; }

void CCheckModel::Fill()
{
    m_rows.clear();
    std::string path;
    if (!ReadInstallPath(path))
        return;
    // The main program must be located before the table is built, since BuildComponentTable takes
    // the version that Locate puts into Found. It is also pushed first, and CCheckPage::Reregister
    // relies on index 0 being its row.
    CComponentRow main = CComponentRow::ForMainProgram(path);
    main.Locate();
    m_rows.push_back(main);
    for (const CExpectedComponent& component : BuildComponentTable(main.Found())) {
        CComponentRow row = CComponentRow::ForComponent(component);
        row.Locate();
        m_rows.push_back(row);
    }
}

CComponentRow::Columns CCheckModel::Layout(const std::function<int(const std::string&)>& textWidth,
                                           int headerWidths[4]) const
{
    // Works on a copy, as the caller still needs the bare header widths afterwards. Widths of 100,
    // 40, 40 and 60 with no wider row text give starts at 0, 104, 148 and 192. The name column
    // keeps its header's width, since names are not measured.
    int w[4] = {headerWidths[0], headerWidths[1], headerWidths[2], headerWidths[3]};
    CQString text;
    for (const CComponentRow& row : m_rows) {
        row.Minimum().ToString(text);
        w[1] = std::max(w[1], textWidth(text));
        row.Maximum().ToString(text);
        w[2] = std::max(w[2], textWidth(text));
        w[3] = std::max(w[3], textWidth(row.FoundText()));
    }
    CComponentRow::Columns columns;
    columns.x[0] = 0;
    columns.x[1] = w[0] + 4;
    columns.x[2] = w[0] + w[1] + 8;
    columns.x[3] = w[0] + w[1] + w[2] + 12;
    return columns;
}

namespace {

// The string's "%s" replaced by the value (the value is never a format).
std::string withValue(std::uint32_t id, const std::string& value)
{
    std::string text = CheckerText(id);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

std::string formatted(const char* format, int a, int b, int c = 0, int d = 0)
{
    // Four ints of at most 11 characters and the 20 fixed characters of the longest format used
    // here come to 64, so nothing is cut. Formats with two or three places ignore the surplus
    // arguments.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

} // namespace

std::vector<std::string> CCheckModel::Details(int index) const
{
    if (index < 0 || index >= int(m_rows.size()))
        return {};
    const CComponentRow& row = m_rows[std::size_t(index)];
    const std::string file = row.FilePath();
    std::vector<std::string> lines;
    lines.push_back(withValue(IDS_PATH, row.Path()));
    if (row.NamesNoProgram())
        lines.push_back(CheckerText(IDS_NO_PROGRAM_DETAIL));

    struct stat st {};
    // A failed stat adds its reason but does not end the method: the version and date steps still
    // run and add their own lines. ENOTDIR counts as not found because a parent in the path is no
    // directory.
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            lines.push_back(CheckerText(IDS_NOT_FOUND));
        else if (errno == EACCES)
            lines.push_back(CheckerText(IDS_NO_ACCESS));
        else
            lines.push_back("? Error");
    }
    mox::res::VersionInfo info;
    const bool hasVersion = mox::res::versionInfoOfFile(file, info);
    if (!hasVersion)
        lines.push_back(CheckerText(IDS_NO_VERSION_INFO));

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat opened {};
    // The date needs a file that can be opened for reading, so one that stat finds but open
    // refuses gets the no-date line. fstat can fail with fd open, hence the separate close below.
    if (fd < 0 || ::fstat(fd, &opened) != 0) {
        lines.push_back(CheckerText(IDS_NO_BUILD_DATE));
    } else {
        // The last-write time in the user's long date and time form.
        lines.push_back(withValue(IDS_BUILT, mox::base::FormatLocalTime(opened.st_mtime, "%c")));
    }
    if (fd >= 0)
        ::close(fd);
    if (!hasVersion)
        return lines;

    // The string table as the translation tool chooses it.
    std::string prefix = "\\StringFileInfo\\00000000\\";
    std::vector<CVersionInfo::Translation> list;
    for (const mox::res::Translation& t : info.translations())
        list.push_back({t.language, t.codePage});
    if (const int chosen = CVersionInfo::chooseTranslation(list, CVersionInfo::userDefaultLanguage()); chosen >= 0) {
        char table[16];
        // Language 0x0409 with code page 0x04b0 gives "040904b0", the key of the string table; the
        // zero padding keeps each half at four digits. Without a chosen translation the prefix
        // stays at 00000000.
        std::snprintf(table, sizeof table, "%04x%04x", list[std::size_t(chosen)].language,
                      list[std::size_t(chosen)].codePage);
        prefix = std::string("\\StringFileInfo\\") + table + "\\";
    }
    auto value = [&](const char* name) { return info.queryText(prefix + name); };

    std::string productVersion;
    std::string fileVersion;
    if (const auto fixed = info.fixedInfo()) {
        const auto p = fixed->productVersion();
        productVersion = fixed->productVersionLS != 0 ? formatted("%d.%d.%d.%d ", p[0], p[1], p[2], p[3])
                                                      : formatted("%d.%d ", p[0], p[1]);
        const auto f = fixed->fileVersion();
        fileVersion = f[3] != 0 ? formatted("%d.%d (Build %d / Patch %d) ", f[0], f[1], f[2], f[3])
                                : formatted("%d.%d (Build %d) ", f[0], f[1], f[2]);
    } else {
        productVersion = value("ProductVersion").value_or("");
        fileVersion = value("FileVersion").value_or("");
    }
    lines.push_back(withValue(IDS_FILE_VERSION, fileVersion));
    if (const auto description = value("FileDescription"); description && !description->empty())
        lines.push_back(withValue(IDS_FILE_DESCRIPTION, *description));
    // The version line hangs on the ProductName entry: present but empty it still yields the
    // version, absent it yields neither line.
    if (const auto product = value("ProductName")) {
        if (!product->empty())
            lines.push_back(withValue(IDS_PRODUCT_NAME, *product));
        lines.push_back(withValue(IDS_PRODUCT_VERSION, productVersion));
    }
    if (const auto copyright = value("LegalCopyright"))
        lines.push_back(withValue(IDS_COPYRIGHT, *copyright));
    return lines;
}

CCheckModel::Registration CCheckModel::Register(const std::string& modulePath)
{
    Registration r;
    // The module stays loaded until the checker ends, as its registration
    // may have handed out addresses of its own.
    void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves function symbols during dlopen, so a module with missing functions fails
    // here instead of in the middle of its registration. In both early returns called stays false,
    // and the page leaves its list alone.
    if (module == nullptr) {
        r.text = modulePath;
        r.caption = "LoadLibrary Failed";
        return r;
    }
    auto entry = reinterpret_cast<mox::com::DllRegisterServerFn>(::dlsym(module, "DllRegisterServer"));
    if (entry == nullptr) {
        r.text = modulePath;
        r.caption = "DllRegisterServer() not found";
        return r;
    }
    // Unsigned, so that failure codes match the case labels and print as eight hex digits:
    // -2147418113 becomes 0x8000FFFF. called is set whatever the code says, since a failed
    // registration may have changed entries too.
    const std::uint32_t result = static_cast<std::uint32_t>(entry());
    r.called = true;
    r.caption = "DllRegisterServer";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", result);
    switch (result) {
    case 0:
        r.text = modulePath + "\nSuccesfull registered";
        break;
    case 0x8000FFFF:
        r.text = modulePath + "\n" + code + ":E_UNEXPECTED\nUnexpected Error";
        break;
    case 0x80040200:
        r.text = modulePath + "\n" + code
                 + ":SELFREG_E_TYPELIB\nThe server was unable to complete the registration of all the type "
                   "libraries used by its classes.";
        break;
    case 0x80040201:
        r.text = modulePath + "\n" + code
                 + ":SELFREG_E_CLASS\nThe server was unable to complete the registration of all the object classes";
        break;
    case 0x8007000E:
        r.text = modulePath + "\n" + code + ":E_OUTOFMEMORY\nOut of Memory Error";
        break;
    default:
        r.text = modulePath + "\n" + code + ":unknown Error";
        break;
    }
    return r;
}
