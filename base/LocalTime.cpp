#include "base/LocalTime.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdio>

namespace mox::base {
namespace {

// The user's time locale over the "C" locale, made once: newlocale reads the
// environment, which the process never changes after its start.
locale_t timeLocale()
{
    static const locale_t locale = [] {
        locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        if (!c)
            return locale_t(nullptr);
        locale_t user = newlocale(LC_TIME_MASK, "", c);
        return user ? user : c; // on failure c is still ours
    }();
    return locale;
}

// Text of a locale whose code set is not UTF-8 (de_DE.ISO-8859-1 and the like)
// converted, so that the log and the dialogs never get bytes of another encoding.
std::string toUtf8(const std::string& text, locale_t locale)
{
    const char* codeset = nl_langinfo_l(CODESET, locale);
    if (!codeset || !*codeset || strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "ANSI_X3.4-1968") == 0)
        return text;
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == iconv_t(-1))
        return text;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!ok)
        return text;
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

std::string FormatLocalTime(std::time_t t, const char* format)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[256] = {};
    const locale_t locale = timeLocale();
    if (!locale)
        return std::strftime(buffer, sizeof buffer, format, &tm) ? buffer : "";
    if (strftime_l(buffer, sizeof buffer, format, &tm, locale) == 0)
        return {};
    return toUtf8(buffer, locale);
}

namespace {

std::tm localParts(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

std::string FormatGermanDateTime(std::time_t t)
{
    const std::tm tm = localParts(t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string FormatGermanTimeOfDay(std::time_t t)
{
    const std::tm tm = localParts(t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace mox::base
