#pragma once
// The message list's window: paints the model's visible entries, scrolls by
// entries (by the bar and the wheel) and sideways by pixels (a horizontal bar
// shows while the widest entry is wider than the window), selects on a click
// and reports a double click to its control.

#include "controls/msglog/MsgListModel.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <functional>

class QTimer;

namespace mox::msglog {

class CLedra60ListWidget : public ui::Window {
public:
    CLedra60ListWidget(CMsgListModel& model, QWidget* parent);

    // Called after the default handling of a double click (which selects the entry under the pointer).
    std::function<void()> onDoubleClick;
    // Called after a left button press selected the entry under the pointer.
    std::function<void()> onClick;

    // Brings the scroll bar in line with the model and paints at once.
    void refresh(bool scrollToSelection);
    // After AddMessage: scrolls the new entry into view and paints it before
    // returning, unless the last such paint is less than kPaintInterval ago;
    // then the paint follows when the interval is over (or when events are
    // processed), so a burst of messages costs a paint per interval, not per
    // message.
    void messageAdded();
    static constexpr std::chrono::milliseconds kPaintInterval{25};
    // The client rectangle of a visible entry.
    ui::Rect entryRect(std::int32_t index) const;

protected:
    void onPaint(ui::DeviceContext& dc, const ui::Rect& invalid) override;
    void onLButtonDown(ui::Point p, unsigned keys) override;
    void onLButtonDblClk(ui::Point p, unsigned keys) override;
    void onVScroll(int code, int thumbPos) override;
    bool onKeyDown(const ui::KeyInfo& key) override;
    void onSize(int clientWidth, int clientHeight) override;
    void onSetFocus() override;
    void onKillFocus() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void invalidateSelected();
    // Selects the entry under p; false when no entry is there.
    bool selectAt(ui::Point p);
    void updateScrollBar();
    // The horizontal extent: the width of the widest entry.
    void updateExtent();
    void paintNow();

    CMsgListModel& m_model;
    QTimer* m_deferred = nullptr;
    std::chrono::steady_clock::time_point m_lastPaint{};
    int m_widest = 0;
    std::int32_t m_measured = 0; // entries from the first one measured into m_widest
    std::uint64_t m_removalsSeen = 0;
};

} // namespace mox::msglog
