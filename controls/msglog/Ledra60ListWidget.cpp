/*
 * Keeps a scrolling list window in step with a message model that it refers to but doesn't own.
 * Mouse, key and scroll handlers change the model's selection or top entry and then call refresh;
 * new messages come through messageAdded, which limits how often it paints. While the window is
 * visible both lead to paintNow, which updates the bars and widths first and then has onPaint draw
 * from the model's top entry down.
 */
#include "controls/msglog/Ledra60ListWidget.h"

#include "controls/msglog/Ledra60ListPainter.h"
#include "platform/ui/SysColors.h"

#include <QTimer>

#include <algorithm>

namespace mox::msglog {

CLedra60ListWidget::CLedra60ListWidget(CMsgListModel& model, QWidget* parent) : ui::Window(parent), m_model(model)
{
    const ui::TextMetrics metrics = ui::Font::defaultGui().metrics();
    // The model gets the font's ascent and its line height (ascent plus descent) before
    // updateScrollBar first asks it how many entries fit.
    m_model.setAscent(metrics.ascent, metrics.ascent + metrics.descent);
    setFocusPolicy(Qt::StrongFocus);
    m_deferred = new QTimer(this);
    m_deferred->setSingleShot(true);
    QObject::connect(m_deferred, &QTimer::timeout, this, [this] {
        paintNow();
        // Taken after the paint, so the interval counts from its end and a slow paint still leaves
        // a gap before the next.
        m_lastPaint = std::chrono::steady_clock::now();
    });
    showScrollBar(true);
    updateScrollBar();
}

// The rectangle spans the client width whatever the horizontal position: onPaint makes each entry
// reach at least the right edge, so this covers its visible part.
ui::Rect CLedra60ListWidget::entryRect(std::int32_t index) const
{
    const ui::Rect client = clientRect();
    const int top = m_model.entryTop(index);
    return {client.left, client.top + top, client.right, client.top + top + m_model.entryHeight(index)};
}

void CLedra60ListWidget::refresh(bool scrollToSelection)
{
    if (scrollToSelection)
        m_model.ensureVisible(m_model.selected(), clientRect().height());
    invalidate(nullptr, false);
    if (!isVisible()) {
        // Painted when it is shown.
        updateScrollBar();
        return;
    }
    paintNow();
}

void CLedra60ListWidget::messageAdded()
{
    m_model.ensureVisible(m_model.selected(), clientRect().height());
    invalidate(nullptr, false); // every entry paints its own background
    // A list that is not shown paints what is pending when it is shown.
    if (!isVisible()) {
        updateScrollBar();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPaint >= kPaintInterval) {
        paintNow();
        // A message 10 ms after the last paint starts the timer with the remaining 15 ms. A timer
        // already running is left alone, otherwise a steady stream of messages would keep pushing
        // the paint back.
        m_lastPaint = std::chrono::steady_clock::now();
    } else if (!m_deferred->isActive())
        m_deferred->start(std::chrono::duration_cast<std::chrono::milliseconds>(kPaintInterval - (now - m_lastPaint)));
}

void CLedra60ListWidget::paintNow()
{
    // This paint shows whatever the deferred one was waiting to show, so the timer is stopped.
    m_deferred->stop();
    updateScrollBar();
    updateNow();
}

void CLedra60ListWidget::updateScrollBar()
{
    // The horizontal bar first: showing it takes height from the client area.
    updateExtent();
    const int n = m_model.count();
    // Positions count entries, not pixels: 100 entries with 10 visible give max 99 and page 10. An
    // empty list gives max 0, and the page is at least 1 even when no entry fits.
    ui::ScrollInfo info;
    info.max = std::max(0, n - 1);
    info.page = std::max(1, m_model.visibleCount(clientRect().height()));
    info.pos = m_model.topIndex();
    setScrollInfo(info);
}

// m_measured counts the entries already measured from the front, so after 500 entries 3 new ones
// cost 3 measurements. A deletion may take the widest entry, so everything is measured again; the
// removal counter also notices deletions that later additions have made up for in the count.
void CLedra60ListWidget::updateExtent()
{
    // Entries are measured once, as they come; a deletion measures anew.
    if (m_model.removals() != m_removalsSeen || m_model.count() < m_measured) {
        m_removalsSeen = m_model.removals();
        m_measured = 0;
        m_widest = 0;
    }
    if (m_measured < m_model.count()) {
        ui::DeviceContext dc = clientDC();
        for (; m_measured < m_model.count(); ++m_measured)
            m_widest = std::max(m_widest, entryWidth(dc, *m_model.record(m_measured)));
    }
    setHorizontalExtent(m_widest);
}

void CLedra60ListWidget::onPaint(ui::DeviceContext& dc, const ui::Rect& invalid)
{
    const ui::Rect client = clientRect();
    const bool focus = hasFocus();
    const bool disabled = !isEnabled();
    // Entries shifted left by the horizontal bar, as wide as the widest.
    const int left = client.left - horizontalPos();
    // With a client area from 0 to 200, a position of 30 and a widest entry of 300, entries run
    // from -30 to 270. Narrower lists still fill up to 200.
    const int right = std::max(client.right, left + m_widest);
    int y = client.top;
    for (std::int32_t i = m_model.topIndex(); i < m_model.count() && y < client.bottom; ++i) {
        const ui::Rect r{left, y, right, y + m_model.entryHeight(i)};
        // Advanced before the test below, so that skipped entries still take up their height.
        y = r.bottom;
        if (!r.intersects(invalid))
            continue;
        EntryState state;
        state.selected = i == m_model.selected();
        state.focus = focus && state.selected;
        state.disabled = disabled;
        drawEntry(dc, *m_model.record(i), r, state);
    }
    // Invalidation doesn't erase the background, so the space below the last entry is filled here;
    // otherwise deleted entries would stay visible.
    if (y < client.bottom)
        dc.fillSolidRect({client.left, y, client.right, client.bottom}, ui::sysColor(ui::COLOR_WINDOW));
}

// True also when the entry was already selected, so clicking it again still reaches onClick; only
// a changed selection repaints.
bool CLedra60ListWidget::selectAt(ui::Point p)
{
    const std::int32_t hit = m_model.hitTest(p.y - clientRect().top, clientRect().height());
    if (hit >= 0 && hit != m_model.selected()) {
        m_model.select(hit);
        refresh(true);
    }
    return hit >= 0;
}

void CLedra60ListWidget::onLButtonDown(ui::Point p, unsigned)
{
    takeFocus();
    if (selectAt(p) && onClick)
        onClick();
}

void CLedra60ListWidget::onLButtonDblClk(ui::Point p, unsigned)
{
    selectAt(p);
    if (onDoubleClick)
        onDoubleClick();
}

void CLedra60ListWidget::onVScroll(int code, int thumbPos)
{
    // At least 1, so that paging still moves when the window is lower than one entry.
    const int page = std::max(1, m_model.visibleCount(clientRect().height()));
    std::int32_t top = m_model.topIndex();
    switch (code) {
    case ui::SB_LINEUP:
        --top;
        break;
    case ui::SB_LINEDOWN:
        ++top;
        break;
    case ui::SB_PAGEUP:
        top -= page;
        break;
    case ui::SB_PAGEDOWN:
        top += page;
        break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK:
        top = thumbPos;
        break;
    case ui::SB_TOP:
        top = 0;
        break;
    case ui::SB_BOTTOM:
        top = m_model.count() - 1;
        break;
    default:
        // Other codes move nothing and cost no paint.
        return;
    }
    m_model.setTopIndex(top);
    refresh(false);
}

void CLedra60ListWidget::wheelEvent(QWheelEvent* event) { scrollLinesByWheel(event); }

bool CLedra60ListWidget::onKeyDown(const ui::KeyInfo& key)
{
    // In a filled list with a selection of -1, both Up and Down lead to entry 0. At either end the
    // selection stays where it is.
    std::int32_t sel = m_model.selected();
    if (key.vk == ui::VK_UP)
        sel = std::max(0, sel - 1);
    else if (key.vk == ui::VK_DOWN)
        sel = std::min(m_model.count() - 1, sel + 1);
    else if (key.vk == ui::VK_HOME)
        sel = 0;
    else if (key.vk == ui::VK_END)
        sel = m_model.count() - 1;
    else
        return false;
    m_model.select(sel);
    refresh(true);
    return true;
}

void CLedra60ListWidget::onSize(int, int)
{
    // Grown again, the entries above come back into view before any space stays empty below the last.
    m_model.fillFromBottom(clientRect().height());
    // Runs after the fill above, so that a selected entry has the last word on the scroll
    // position.
    refresh(m_model.selected() >= 0);
}
// Only the selected entry shows the focus. It is painted with the next paint
// event, not at once: a window shown only to take its layout (an unattended
// run, which ends before any paint) spends nothing on it.
void CLedra60ListWidget::onSetFocus() { invalidateSelected(); }
void CLedra60ListWidget::onKillFocus() { invalidateSelected(); }

void CLedra60ListWidget::invalidateSelected()
{
    const std::int32_t selected = m_model.selected();
    if (selected < 0)
        return;
    const ui::Rect r = entryRect(selected);
    invalidate(&r, false);
}

} // namespace mox::msglog
