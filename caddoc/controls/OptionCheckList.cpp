/*
 * Keeps check items and shows them in an attached owner-drawn list box. The items live in items_,
 * and the list stores only their indexes, so items may be added before or after Attach, which
 * refills the list. Painting comes in through the list's callbacks, mouse and key input through an
 * event filter that ends in Toggle.
 */
#include "caddoc/controls/OptionCheckList.h"

#include "platform/ui/Font.h"
#include "platform/ui/SysColors.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace mox::caddoc {

// The list may outlive this object, and its draw callback and event filter point back here, so
// both have to be removed.
COptionCheckList::~COptionCheckList() { Attach(nullptr); }

void COptionCheckList::Attach(ui::OwnerDrawListBox* list)
{
    if (list_) {
        list_->removeEventFilter(this);
        list_->measureItem = nullptr;
        list_->drawItem = nullptr;
    }
    list_ = list;
    if (!list)
        return;
    list->measureItem = [](std::uint32_t) { return Measure(0); };
    list->drawItem = [this](ui::DeviceContext& dc, const ui::ListDrawItem& item) { Draw(dc, item); };
    list->installEventFilter(this);
    // Whatever the list held is dropped, so attaching the same list again does not double the
    // rows.
    list->clear();
    for (std::size_t i = 0; i < items_.size(); ++i)
        list->addItem(std::uint32_t(i));
}

int COptionCheckList::Add(const std::string& text, bool checked)
{
    items_.push_back({text, checked});
    if (list_)
        list_->addItem(std::uint32_t(items_.size() - 1));
    return int(items_.size()) - 1;
}

const COptionCheckList::Item* COptionCheckList::At(int index) const
{
    return index >= 0 && index < Count() ? &items_[std::size_t(index)] : nullptr;
}

// A change by the program: unlike Toggle, it does not call onToggled.
void COptionCheckList::SetChecked(int index, bool checked)
{
    if (index >= 0 && index < Count()) {
        items_[std::size_t(index)].checked = checked;
        if (list_)
            list_->update();
    }
}

bool COptionCheckList::Toggle(int index)
{
    if (index < 0 || index >= Count())
        return false;
    Item& item = items_[std::size_t(index)];
    item.checked = !item.checked;
    if (list_) {
        // The index doubles as the row number, since Attach and Add append the items in order.
        const ui::Rect r = list_->itemRect(index);
        list_->invalidate(&r, false);
    }
    if (onToggled)
        onToggled(index, item.checked);
    return true;
}

int COptionCheckList::Measure(int given)
{
    // The given height acts only as a lower limit; 0 leaves the choice to the text line and the
    // check cell.
    return std::max({given, ui::Font::defaultGui().metrics().height + 2, kCellHeight + 1});
}

bool COptionCheckList::InCheckCell(const ui::Rect& r, ui::Point p)
{
    // Has to stay the same formula as in Draw, or clicks would miss the painted cell. At the
    // smallest height, kCellHeight + 1, the division gives 0: the cell starts one pixel below the
    // row's top and ends at its bottom.
    const int top = r.top + (r.bottom - r.top - kCellHeight) / 2 + 1;
    return p.x >= r.left + 1 && p.x < r.left + 1 + kCellWidth && p.y >= top && p.y < top + kCellHeight;
}

void COptionCheckList::Draw(ui::DeviceContext& dc, const ui::ListDrawItem& item) const
{
    const Item* data = At(int(item.data));
    if (!data)
        return;
    using ui::sysColor;
    ui::ColorRef text, back;
    if (item.selected) {
        text = item.disabled ? sysColor(ui::COLOR_GRAYTEXT) : sysColor(ui::COLOR_HIGHLIGHTTEXT);
        back = item.focused ? sysColor(ui::COLOR_HIGHLIGHT) : sysColor(ui::COLOR_BTNFACE);
    } else {
        text = item.disabled ? sysColor(ui::COLOR_GRAYTEXT) : sysColor(ui::COLOR_WINDOWTEXT);
        back = sysColor(ui::COLOR_WINDOW);
    }
    const ui::Rect& r = item.rect;
    // The check column keeps the window colour even in a selected row; the selection colour covers
    // only the text part.
    dc.fillRect({r.left, r.top, r.left + kCellWidth + 2, r.bottom}, ui::Brush::solid(sysColor(ui::COLOR_WINDOW)));
    // The check box: a framed cell, ticked when checked.
    const int top = r.top + (r.bottom - r.top - kCellHeight) / 2 + 1;
    const ui::Rect cell{r.left + 1, top, r.left + 1 + kCellWidth, top + kCellHeight};
    dc.fillRect(cell, ui::Brush::solid(ui::rgb(255, 255, 255)));
    dc.frameRect(cell, ui::Brush::solid(ui::rgb(0, 0, 0)));
    if (data->checked) {
        dc.selectPen(ui::Pen{0, 2, ui::rgb(0, 0, 0)});
        dc.moveTo(cell.left + 3, cell.top + 6);
        dc.lineTo(cell.left + 5, cell.top + 9);
        dc.lineTo(cell.left + 10, cell.top + 3);
    }
    ui::Rect textRect{r.left + kCellWidth + 2, r.top, r.right, r.bottom};
    dc.fillRect(textRect, ui::Brush::solid(back));
    dc.setBkMode(1);
    dc.setTextColor(text);
    textRect.left += 2;
    dc.drawText(data->text, textRect, 0x4 | 0x20); // vertically centred, one line
    if (item.focused)
        dc.drawFocusRect(item.rect);
}

bool COptionCheckList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != list_.data())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The release is tested against the cell of the current row, not of the row under the
        // pointer.
        const int current = list_->currentIndex();
        if (e->button() == Qt::LeftButton && current >= 0) {
            const QPoint p = e->position().toPoint();
            if (InCheckCell(list_->itemRect(current), {p.x(), p.y()}))
                Toggle(int(list_->itemData(current)));
        }
        return false; // mouse messages always pass on
    }
    case QEvent::KeyPress:
        // Taking the press keeps the list from acting on the space bar itself; the toggle follows
        // on release.
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
        if (list_->currentIndex() >= 0)
            Toggle(int(list_->itemData(list_->currentIndex())));
        return true;
    default:
        return false;
    }
}

} // namespace mox::caddoc
