/*
 * Passes window events on to the control, which holds the state and does the work. Arguments that
 * the control does not need, such as the mouse key flags and the client width, are dropped here.
 */
#include "controls/tree/Arbor60Window.h"

#include "controls/tree/Arbor60Ctrl.h"

namespace mox::tree {

// Only the address of the control is kept, so the control must outlive the window.
CArbor60Window::CArbor60Window(CArbor60Ctrl& control, QWidget* parent) : ui::Window(parent), control_(&control)
{
    // The control asks for every key, Tab and Enter included.
    setWantsAllKeys(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The control is called here once more, so it must still be alive when the window goes.
CArbor60Window::~CArbor60Window() { control_->windowDestroyed(); }

void CArbor60Window::onPaint(ui::DeviceContext& dc, const ui::Rect& invalid) { control_->paint(dc, invalid); }

// Painting covers every pixel of the client area.
bool CArbor60Window::onEraseBackground(ui::DeviceContext&) { return true; }

void CArbor60Window::onNcPaint(ui::DeviceContext& dc, const ui::Rect& windowRect)
{
    control_->paintFrame(dc, windowRect);
}

bool CArbor60Window::onKeyDown(const ui::KeyInfo& key) { return control_->keyDown(key); }

void CArbor60Window::onLButtonDown(ui::Point p, unsigned) { control_->mouseDown(p, CArbor60Ctrl::Button::Left); }

void CArbor60Window::onLButtonDblClk(ui::Point p, unsigned)
{
    control_->mouseDown(p, CArbor60Ctrl::Button::LeftDouble);
}

void CArbor60Window::onRButtonDown(ui::Point p, unsigned) { control_->mouseDown(p, CArbor60Ctrl::Button::Right); }

void CArbor60Window::onSetFocus() { control_->gotFocus(); }
void CArbor60Window::onKillFocus() { control_->lostFocus(); }
void CArbor60Window::onSize(int, int clientHeight) { control_->sized(clientHeight); }
void CArbor60Window::onVScroll(int code, int thumbPos) { control_->vscroll(code, thumbPos); }
void CArbor60Window::onHScroll(int) { control_->hscroll(); }

// The wheel is the one input not handed straight to the control: the helper turns it into
// scrolling by lines.
void CArbor60Window::wheelEvent(QWheelEvent* event) { scrollLinesByWheel(event); }

} // namespace mox::tree
