#pragma once
// CVersionInfo: the version information of one or two files (a program or
// module through its built-in resources, or a language library), item by item
// as a request mask asks: the fixed version numbers, texts of the string table
// and the files' last-write times. The first step that fails is reported as a
// numeric code (see read()).
//
// GetComServerPath: the file of an in-process component server, found from
// its ProgID through the class registry (ProgID\CLSID, then
// CLSID\{...}\InprocServer32).

#include "base/QString.h"
#include "base/Version4.h"

#include <cstdint>
#include <optional>
#include <vector>

class CRegistryValue;

class CVersionInfo {
public:
    // Request mask bits.
    enum : std::uint32_t {
        FileTime1 = 0x1,
        FileTime2 = 0x2,
        ProductVersion = 0x4,
        FileVersion = 0x8,
        FileVersion2 = 0x10,
        FileDescription = 0x20,
        ProductName = 0x40,
        LegalCopyright = 0x80,
        Comments = 0x100,
        LegalTrademarks = 0x200,
        CompanyName = 0x400,
    };
    // Codes of readVersionInfo; read() adds 100 for the first file, 200 for the second.
    enum : std::int32_t {
        Ok = 0,
        NoFile = 1,
        NoFileTime = 2, // only as 102 / 202
        Unreadable = 3,
        NoVersionInfo = 4,
        NoProductVersion = 10,
        NoFileVersion = 11,
        NoFileDescription = 12,
        NoProductName = 13,
        NoLegalCopyright = 14,
        NoComments = 15,
        NoCompanyName = 16,
        NoLegalTrademarks = 17,
    };

    struct Translation {
        std::uint16_t language;
        std::uint16_t codePage;
    };

    CVersionInfo();
    virtual ~CVersionInfo();

    // Forgets the texts and versions; the error code and file times stay.
    void clear();
    // The field gets a copy of at most n characters of source; null source or
    // n 0 leaves it empty (not read).
    static void setString(std::optional<CQString>& field, const char* source, std::size_t n);

    std::int32_t readVersionInfo(std::uint32_t mask, const CQString& path);
    std::int32_t read(const char* file1, const char* file2, std::uint32_t mask);

    std::int32_t getErrorCode() const { return m_errorCode; }
    // Null when not read.
    const char* getFileDescription() const { return text(m_fileDescription); }
    const char* getProductName() const { return text(m_productName); }
    const char* getLegalCopyright() const { return text(m_legalCopyright); }
    const char* getComments() const { return text(m_comments); }
    const char* getLegalTrademarks() const { return text(m_legalTrademarks); }
    const char* getCompanyName() const { return text(m_companyName); }
    // Last-write times as 100-nanosecond intervals since 1601-01-01 UTC; 0 when not read.
    std::int64_t getFileTime1() const { return m_fileTime1; }
    std::int64_t getFileTime2() const { return m_fileTime2; }
    const CVersion4& getProductVersion() const { return m_productVersion; }
    const CVersion4& getFileVersion() const { return m_fileVersion; }
    const CVersion4& getFileVersion2() const { return m_fileVersion2; }

    // The user's language as a language id (0x0407 German, 0x0807 Swiss
    // German, 0x0409 US English ...), from LC_ALL, LC_MESSAGES or LANG;
    // 0x0409 when none names a known language.
    static std::uint16_t userDefaultLanguage();
    static std::uint16_t languageIdOf(const CQString& locale);
    // The string table to read: the user's language exactly, else the first
    // with its primary language (low 10 bits), else the first English one,
    // else the first. Index into the list; -1 for an empty list.
    static int chooseTranslation(const std::vector<Translation>& list, std::uint16_t userLanguage);

private:
    static const char* text(const std::optional<CQString>& field) { return field ? field->c_str() : nullptr; }

    std::int32_t m_errorCode = 0;
    std::optional<CQString> m_fileDescription;
    std::optional<CQString> m_productName;
    std::optional<CQString> m_legalCopyright;
    std::optional<CQString> m_comments;
    std::optional<CQString> m_legalTrademarks;
    std::optional<CQString> m_companyName;
    std::int64_t m_fileTime1 = 0;
    std::int64_t m_fileTime2 = 0;
    CVersion4 m_productVersion;
    CVersion4 m_fileVersion;
    CVersion4 m_fileVersion2;
};

// Finds the file of the component server registered for progId: the CLSID
// goes into clsid (empty on entry), the server's path into path. False when
// the ProgID, its CLSID or the class's InprocServer32 key is missing.
bool GetComServerPath(const char* progId, CRegistryValue& clsid, CRegistryValue& path);
