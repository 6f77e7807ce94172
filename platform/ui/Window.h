#pragma once
// A window of the UI layer: a QWidget that paints through a DeviceContext
// into a surface bitmap of its own (what is not invalidated keeps its pixels),
// has a non-client frame that the control draws itself, an optional vertical
// scroll bar whose actions arrive as scroll codes, keyboard input as
// virtual keys, mouse input in client coordinates, capture and numbered
// timers. Controls derive from it and override the on... handlers; the logic
// behind them stays in plain classes.

#include "platform/ui/DeviceContext.h"
#include "platform/ui/VirtualKeys.h"

#include <QWidget>

#include <map>

class QScrollBar;
class QTimer;

namespace mox::ui {

// Scroll-bar codes of vertical scroll notifications.
enum {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8
};

struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    friend bool operator==(const ScrollInfo&, const ScrollInfo&) = default;
};

class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarWidth = 16;

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // Non-client frame of the same width on every side (0: none).
    void setFrameWidth(int width);
    int frameWidth() const { return frame_; }
    // The client area in client coordinates (without frame and scroll bar).
    Rect clientRect() const;
    // The client area's top-left corner inside the window.
    Point clientOrigin() const { return {frame_, frame_}; }

    // Marks an area of the client (all of it when r is null) for painting;
    // with erase the background is erased first.
    void invalidate(const Rect* r = nullptr, bool erase = true);
    void invalidate(const Rect& r, bool erase) { invalidate(&r, erase); }
    // Paints what is invalid now (synchronously) into the surface.
    void updateNow();
    // Marks the non-client frame for painting.
    void invalidateFrame();
    // The window's pixels as last painted.
    const Bitmap& surface() const { return surface_; }
    // A device context on the client area outside painting (measuring, or
    // drawing straight into the surface).
    DeviceContext clientDC();

    // Vertical scroll bar.
    void setScrollInfo(const ScrollInfo& info, bool redraw = true);
    const ScrollInfo& scrollInfo() const { return scroll_; }
    void showScrollBar(bool show);
    bool isScrollBarShown() const { return scrollShown_; }
    QScrollBar* verticalScrollBar() const { return bar_; }

    // Horizontal scrolling in pixels, as a list box's horizontal extent: the
    // bar shows while the extent is wider than the client area, and its
    // position (0 while hidden) is how far the content is shifted left.
    // Changes of the position arrive at onHScroll. The extent may be set
    // while painting: the bar follows once the paint is done.
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return hExtent_; }
    int horizontalPos() const { return hShown_ ? hPos_ : 0; }
    void setHorizontalPos(int pixels);
    bool isHorizontalBarShown() const { return hShown_; }
    QScrollBar* horizontalScrollBar() const { return hbar_; }

    // Focus and capture.
    void takeFocus() { setFocus(Qt::OtherFocusReason); }
    void setCapture();
    void releaseCapture();
    bool hasCapture() const { return capture_; }
    // Whether Tab, Enter and Escape reach onKeyDown instead of moving focus.
    void setWantsAllKeys(bool all) { wantsAllKeys_ = all; }

    // Repeating timers by number, delivered to onTimer.
    void setWindowTimer(int id, int milliseconds);
    bool killWindowTimer(int id);

protected:
    // Handlers; the defaults do nothing (onEraseBackground fills COLOR_WINDOW).
    virtual void onPaint(DeviceContext& dc, const Rect& invalid);
    virtual bool onEraseBackground(DeviceContext& dc);
    virtual void onNcPaint(DeviceContext& dc, const Rect& windowRect);
    virtual bool onKeyDown(const KeyInfo& key); // true: consumed
    virtual bool onKeyUp(const KeyInfo& key);
    virtual bool onChar(const QString& text);
    virtual void onLButtonDown(Point p, unsigned keys);
    virtual void onLButtonUp(Point p, unsigned keys);
    virtual void onLButtonDblClk(Point p, unsigned keys);
    virtual void onRButtonDown(Point p, unsigned keys);
    virtual void onRButtonUp(Point p, unsigned keys);
    virtual void onMouseMove(Point p, unsigned keys);
    virtual void onSetFocus();
    virtual void onKillFocus();
    virtual void onSize(int clientWidth, int clientHeight);
    virtual void onVScroll(int code, int thumbPos);
    virtual void onHScroll(int pos); // the default repaints the client area
    virtual void onTimer(int id);

    // The wheel scrolls as the vertical bar's arrows do: each notch (120
    // units) the desktop's number of lines, through onVScroll. A window that
    // scrolls by lines calls it from its wheelEvent.
    void scrollLinesByWheel(QWheelEvent* event);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    void layoutScrollBar();
    void updateHorizontalBar();
    void ensureSurface();
    void renderPending();
    void scrollAction(int action);
    Point toClient(const QPointF& p) const;
    unsigned mouseKeys(const QMouseEvent& e) const;

    Bitmap surface_;
    int frame_ = 0;
    QScrollBar* bar_ = nullptr;
    ScrollInfo scroll_;
    bool scrollShown_ = false;
    QScrollBar* hbar_ = nullptr;
    int hExtent_ = 0;
    int hPos_ = 0;
    bool hShown_ = false;
    bool hUpdateQueued_ = false;
    bool eraseRequested_ = true;
    bool framePending_ = true;
    Rect pending_; // client coordinates
    bool capture_ = false;
    bool wantsAllKeys_ = false;
    std::map<int, QTimer*> timers_;
    // Wheel turns not yet worth a line (high-resolution wheels and touch pads).
    int wheelRest_ = 0;
};

} // namespace mox::ui
