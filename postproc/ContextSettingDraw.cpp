// Drawing a context setting as an owner-drawn list item: caption above, value
// line below, the ask-on-reload box at the right.

#include "postproc/ContextSetting.h"

#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/SysColors.h"

#include <string>

namespace mox::postproc {
namespace {

// The ask-on-reload box: a check-box cell of the usual size.
constexpr int kBox = 13;

ui::Rect boxRect(const ui::Rect& item)
{
    return {item.right - 2 - kBox, item.top + 2, item.right - 2, item.top + 2 + kBox};
}

void drawBox(ui::DeviceContext& dc, const ui::Rect& r, bool marked, bool disabled)
{
    dc.fillSolidRect(r, ui::sysColor(disabled ? ui::COLOR_BTNFACE : ui::COLOR_WINDOW));
    dc.frameRect(r, ui::Brush::sys(disabled ? ui::COLOR_GRAYTEXT : ui::COLOR_WINDOWTEXT));
    if (!marked)
        return;
    dc.selectPen(ui::Pen{ui::PS_SOLID, 2, ui::sysColor(disabled ? ui::COLOR_GRAYTEXT : ui::COLOR_WINDOWTEXT)});
    dc.moveTo(r.left + 3, r.top + 6);
    dc.lineTo(r.left + 5, r.top + 9);
    dc.lineTo(r.left + 10, r.top + 3);
}

// Bitmap 209: one row of 21 pixels per setting index, four columns of 28
// (image, mask, selected image, its mask). Shared by every list and dialog
// and read again when the module's resources come from another file (a
// language library attached or detached), never from a library that is gone.
const ui::Bitmap& contextIcons()
{
    static std::string readFrom;
    static ui::Bitmap icons;
    const std::string current = ModuleResources::Instance().CurrentPath();
    if (current != readFrom) {
        const auto data = ModuleResources::Instance().LoadData(res::ResType::Bitmap, IDB_CONTEXT_ICONS);
        icons = data ? ui::Bitmap::fromDib(data->data(), data->size()) : ui::Bitmap();
        readFrom = current;
    }
    return icons;
}

} // namespace

void CContextSetting::DrawItem(ui::DeviceContext& dc, const ui::ListDrawItem& item) const
{
    if (CaptionId() == 0)
        return;
    const bool disabled = item.disabled || !IsAvailable();
    const int background = item.selected ? ui::COLOR_HIGHLIGHT : ui::COLOR_WINDOW;
    const int text = disabled ? ui::COLOR_GRAYTEXT : item.selected ? ui::COLOR_HIGHLIGHTTEXT : ui::COLOR_WINDOWTEXT;
    dc.fillSolidRect(item.rect, ui::sysColor(background));
    dc.setBkMode(ui::TRANSPARENT);
    dc.setTextColor(ui::sysColor(text));
    DrawIcon(dc, {item.rect.left + 2, item.rect.top + 2}, item.selected && IsAvailable());

    ui::Rect area{item.rect.left + 32, item.rect.top + 2, item.rect.right - 4 - kBox, item.rect.bottom - 2};
    ui::Rect caption = area;
    dc.drawText(Caption(), caption, ui::DT_LEFT | ui::DT_TOP | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    ui::Rect value = area;
    dc.drawText(DisplayValue(), value, ui::DT_LEFT | ui::DT_BOTTOM | ui::DT_SINGLELINE | ui::DT_NOPREFIX);

    if (m_index != Dxf)
        drawBox(dc, boxRect(item.rect), IsAsked(), disabled);
}

void CContextSetting::DrawIcon(ui::DeviceContext& dc, const ui::Point& at, bool second) const
{
    const ui::Bitmap& icons = contextIcons();
    if (m_index < 0 || icons.isNull() || icons.width() < 4 * kIconWidth || icons.height() < (m_index + 1) * kIconHeight)
        return;
    ui::Bitmap copy = icons;
    ui::DeviceContext source(&copy);
    const int column = second ? 2 * kIconWidth : 0;
    const int row = m_index * kIconHeight;
    dc.bitBlt(at.x, at.y, kIconWidth, kIconHeight, source, column + kIconWidth, row, ui::MERGEPAINT);
    dc.bitBlt(at.x, at.y, kIconWidth, kIconHeight, source, column, row, ui::SRCAND);
}

bool CContextSetting::HitTestAskBox(const ui::Rect& item, const ui::Point& p)
{
    const ui::Rect box = boxRect(item);
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

} // namespace mox::postproc
