#include "controls/msglog/Ledra60ListPainter.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceFile.h"
#include "platform/ui/SysColors.h"

#include <algorithm>
#include <vector>

namespace mox::msglog {

namespace {

constexpr int kIconBitmapId = 201;

// Lines of a text split at line breaks; a break at the very end starts no
// further line and an empty text has none.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The first n characters (UTF-8 code points) of a line, at most the whole line.
std::string prefixChars(const std::string& line, int n)
{
    std::size_t i = 0;
    for (int c = 0; c < n && i < line.size(); ++c) {
        ++i;
        while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
            ++i;
    }
    return line.substr(0, i);
}

ui::Bitmap loadIconBitmap()
{
    res::ResourceFile own;
    if (!res::loadOwnModuleResources(own))
        return {};
    const res::ResId type(res::ResType::Bitmap);
    const res::ResId name(kIconBitmapId);
    const res::ResourceEntry* entry = own.find(type, name);
    if (!entry)
        return {};
    return ui::Bitmap::fromDib(entry->data.data(), entry->data.size());
}

} // namespace

const ui::Bitmap& levelIcons()
{
    // Loaded with the first control; module-wide until the module goes.
    static const ui::Bitmap icons = loadIconBitmap();
    return icons;
}

void drawEntry(ui::DeviceContext& dc, const Msg60& record, const ui::Rect& r, const EntryState& state)
{
    using namespace ui;
    const int saved = dc.save();
    dc.selectFont(Font::defaultGui());
    ColorRef text = 0;
    ColorRef back = 0;
    if (state.selected) {
        // Without the focus the selection keeps the button face, so its text
        // takes the button text colour; white would hardly stand out on it.
        text = sysColor(state.disabled ? COLOR_GRAYTEXT : state.focus ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
        back = sysColor(state.focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    } else {
        text = sysColor(state.disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        back = sysColor(COLOR_WINDOW);
    }
    dc.setTextColor(text);
    dc.setBkColor(back);
    dc.fillRect(r, Brush::solid(back));

    const int level = record.level();
    const Bitmap& icons = levelIcons();
    if (level >= 1 && level <= 4 && !icons.isNull()) {
        Bitmap copy = icons;
        DeviceContext src(&copy);
        const int row = (level - 1) * kIconSize;
        dc.bitBlt(r.left + 2, r.top + 2, kIconSize, kIconSize, src, kIconSize, row, MERGEPAINT);
        dc.bitBlt(r.left + 2, r.top + 2, kIconSize, kIconSize, src, 0, row, SRCAND);
    }

    const int lineHeight = dc.textExtent(record.text()).cy;
    const std::vector<std::string> lines = splitLines(record.text());
    int y = r.top + kTextTop;
    dc.save();
    dc.intersectClipRect(r);
    dc.setBkMode(TRANSPARENT);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        dc.textOut(r.left + kTextLeft, y, lines[k]);
        y += lineHeight;
        if (record.hasMark() && static_cast<int>(k) == record.MarkLine()) {
            const int x = r.left + kTextLeft + dc.textExtent(prefixChars(lines[k], record.MarkChar())).cx;
            dc.selectBrush(Brush::solid(text));
            dc.polygon({{x, y}, {x - 4, y + 4}, {x + 4, y + 4}});
            y += 5;
        }
    }
    dc.restore();

    if (state.focus)
        dc.drawFocusRect(r);
    dc.restore(saved);
}

int entryWidth(ui::DeviceContext& dc, const Msg60& record)
{
    const int saved = dc.save();
    dc.selectFont(ui::Font::defaultGui());
    int widest = 0;
    for (const std::string& line : splitLines(record.text()))
        widest = std::max(widest, dc.textExtent(line).cx);
    dc.restore(saved);
    // A little room behind the last character, as on the left of the text.
    return widest > 0 ? kTextLeft + widest + 4 : 0;
}

ui::Point markTip(ui::DeviceContext& dc, const Msg60& record, const ui::Rect& r)
{
    if (!record.hasMark())
        return {-1, -1};
    const std::vector<std::string> lines = splitLines(record.text());
    if (record.MarkLine() >= static_cast<int>(lines.size()))
        return {-1, -1};
    const int saved = dc.save();
    dc.selectFont(ui::Font::defaultGui());
    const int lineHeight = dc.textExtent(record.text()).cy;
    const std::string& line = lines[static_cast<std::size_t>(record.MarkLine())];
    ui::Point tip{r.left + kTextLeft + dc.textExtent(prefixChars(line, record.MarkChar())).cx,
                  r.top + kTextTop + (record.MarkLine() + 1) * lineHeight};
    dc.restore(saved);
    return tip;
}

} // namespace mox::msglog
