/*
 * Gives a Qt widget the behaviour of a classic message-driven window: Qt events arrive in the
 * protected handlers and leave as on... calls that subclasses override. Painting goes through a
 * bitmap: invalidate collects a pending rectangle, renderPending draws frame, background and
 * content into the surface, and paintEvent copies the surface to the screen. Client coordinates
 * start inside the frame, so they are shifted by frame_ on the way to and from the widget. The
 * vertical bar shows the position the subclass sets, while the window itself manages the
 * horizontal one from an extent in pixels.
 */
#include "platform/ui/Window.h"

#include "platform/threads/Mechanisms.h"
#include "platform/ui/ClassicLook.h"
#include "platform/ui/SysColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace mox::ui {

Window::Window(QWidget* parent) : QWidget(parent)
{
    ensureClassicLook();
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the exposed area from the surface, so Qt need not fill the background
    // first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, onMouseMove would be called only while a button is held.
    setMouseTracking(true);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->hide();
    // Keeps the keyboard focus in the window when the bar is clicked.
    bar_->setFocusPolicy(Qt::NoFocus);
    connect(bar_, &QScrollBar::actionTriggered, this, &Window::scrollAction);
    connect(bar_, &QScrollBar::sliderReleased, this, [this] {
        // Reports the final position first and then the end of scrolling. Afterwards the bar takes
        // the position held in scroll_, with signals blocked, in case the handler chose another
        // one.
        onVScroll(SB_THUMBPOSITION, bar_->sliderPosition());
        onVScroll(SB_ENDSCROLL, 0);
        QSignalBlocker block(bar_);
        bar_->setValue(scroll_.pos);
    });
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    hbar_->hide();
    hbar_->setFocusPolicy(Qt::NoFocus);
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int pos) { setHorizontalPos(pos); });
}

Window::~Window() = default;

void Window::setFrameWidth(int width)
{
    frame_ = width < 0 ? 0 : width;
    layoutScrollBar();
    invalidateFrame();
    invalidate(nullptr, true);
}

Rect Window::clientRect() const
{
    // Without bars, a window 200 wide with a frame of 2 has a client width of 196. Sizes too small
    // for frame and bars give 0, never a negative extent.
    int w = width() - 2 * frame_ - (scrollShown_ ? kScrollBarWidth : 0);
    int h = height() - 2 * frame_ - (hShown_ ? kScrollBarWidth : 0);
    return {0, 0, w > 0 ? w : 0, h > 0 ? h : 0};
}

void Window::invalidate(const Rect* r, bool erase)
{
    // Recorded before the empty test, so the request to erase survives even when nothing of the
    // client area is hit now. A later call with erase false does not withdraw it.
    if (erase)
        eraseRequested_ = true;
    Rect c = r ? r->intersected(clientRect()) : clientRect();
    if (c.isEmpty())
        return;
    // Keeps one bounding box, not a list: {0,0,10,10} and {50,50,60,60} become {0,0,60,60}, so
    // onPaint may be asked for areas that nobody invalidated.
    pending_ = pending_.isEmpty() ? c
                                  : Rect{std::min(pending_.left, c.left), std::min(pending_.top, c.top),
                                         std::max(pending_.right, c.right), std::max(pending_.bottom, c.bottom)};
    update(c.offset(frame_, frame_).toQRect());
}

void Window::invalidateFrame()
{
    framePending_ = true;
    update();
}

void Window::updateNow()
{
    // Draws into the surface at once; the copy to the screen still waits for the paint event that
    // update() schedules.
    renderPending();
    update();
}

void Window::ensureSurface()
{
    // A new bitmap holds none of the old drawing, so frame, background and the whole client area
    // are all marked for drawing again.
    if (surface_.width() != width() || surface_.height() != height()) {
        surface_ = Bitmap(width(), height(), false, sysColor(COLOR_WINDOW));
        eraseRequested_ = true;
        framePending_ = true;
        pending_ = clientRect();
    }
}

DeviceContext Window::clientDC()
{
    // For drawing outside onPaint. The result lands in the surface only, and no repaint is
    // scheduled here, so the caller has to see to that for it to appear.
    ensureSurface();
    Rect c = clientRect();
    return DeviceContext(&surface_, clientOrigin(), c.offset(frame_, frame_));
}

void Window::renderPending()
{
    ensureSurface();
    if (surface_.isNull())
        return;
    if (framePending_ && frame_ > 0) {
        DeviceContext nc(&surface_);
        onNcPaint(nc, {0, 0, width(), height()});
    }
    framePending_ = false;
    Rect client = clientRect();
    Rect invalid = pending_.intersected(client);
    // Cleared before the handlers run, so an invalidate call made inside onPaint is kept for the
    // next round instead of being wiped.
    pending_ = {};
    if (invalid.isEmpty())
        return;
    if (eraseRequested_) {
        // Reached only with something to draw, so an erase request stays pending until then. The
        // background gets a device context of its own, so pens, clipping or origins changed there
        // do not carry over into onPaint.
        eraseRequested_ = false;
        DeviceContext edc(&surface_, clientOrigin(), client.offset(frame_, frame_));
        edc.intersectClipRect(invalid);
        onEraseBackground(edc);
    }
    DeviceContext dc(&surface_, clientOrigin(), client.offset(frame_, frame_));
    dc.intersectClipRect(invalid);
    onPaint(dc, invalid);
}

void Window::paintEvent(QPaintEvent* event)
{
    // With nothing pending this draws nothing new, and a mere exposure is served from the surface.
    renderPending();
    QPainter painter(this);
    painter.drawImage(event->rect(), surface_.image(), event->rect());
}

void Window::resizeEvent(QResizeEvent*)
{
    // The width decides whether the horizontal bar is needed, so this goes first. It lays out the
    // bars only when that visibility changes, hence the separate layout call. In that case onSize
    // runs twice during one resize, so handlers must tolerate repeated calls.
    updateHorizontalBar();
    layoutScrollBar();
    // The surface of the new size is made when something is drawn: a window
    // that is resized but never shown or painted (an unattended run) fills no
    // bitmap of its size.
    if (!mox::sys::MechanismOn(mox::sys::Mechanism::SurfaceWhenDrawn))
        ensureSurface();
    else if (surface_.width() != width() || surface_.height() != height())
        surface_ = Bitmap();
    Rect c = clientRect();
    onSize(c.width(), c.height());
}

void Window::layoutScrollBar()
{
    if (!bar_)
        return;
    // Each bar is shortened by the other's width when both are shown, so that they do not overlap
    // in the corner.
    const int below = hShown_ ? kScrollBarWidth : 0;
    bar_->setGeometry(width() - frame_ - kScrollBarWidth, frame_, kScrollBarWidth, height() - 2 * frame_ - below);
    bar_->setVisible(scrollShown_);
    if (hbar_) {
        hbar_->setGeometry(frame_, height() - frame_ - kScrollBarWidth,
                           width() - 2 * frame_ - (scrollShown_ ? kScrollBarWidth : 0), kScrollBarWidth);
        hbar_->setVisible(hShown_);
    }
}

void Window::setHorizontalExtent(int pixels)
{
    pixels = std::max(pixels, 0);
    if (pixels == hExtent_)
        return;
    // Stored at once while the bar follows later: several calls before the event loop runs lead to
    // one update, which uses the last extent. The queued call is bound to this window, so Qt drops
    // it if the window is destroyed first.
    hExtent_ = pixels;
    // Showing the bar changes the client area, which must not happen in the
    // middle of a paint.
    if (hUpdateQueued_)
        return;
    hUpdateQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            hUpdateQueued_ = false;
            updateHorizontalBar();
        },
        Qt::QueuedConnection);
}

void Window::setHorizontalPos(int pixels)
{
    // With an extent of 500 and a client width of 300 the limit is 200, so a request for 250 ends
    // at 200. While the bar is hidden the position is forced to 0.
    const int limit = std::max(0, hExtent_ - clientRect().width());
    pixels = std::clamp(pixels, 0, hShown_ ? limit : 0);
    if (hbar_->value() != pixels) {
        // The bar's valueChanged leads back into this method, so signals are blocked while its
        // value is corrected.
        QSignalBlocker block(hbar_);
        hbar_->setValue(pixels);
    }
    if (pixels == hPos_)
        return;
    hPos_ = pixels;
    onHScroll(hPos_);
}

void Window::updateHorizontalBar()
{
    if (!hbar_)
        return;
    const int available = width() - 2 * frame_ - (scrollShown_ ? kScrollBarWidth : 0);
    // The height lost to this bar does not feed back into the width, so one pass settles the
    // decision.
    const bool show = hExtent_ > available && available > 0;
    if (show != hShown_) {
        hShown_ = show;
        layoutScrollBar();
        invalidateFrame();
        invalidate(nullptr, true);
        Rect c = clientRect();
        onSize(c.width(), c.height());
    }
    {
        // Changing the range can make the bar adjust its value, which would report a scroll before
        // the new limits are complete.
        QSignalBlocker block(hbar_);
        hbar_->setRange(0, std::max(0, hExtent_ - available));
        hbar_->setPageStep(std::max(1, available));
        hbar_->setSingleStep(8);
    }
    // Applies the new limit to the old position: after widening, it may have to move back, and
    // onHScroll is called only if it does.
    setHorizontalPos(hPos_);
}

void Window::setScrollInfo(const ScrollInfo& info, bool redraw)
{
    scroll_ = info;
    QSignalBlocker block(bar_);
    bar_->setUpdatesEnabled(false);
    // The bar's range is the positions a page can start at.
    int top = info.max - (info.page > 0 ? info.page - 1 : 0);
    bar_->setRange(info.min, top < info.min ? info.min : top);
    bar_->setPageStep(info.page > 0 ? info.page : 1);
    bar_->setSingleStep(1);
    bar_->setValue(info.pos);
    bar_->setSliderPosition(info.pos);
    bar_->setUpdatesEnabled(true);
    if (redraw)
        bar_->update();
}

void Window::showScrollBar(bool show)
{
    if (show == scrollShown_)
        return;
    scrollShown_ = show;
    // The vertical bar takes width from the client area, which can make the horizontal bar
    // necessary or needless, so this is decided before the layout.
    updateHorizontalBar();
    layoutScrollBar();
    invalidateFrame();
    invalidate(nullptr, true);
    Rect c = clientRect();
    onSize(c.width(), c.height());
}

void Window::scrollAction(int action)
{
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    default:
        // Actions without a scroll code are dropped without calling onVScroll.
        return;
    }
    // Qt emits actionTriggered after moving the slider but before adopting its value, so
    // sliderPosition() is the position asked for. A handler accepts it by calling setScrollInfo;
    // if scroll_.pos stays as it was, the bar goes back.
    onVScroll(code, bar_->sliderPosition());
    // The window decides the position: the bar shows what it set.
    bar_->setSliderPosition(scroll_.pos);
}

void Window::setCapture()
{
    capture_ = true;
    grabMouse();
}

void Window::releaseCapture()
{
    // Releases the grab only if this window took it through setCapture, so an unmatched call does
    // nothing.
    if (capture_)
        releaseMouse();
    capture_ = false;
}

void Window::setWindowTimer(int id, int milliseconds)
{
    QTimer*& timer = timers_[id];
    // The timer is created and connected once per id. Setting the same id again only restarts it
    // with the new interval; a second connection would call onTimer twice per tick.
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { onTimer(id); });
    }
    timer->start(milliseconds);
}

bool Window::killWindowTimer(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    it->second->stop();
    // Deletion is deferred because onTimer may stop its own timer, which is still emitting at that
    // moment. Erasing the entry lets the id be set anew straight away.
    it->second->deleteLater();
    timers_.erase(it);
    return true;
}

// Points on the left or top frame come out negative: x = 1 with a frame of 2 gives -1.
Point Window::toClient(const QPointF& p) const { return {int(p.x()) - frame_, int(p.y()) - frame_}; }

unsigned Window::mouseKeys(const QMouseEvent& e) const
{
    unsigned k = 0;
    // Qt reports the buttons still down after the event, so in a release the released button's
    // flag is missing.
    if (e.buttons() & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (e.buttons() & Qt::RightButton)
        k |= MK_RBUTTON;
    if (e.buttons() & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (e.modifiers() & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (e.modifiers() & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    KeyInfo key = keyInfoFrom(*event);
    bool consumed = key.vk != 0 && onKeyDown(key);
    // Text is offered only when onKeyDown declined the key, so a handled key does not also type.
    // The test for a printable first character keeps control characters, such as those of
    // Backspace or Return, away from onChar.
    if (!consumed && !event->text().isEmpty() && event->text()[0].isPrint())
        consumed = onChar(event->text());
    if (consumed)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void Window::keyReleaseEvent(QKeyEvent* event)
{
    KeyInfo key = keyInfoFrom(*event);
    // An unhandled key goes to the base class, which ignores it so that the parent widget can have
    // it.
    if (!(key.vk != 0 && onKeyUp(key)))
        QWidget::keyReleaseEvent(event);
}

void Window::mousePressEvent(QMouseEvent* event)
{
    Point p = toClient(event->position());
    if (event->button() == Qt::LeftButton)
        onLButtonDown(p, mouseKeys(*event));
    else if (event->button() == Qt::RightButton)
        onRButtonDown(p, mouseKeys(*event));
}

void Window::mouseReleaseEvent(QMouseEvent* event)
{
    Point p = toClient(event->position());
    if (event->button() == Qt::LeftButton)
        onLButtonUp(p, mouseKeys(*event));
    else if (event->button() == Qt::RightButton)
        onRButtonUp(p, mouseKeys(*event));
}

// Qt sends this event in place of the second press. The left button has a handler of its own for
// it, while for the right button it counts as another press, so that quick right clicks are not
// lost.
void Window::mouseDoubleClickEvent(QMouseEvent* event)
{
    Point p = toClient(event->position());
    if (event->button() == Qt::LeftButton)
        onLButtonDblClk(p, mouseKeys(*event));
    else if (event->button() == Qt::RightButton)
        onRButtonDown(p, mouseKeys(*event));
}

void Window::mouseMoveEvent(QMouseEvent* event) { onMouseMove(toClient(event->position()), mouseKeys(*event)); }
// Replaces QWidget's handler, so a subclass that looks different with the focus has to invalidate
// itself here and in onKillFocus.
void Window::focusInEvent(QFocusEvent*) { onSetFocus(); }
void Window::focusOutEvent(QFocusEvent*) { onKillFocus(); }

bool Window::focusNextPrevChild(bool next) { return wantsAllKeys_ ? false : QWidget::focusNextPrevChild(next); }

bool Window::event(QEvent* event)
{
    // Tab and Backtab would otherwise move the focus before keyPressEvent.
    if (wantsAllKeys_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            // Reported as handled whatever keyPressEvent did, so Tab never moves the focus out of
            // such a window.
            return true;
        }
    }
    // Plain keys belong to the window; with Control or Alt they stay
    // available to the application's accelerators.
    if (wantsAllKeys_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Accepting the override makes Qt deliver the key as a normal press instead of firing
            // a matching shortcut. Shift is not tested, so shifted keys belong to the window as
            // well.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void Window::onPaint(DeviceContext&, const Rect&) {}

bool Window::onEraseBackground(DeviceContext& dc)
{
    // renderPending has clipped the context to the invalid area, so only that part is filled.
    dc.fillRect(dc.clipBox(), Brush::sys(COLOR_WINDOW));
    return true;
}

void Window::onNcPaint(DeviceContext&, const Rect&) {}
void Window::scrollLinesByWheel(QWheelEvent* event)
{
    // Fine-grained wheels send parts of a notch, which add up here: three deltas of 50 make 150,
    // giving one notch of 120 and a rest of 30. Division truncates toward zero, so scrolling down
    // works alike with negative values.
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    const int lines = notches * QApplication::wheelScrollLines();
    // Each line is a separate onVScroll call, so wheel and arrow buttons share the subclass's
    // line-scrolling code.
    for (int i = 0; i < std::abs(lines); ++i)
        onVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    event->accept();
}

// The default false marks the key as not consumed, which lets keyPressEvent try onChar and then
// the base class.
bool Window::onKeyDown(const KeyInfo&) { return false; }
bool Window::onKeyUp(const KeyInfo&) { return false; }
bool Window::onChar(const QString&) { return false; }
void Window::onLButtonDown(Point, unsigned) {}
void Window::onLButtonUp(Point, unsigned) {}
void Window::onLButtonDblClk(Point, unsigned) {}
void Window::onRButtonDown(Point, unsigned) {}
void Window::onRButtonUp(Point, unsigned) {}
void Window::onMouseMove(Point, unsigned) {}
void Window::onSetFocus() {}
void Window::onKillFocus() {}
void Window::onSize(int, int) {}
void Window::onVScroll(int, int) {}
// Redraws the whole client area at the new offset; an override takes over that duty.
void Window::onHScroll(int) { invalidate(nullptr, true); }
void Window::onTimer(int) {}

} // namespace mox::ui

// The class's meta-object code, generated from its header.
#include "moc_Window.cpp"
