/*
 * Maps a three-letter language code to a Qt locale and keeps at most one qtbase translator
 * installed for it. installQtTranslations first removes the translator of an earlier call, then
 * looks up the locale, loads its file and installs it. A return of false therefore leaves no
 * translator of this code in place.
 */
#include "base/ui/NlsQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <cctype>
#include <memory>

namespace Quorin {

namespace {

// Three-letter language codes of the language setting and the Qt locales
// whose translations stand for them.
struct LanguageLocale {
    const char* code;
    const char* locale;
};

constexpr LanguageLocale kLocales[] = {
    {"DEU", "de"}, {"DES", "de"},    {"DEA", "de"},    {"DEL", "de"},    {"DEC", "de"}, {"ENU", "en"}, {"ENG", "en"},
    {"ENA", "en"}, {"ENC", "en"},    {"ENZ", "en"},    {"ENI", "en"},    {"FRA", "fr"}, {"FRB", "fr"}, {"FRC", "fr"},
    {"FRS", "fr"}, {"FRL", "fr"},    {"ITA", "it"},    {"ITS", "it"},    {"ESP", "es"}, {"ESM", "es"}, {"ESN", "es"},
    {"NLD", "nl"}, {"NLB", "nl"},    {"PTG", "pt"},    {"PTB", "pt_BR"}, {"PLK", "pl"}, {"CSY", "cs"}, {"SKY", "sk"},
    {"HUN", "hu"}, {"DAN", "da"},    {"SVE", "sv"},    {"NOR", "nb"},    {"NON", "nn"}, {"FIN", "fi"}, {"RUS", "ru"},
    {"UKR", "uk"}, {"BGR", "bg"},    {"HRV", "hr"},    {"SLV", "sl"},    {"TRK", "tr"}, {"ELL", "el"}, {"JPN", "ja"},
    {"KOR", "ko"}, {"CHS", "zh_CN"}, {"CHT", "zh_TW"}, {"ARA", "ar"},    {"HEB", "he"}, {"CAT", "ca"}, {"LVI", "lv"},
};

// Qt does not take ownership of an installed translator, so this static pointer keeps it alive
// between calls.
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

std::string qtLocaleOfLanguage(const std::string& code)
{
    std::string upper = code;
    // std::toupper is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // The whole code must match: "deu" becomes "DEU" and gives "de", while "DEUTSCH" finds
    // nothing.
    for (const LanguageLocale& l : kLocales)
        if (upper == l.code)
            return l.locale;
    return {};
}

bool installQtTranslations(const std::string& code)
{
    std::unique_ptr<QTranslator>& current = installed();
    // Removal comes before the lookup, so an unknown code also drops the previous language's
    // texts.
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const std::string locale = qtLocaleOfLanguage(code);
    if (locale.empty() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase_pt_BR" falls back to "qtbase_pt" when there is no file of its own.
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(locale),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}

} // namespace Quorin
