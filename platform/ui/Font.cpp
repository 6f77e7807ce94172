/*
 * Builds the fonts of the UI layer and measures them. Each way of making a font except wrapping a
 * given QFont goes through makeFont, which sets the size in pixels and turns off smoothing and
 * kerning. Sizes in points are converted at a fixed 96 dots per inch, whatever the screen reports.
 */
#include "platform/ui/Font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <string>

namespace mox::ui {

namespace {
constexpr const char* kDefaultFace = "DejaVu Sans";
constexpr int kDefaultPixelSize = 11; // 8 points at 96 dots per inch

QFont makeFont(const QString& family, int pixelSize, int weight, bool italic)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(italic);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}
} // namespace

Font::Font() : font_(makeFont(kDefaultFace, kDefaultPixelSize, 400, false)) {}

Font::Font(const QFont& font) : font_(font) {}

Font Font::fromFace(const std::string& face, int pointSize, int weight, bool italic)
{
    std::string lower;
    for (char c : face)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    QString family = QString::fromStdString(face);
    // The prefix test also catches "MS Shell Dlg 2"; the other names must match whole, apart from
    // case.
    if (lower.empty() || lower.rfind("ms shell dlg", 0) == 0 || lower == "ms sans serif"
        || lower == "microsoft sans serif" || lower == "tahoma" || lower == "segoe ui" || lower == "system")
        family = kDefaultFace;
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11. A size of
    // zero or less takes the default.
    int pixels = pointSize > 0 ? (pointSize * 96 + 36) / 72 : kDefaultPixelSize;
    return Font(makeFont(family, pixels, weight > 0 ? weight : 400, italic));
}

const Font& Font::defaultGui()
{
    // Built on the first call and shared by later ones.
    static const Font font;
    return font;
}

TextMetrics Font::metrics() const
{
    QFontMetrics fm(font_);
    TextMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - font_.pixelSize());
    m.externalLeading = std::max(0, fm.leading());
    m.aveCharWidth = fm.averageCharWidth();
    m.maxCharWidth = fm.maxWidth();
    return m;
}

void setUpFontDatabase() { (void)QFontDatabase::families(); }

} // namespace mox::ui
