#pragma once
// The tree control's window: forwards painting, the frame, mouse, keys,
// focus, scrolling and sizing to its control and does nothing of its own.

#include "platform/ui/Window.h"

namespace mox::tree {

class CArbor60Ctrl;

class CArbor60Window : public ui::Window {
public:
    CArbor60Window(CArbor60Ctrl& control, QWidget* parent);
    ~CArbor60Window() override;

protected:
    void onPaint(ui::DeviceContext& dc, const ui::Rect& invalid) override;
    bool onEraseBackground(ui::DeviceContext& dc) override;
    void onNcPaint(ui::DeviceContext& dc, const ui::Rect& windowRect) override;
    bool onKeyDown(const ui::KeyInfo& key) override;
    void onLButtonDown(ui::Point p, unsigned keys) override;
    void onLButtonDblClk(ui::Point p, unsigned keys) override;
    void onRButtonDown(ui::Point p, unsigned keys) override;
    void onSetFocus() override;
    void onKillFocus() override;
    void onSize(int clientWidth, int clientHeight) override;
    void onVScroll(int code, int thumbPos) override;
    void onHScroll(int pos) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CArbor60Ctrl* control_;
};

} // namespace mox::tree
