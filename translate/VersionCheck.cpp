/*
 * Collects the version numbers and internal name by which a module and its library are matched.
 * ReadVersionCheck needs both a readable version resource and its fixed part; the numbers come
 * from the fixed part, the name from one string table. UserDefaultLanguage turns the language
 * setting into the id that steers the choice of that table.
 */
#include "translate/VersionCheck.h"

#include "base/Nls.h"
#include "platform/resources/EmbeddedResources.h"

#include <cstdio>

namespace mox::translate {

std::uint16_t UserDefaultLanguage()
{
    struct Code {
        const char* code;
        std::uint16_t language;
    };
    static constexpr Code kCodes[] = {{"DEU", 0x0407}, {"ENG", 0x0409}, {"ENU", 0x0409}, {"FRA", 0x040C},
                                      {"ITA", 0x0410}, {"ESP", 0x0C0A}, {"NLD", 0x0413}, {"SVE", 0x041D}};
    // The comparison is exact, including case. A code not in the table, or an empty one, falls
    // through to 0x0407.
    const std::string code = Quorin::vCNls::readRegistryLanguage();
    for (const Code& c : kCodes)
        if (code == c.code)
            return c.language;
    return 0x0407;
}

bool ReadVersionCheck(const std::string& path, CVersionCheck& out, std::string* error)
{
    // Cleared first, so a reused structure does not keep old data or a true valid flag after a
    // failure.
    out = {};
    res::VersionInfo info;
    res::ResourceError e;
    if (!res::versionInfoOfFile(path, info, &e)) {
        if (error)
            *error = e.text();
        return false;
    }
    const auto fixed = info.fixedInfo();
    if (!fixed) {
        if (error)
            *error = "The version information has no fixed part.";
        return false;
    }
    // The string table of the user's language, else of the same primary
    // language, else English, else the first.
    const auto translations = info.translations();
    // Used as it stands when the file lists no translations.
    std::string table = "00000000";
    if (!translations.empty()) {
        const std::uint16_t user = UserDefaultLanguage();
        const res::Translation* chosen = nullptr;
        for (const auto& t : translations)
            if (!chosen && t.language == user)
                chosen = &t;
        // The low ten bits hold the primary language: 0x0807 and 0x0407 both give 7, so one serves
        // for the other.
        for (const auto& t : translations)
            if (!chosen && (t.language & 0x3FF) == (user & 0x3FF))
                chosen = &t;
        for (const auto& t : translations)
            if (!chosen && (t.language & 0x3FF) == 9)
                chosen = &t;
        if (!chosen)
            chosen = &translations.front();
        char buf[16];
        // Language and code page become four lowercase hex digits each: 0x0407 with 0x04B0 gives
        // "040704b0".
        std::snprintf(buf, sizeof buf, "%04x%04x", chosen->language, chosen->codePage);
        table = buf;
    }
    const auto product = fixed->productVersion();
    const auto file = fixed->fileVersion();
    out.productMajor = product[0];
    out.productMinor = product[1];
    out.fileMajor = file[0];
    out.fileMinor = file[1];
    out.fileBuild = file[2];
    out.fileFourth = file[3];
    // A missing or empty name is no failure: internalName stays empty and the data still count as
    // valid.
    if (auto name = info.queryText("\\StringFileInfo\\" + table + "\\InternalName"); name && !name->empty())
        out.internalName = *name;
    out.valid = true;
    return true;
}

} // namespace mox::translate
