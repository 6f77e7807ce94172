// Qt's stock texts follow the language setting: German buttons and file
// dialogs for "DEU", English for an English code, and a change of language
// replaces the translations installed before.

#include "base/ui/NlsQtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Quorin;

namespace {

QString stockText(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

} // namespace

TEST(NlsQtTranslations, LocaleOfLanguageCode)
{
    const struct {
        const char* code;
        const char* locale;
    } cases[] = {
        {"DEU", "de"},    {"deu", "de"},    {"DES", "de"}, {"ENU", "en"}, {"FRA", "fr"},
        {"PTB", "pt_BR"}, {"CHS", "zh_CN"}, {"XYZ", ""},   {"", ""},      {"DEUTSCH", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtLocaleOfLanguage(c.code), c.locale) << c.code;
}

TEST(NlsQtTranslations, StockButtonsAndFileDialogsSpeakTheLanguage)
{
    ASSERT_TRUE(installQtTranslations("DEU")) << "the Debian package qt6-translations-l10n is missing";
    EXPECT_EQ(stockText(QDialogButtonBox::Yes), "&Ja");
    EXPECT_EQ(stockText(QDialogButtonBox::No), "&Nein");
    EXPECT_EQ(stockText(QDialogButtonBox::Cancel), "Abbrechen");
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), "Suchen in:");
    }

    // A change of language replaces the German texts.
    installQtTranslations("FRA");
    EXPECT_EQ(stockText(QDialogButtonBox::Cancel), "Annuler");
    installQtTranslations("ENU");
    EXPECT_EQ(stockText(QDialogButtonBox::Cancel), "Cancel");
    EXPECT_FALSE(installQtTranslations("XYZ"));
    EXPECT_EQ(stockText(QDialogButtonBox::Cancel), "Cancel");
}
