/*
 * Collects version numbers, texts and last-write times of up to two files, and looks up component
 * server files in the class registry. read() clears the earlier results, runs readVersionInfo() on
 * the first file and then, for the FileVersion2 item alone, on the second, and adds 100 or 200 to
 * a failing code. readVersionInfo() loads the file's resources, picks a string table by the user's
 * locale and fills the members behind the getters. Version numbers come from the fixed block if
 * there is one, else from text parsed by CVersion4. Items stored before a failure stay in the
 * object.
 */
#include "base/VersionInfo.h"

#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"
#include "platform/resources/ElfSection.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/VersionInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;

// Moves the Unix time to the 1601 epoch and scales it to 100-nanosecond steps, so 1970-01-01 00:00
// UTC becomes 116444736000000000. A remainder below 100 nanoseconds is cut off. On failure time
// keeps its old value.
bool lastWriteTime(const char* path, std::int64_t& time)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool ok = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (ok)
        time = (static_cast<std::int64_t>(status.st_mtim.tv_sec) + kEpochDifference) * 10000000LL
               + status.st_mtim.tv_nsec / 100;
    return ok;
}

// The parts widen from unsigned 16 bits, so each lies in 0 to 65535 and the version counts as set
// afterwards, even for 0.0.0.0.
void setVersion(CVersion4& version, const std::array<std::uint16_t, 4>& parts)
{
    version.Set(parts[0], parts[1], parts[2], parts[3]);
}

// Index -1 starts the parse at the last character and walks left: "version 5.1" stops at the "n"
// and yields 5.1.0.0. An empty text returns false and leaves version as it was.
bool parseVersionText(const CQString& text, CVersion4& version)
{
    CVersionScan scan;
    scan.separator = '.';
    return version.FromString(text, scan, -1);
}

} // namespace

CVersionInfo::CVersionInfo() = default;
CVersionInfo::~CVersionInfo() = default;

void CVersionInfo::clear()
{
    for (auto* field :
         {&m_fileDescription, &m_productName, &m_legalCopyright, &m_comments, &m_legalTrademarks, &m_companyName})
        field->reset();
    m_productVersion.Clear();
    m_fileVersion.Clear();
    m_fileVersion2.Clear();
}

// The copy ends at the first NUL within the n characters. The field is reset before source is
// read, so source must not point into the field's own text.
void CVersionInfo::setString(std::optional<CQString>& field, const char* source, std::size_t n)
{
    field.reset();
    if (source != nullptr && n != 0)
        field = CQString(source, ::strnlen(source, n));
}

std::uint16_t CVersionInfo::languageIdOf(const CQString& locale)
{
    // Primary language ids and, per country, the sublanguage (1 when not listed).
    struct Language {
        const char* code;
        std::uint16_t primary;
    };
    static const Language languages[] = {{"de", 0x07}, {"en", 0x09}, {"fr", 0x0C}, {"it", 0x10}, {"es", 0x0A},
                                         {"nl", 0x13}, {"pl", 0x15}, {"cs", 0x05}, {"da", 0x06}, {"sv", 0x1D},
                                         {"pt", 0x16}, {"ru", 0x19}, {"hu", 0x0E}, {"fi", 0x0B}, {"nb", 0x14}};
    struct Country {
        const char* code;
        std::uint16_t primary;
        std::uint16_t sub;
    };
    static const Country countries[] = {{"CH", 0x07, 2}, {"AT", 0x07, 3}, {"LU", 0x07, 4}, {"LI", 0x07, 5},
                                        {"GB", 0x09, 2}, {"AU", 0x09, 3}, {"CA", 0x09, 4}, {"BE", 0x0C, 2},
                                        {"CA", 0x0C, 3}, {"CH", 0x0C, 4}, {"CH", 0x10, 2}, {"BE", 0x13, 2},
                                        {"BR", 0x16, 1}, {"PT", 0x16, 2}};
    // "de_CH.UTF-8" gives language "de" and country "CH", hence sublanguage 2 and (2 << 10) | 0x07
    // = 0x0807. Without any of the three delimiters the whole text is the language.
    const CQString language = locale.substr(0, locale.find_first_of("_.@"));
    for (const Language& l : languages) {
        if (language != l.code)
            continue;
        std::uint16_t sub = 1;
        const std::size_t underscore = locale.find('_');
        if (underscore != CQString::npos) {
            const CQString country = locale.substr(underscore + 1, 2);
            // A country can occur under several languages, so the primary id must match too: CH is
            // 2 for German but 4 for French. An unlisted pair keeps 1, which is how "en_US"
            // becomes 0x0409.
            for (const Country& c : countries)
                if (c.primary == l.primary && country == c.code)
                    sub = c.sub;
        }
        return static_cast<std::uint16_t>((sub << 10) | l.primary);
    }
    return 0x0409;
}

std::uint16_t CVersionInfo::userDefaultLanguage()
{
    // The first variable that is set and not empty decides alone: LC_ALL=C gives 0x0409 even when
    // LANG names German.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return languageIdOf(value);
    }
    return 0x0409;
}

int CVersionInfo::chooseTranslation(const std::vector<Translation>& list, std::uint16_t userLanguage)
{
    // Only an exact match ends the loop early; the fallbacks are just remembered, because a better
    // entry may follow. For user 0x0807 and the list 0x0409, 0x0407, english becomes 0 and
    // samePrimary 1, and 1 is returned.
    int samePrimary = -1;
    int english = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::uint16_t language = list[i].language;
        if (language == userLanguage)
            return static_cast<int>(i);
        if (samePrimary < 0 && (language & 0x3FF) == (userLanguage & 0x3FF))
            samePrimary = static_cast<int>(i);
        if (english < 0 && (language & 0x3FF) == 0x09)
            english = static_cast<int>(i);
    }
    if (samePrimary >= 0)
        return samePrimary;
    if (english >= 0)
        return english;
    return list.empty() ? -1 : 0;
}

std::int32_t CVersionInfo::readVersionInfo(std::uint32_t mask, const CQString& path)
{
    const std::uint16_t userLanguage = userDefaultLanguage();
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
        return NoFile;

    // A program or module without resource data has no version information;
    // a library that cannot be read as resources is unreadable.
    mox::res::ResourceFile resources;
    if (!mox::res::loadResourcesOfFile(path, resources))
        return mox::res::isElfFile(path) ? NoVersionInfo : Unreadable;
    // Points into resources, which must therefore outlive it and stay unchanged. The first version
    // entry wins.
    const mox::res::ResourceEntry* entry = nullptr;
    for (std::size_t i = 0; i < resources.count() && entry == nullptr; ++i)
        if (resources.entry(i).type == mox::res::ResId(mox::res::ResType::Version))
            entry = &resources.entry(i);
    if (entry == nullptr)
        return NoVersionInfo;
    mox::res::VersionInfo info;
    if (!info.parse(entry->data))
        return Unreadable;

    // Prefix of the string table: the translation the user's language chooses.
    CQString prefix = "\\StringFileInfo\\00000000\\";
    std::vector<Translation> list;
    for (const mox::res::Translation& t : info.translations())
        list.push_back({t.language, t.codePage});
    // The table name is four hex digits each for language and code page: 0x0407 with 0x04B0 gives
    // "040704b0", which fits the buffer with its end mark. An empty list keeps the prefix of
    // zeros.
    if (const int chosen = chooseTranslation(list, userLanguage); chosen >= 0) {
        char table[16];
        std::snprintf(table, sizeof table, "%04x%04x", list[static_cast<std::size_t>(chosen)].language,
                      list[static_cast<std::size_t>(chosen)].codePage);
        prefix = CQString("\\StringFileInfo\\") + table + "\\";
    }
    auto textOf = [&](const char* name) { return info.queryText(prefix + name); };

    std::int32_t code = Ok;
    if ((mask & (ProductVersion | FileVersion | FileVersion2)) != 0) {
        if (const std::optional<mox::res::FixedFileInfo> fixed = info.fixedInfo()) {
            if (mask & ProductVersion)
                setVersion(m_productVersion, fixed->productVersion());
            if (mask & FileVersion)
                setVersion(m_fileVersion, fixed->fileVersion());
            if (mask & FileVersion2)
                setVersion(m_fileVersion2, fixed->fileVersion());
        } else {
            // A missing product version is only noted here, so that the file version is still
            // read. If that is missing too, its code 11 is returned instead of 10.
            if (mask & ProductVersion) {
                const std::optional<std::string> text = textOf("ProductVersion");
                if (!text)
                    code = NoProductVersion;
                else if (!text->empty())
                    parseVersionText(*text, m_productVersion);
            }
            if (mask & (FileVersion | FileVersion2)) {
                const std::optional<std::string> text = textOf("FileVersion");
                if (!text)
                    return NoFileVersion;
                if (!text->empty()) {
                    if (mask & FileVersion)
                        parseVersionText(*text, m_fileVersion);
                    if (mask & FileVersion2)
                        parseVersionText(*text, m_fileVersion2);
                }
            }
            if (code != Ok)
                return code;
        }
    }

    // The rows are read in this order and the first missing text ends the method. With all six
    // requested and no Comments, the result is 15: the three texts before it are stored, company
    // name and trademarks are not reached.
    const struct {
        std::uint32_t bit;
        const char* name;
        std::int32_t missing;
        std::optional<CQString>* field;
    } texts[] = {
        {FileDescription, "FileDescription", NoFileDescription, &m_fileDescription},
        {ProductName, "ProductName", NoProductName, &m_productName},
        {LegalCopyright, "LegalCopyright", NoLegalCopyright, &m_legalCopyright},
        {Comments, "Comments", NoComments, &m_comments},
        {CompanyName, "CompanyName", NoCompanyName, &m_companyName},
        {LegalTrademarks, "LegalTrademarks", NoLegalTrademarks, &m_legalTrademarks},
    };
    for (const auto& t : texts) {
        if ((mask & t.bit) == 0)
            continue;
        const std::optional<std::string> value = textOf(t.name);
        if (!value)
            return t.missing;
        // A text that is present but empty is no error, yet its length 0 leaves the field unset,
        // so the getter returns null.
        setString(*t.field, value->c_str(), value->size());
    }
    return Ok;
}

std::int32_t CVersionInfo::read(const char* file1, const char* file2, std::uint32_t mask)
{
    clear();
    m_errorCode = Ok;
    const CQString first = file1 != nullptr ? file1 : "";
    // 0x7EC covers the bits 0x4, 0x8 and 0x20 to 0x400, leaving out both file times and
    // FileVersion2. A request for only those three skips the first file's resources. A null file1
    // has become an empty path, which fails here as 101.
    if ((mask & 0x7EC) != 0) {
        m_errorCode = readVersionInfo(mask, first);
        if (m_errorCode != Ok)
            return m_errorCode += 100;
    }
    if ((mask & FileTime1) && !lastWriteTime(first.c_str(), m_fileTime1))
        m_errorCode = 100 + NoFileTime;
    if (file2 != nullptr) {
        if (mask & FileVersion2) {
            // Passing this single bit keeps the second file from replacing texts and versions read
            // from the first.
            m_errorCode = readVersionInfo(FileVersion2, file2);
            if (m_errorCode != Ok)
                return m_errorCode += 200;
        }
        if ((mask & FileTime2) && !lastWriteTime(file2, m_fileTime2))
            m_errorCode = 200 + NoFileTime;
    }
    return m_errorCode;
}

// The class id is read before the server key is opened, so clsid can already be filled when the
// result is false.
bool GetComServerPath(const char* progId, CRegistryValue& clsid, CRegistryValue& path)
{
    if (progId == nullptr || *progId == '\0')
        return false;
    const CRegistryKey server(progId, mox::reg::HKEY_CLASSES_ROOT);
    if (!server.Exists())
        return false;
    server.ReadOrWriteDefault(clsid, "CLSID");
    // Without a class id there is no class key to open (an empty name would
    // name the CLSID key itself).
    const char* id = clsid.GetString();
    if (id == nullptr || *id == '\0')
        return false;
    const CRegistryKey classes("CLSID", mox::reg::HKEY_CLASSES_ROOT);
    const mox::reg::HKEY key = classes.OpenPath(mox::reg::KEY_READ, id, "InprocServer32");
    if (key == 0)
        return false;
    return CRegistryKey::ReadDefaultValue(path, key);
}
