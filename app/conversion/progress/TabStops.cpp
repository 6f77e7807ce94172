/*
 * Keeps the largest pixel width among the texts that load and converts it at the end.
 */
#include "app/conversion/progress/TabStops.h"

#include "platform/ui/Font.h"
#include "platform/ui/TemplateDialog.h"

#include <QFontMetrics>

int GetTabStopForTexts(std::span<const std::uint32_t> ids, const CRunLog& texts)
{
    const mox::ui::Font& font = mox::ui::Font::defaultGui();
    const QFontMetrics metrics(font.qfont());
    int widest = 0;
    for (std::uint32_t id : ids) {
        std::string text;
        if (texts.LoadText(id, text))
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
    }
    const int baseX = mox::ui::DialogUnits::of(font).baseX;
    // 70 pixels at a base unit of 7 give 280 / 7 = 40; fractions are cut off.
    return baseX > 0 ? widest * 4 / baseX : 0;
}
