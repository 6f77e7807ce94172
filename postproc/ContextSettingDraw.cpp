// Drawing a context setting as an owner-drawn list item: caption above, value
// line below, the ask-on-reload box at the right.

#include "postproc/ContextSetting.h"

#include "platform/ui/DeviceContext.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/SysColors.h"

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

    ui::Rect area{item.rect.left + 32, item.rect.top + 2, item.rect.right - 4 - kBox, item.rect.bottom - 2};
    ui::Rect caption = area;
    dc.drawText(Caption(), caption, ui::DT_LEFT | ui::DT_TOP | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    ui::Rect value = area;
    dc.drawText(DisplayValue(), value, ui::DT_LEFT | ui::DT_BOTTOM | ui::DT_SINGLELINE | ui::DT_NOPREFIX);

    if (m_index != Dxf)
        drawBox(dc, boxRect(item.rect), IsAsked(), disabled);
}

bool CContextSetting::HitTestAskBox(const ui::Rect& item, const ui::Point& p)
{
    const ui::Rect box = boxRect(item);
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

} // namespace mox::postproc
