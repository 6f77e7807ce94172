#pragma once
// The message list's window: paints the model's visible entries, scrolls by
// entries, selects on a click and reports a double click to its control.

#include "controls/msglog/MsgListModel.h"
#include "platform/ui/Window.h"

#include <functional>

namespace mox::msglog {

class CLedra60ListWidget : public ui::Window {
public:
    CLedra60ListWidget(CMsgListModel& model, QWidget* parent);

    // Called after the default handling of a double click (which selects the entry under the pointer).
    std::function<void()> onDoubleClick;

    // Brings the scroll bar in line with the model and paints at once.
    void refresh(bool scrollToSelection);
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

private:
    void selectAt(ui::Point p);
    void updateScrollBar();

    CMsgListModel& m_model;
};

} // namespace mox::msglog
