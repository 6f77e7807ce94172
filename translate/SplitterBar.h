#pragma once
// The bar between the translation tool's two trees: dragged left and right
// with the mouse, it resizes the tree on each side, and it keeps both trees
// and itself placed when the dialog is resized. The rules are plain functions
// (tested without a display); CSplitterBar is the thin widget that applies them.

#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class QRubberBand;

namespace mox::translate {

// Where the bar's left edge may be dragged: [first, second] in client
// coordinates, so that it stays `minNear` pixels right of the client's left
// edge and of each near-side control's left edge, and `minFar` pixels left of
// the client's right edge and of each far-side control's right edge. None
// when there is no room.
std::optional<std::pair<int, int>> SplitterDragRange(const QRect& bar, const QRect& client,
                                                     const std::vector<QRect>& nearSide,
                                                     const std::vector<QRect>& farSide, int minNear, int minFar);

// The bar after the dialog's client area became cx by cy: from y 4 to cy - 4,
// moved left so that its right edge stays 11 pixels inside; a bar that no
// longer fits (its width + 20 reaches cx) stays as it was.
QRect SplitterResized(const QRect& bar, int cx, int cy);
// The near (left) and far (right) side beside the bar, 4 pixels from the
// client's edges, one pixel from the bar.
QRect SplitterNearSide(const QRect& bar);
QRect SplitterFarSide(const QRect& bar, int cx);

class CSplitterBar : public QWidget {
    Q_OBJECT
public:
    // A vertical bar in `parent` between the near (left) and far (right) widget.
    CSplitterBar(QWidget* parent, QWidget* nearSide, QWidget* farSide, int minNear = 10, int minFar = 10);
    // A bar in `parent` with no sides yet (the static control of a dialog template).
    explicit CSplitterBar(QWidget* parent);

    // Takes the near (left) and far (right) side and the minimum distances,
    // and lays out. Detach forgets the sides; a bar without sides neither
    // drags nor lays out.
    void Attach(QWidget* nearSide, QWidget* farSide, int minNear, int minFar);
    void Detach();

    // Places the bar for the parent's size, then the two sides beside it.
    void Layout();
    bool IsDragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeSides();
    void endDrag();

    QWidget* near_ = nullptr;
    QWidget* far_ = nullptr;
    int minNear_ = 10, minFar_ = 10;
    bool dragging_ = false;
    int x0_ = 0;
    int dx_ = 0;
    std::pair<int, int> range_{0, 0};
    QRubberBand* band_ = nullptr;
};

} // namespace mox::translate
