/*
 * Implements a vertical bar that divides its parent between two widgets and can be dragged
 * sideways. The free functions do the geometry on plain rectangles; the widget feeds them its own
 * state. A press fixes the allowed range and shows a rubber band, moves shift only the band, and
 * endDrag finally moves the bar and places both sides. Parent resizes arrive through an event
 * filter and lead to Layout, which does nothing until both sides are set.
 */
#include "translate/SplitterBar.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

namespace mox::translate {

std::optional<std::pair<int, int>> SplitterDragRange(const QRect& bar, const QRect& client,
                                                     const std::vector<QRect>& nearSide,
                                                     const std::vector<QRect>& farSide, int minNear, int minFar)
{
    // Right edges as exclusive coordinates (QRect::right() is the last pixel).
    int low = client.left() + minNear;
    // The tightest limit wins. With a client 400 wide, near side at 4, far side at 206 with width
    // 190, a bar of 5 and minimums 50 and 60, low is 54 and high 336, so the bar's left edge may
    // go from 54 to 331.
    for (const QRect& r : nearSide)
        low = std::max(low, r.left() + minNear);
    int high = client.left() + client.width() - minFar;
    for (const QRect& r : farSide)
        high = std::min(high, r.left() + r.width() - minFar);
    if (low >= high || high - bar.width() < low)
        return std::nullopt;
    return std::make_pair(low, high - bar.width());
}

QRect SplitterResized(const QRect& bar, int cx, int cy)
{
    // Too narrow a parent leaves the bar where it is. Past this check cx is at least the width
    // plus 21, so the shift below cannot put the bar left of 10.
    if (bar.width() + 20 >= cx)
        return bar;
    QRect r(bar.left(), 4, bar.width(), std::max(0, cy - 8));
    // Pulls the bar back when the parent shrinks: with cx 300 and width 5, a left edge of 290
    // becomes 284.
    if (r.left() + r.width() + 10 >= cx)
        r.moveLeft(cx - 11 - r.width());
    return r;
}

// Leaves a 4-pixel margin at the parent's edge and one free pixel beside the bar: a bar at 200
// gives x 4 and width 195. SplitterFarSide mirrors this.
QRect SplitterNearSide(const QRect& bar) { return QRect(4, bar.top(), std::max(0, bar.left() - 1 - 4), bar.height()); }

QRect SplitterFarSide(const QRect& bar, int cx)
{
    const int left = bar.left() + bar.width() + 1;
    return QRect(left, bar.top(), std::max(0, cx - 4 - left), bar.height());
}

CSplitterBar::CSplitterBar(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::ClickFocus);
    // The parent must not be null; its resize events are the bar's cue to lay itself out again.
    parent->installEventFilter(this);
}

CSplitterBar::CSplitterBar(QWidget* parent, QWidget* nearSide, QWidget* farSide, int minNear, int minFar)
    : CSplitterBar(parent)
{
    near_ = nearSide;
    far_ = farSide;
    minNear_ = minNear;
    minFar_ = minFar;
}

void CSplitterBar::Attach(QWidget* nearSide, QWidget* farSide, int minNear, int minFar)
{
    near_ = nearSide;
    far_ = farSide;
    minNear_ = minNear;
    minFar_ = minFar;
    Layout();
}

void CSplitterBar::Detach()
{
    // The drag must end before the pointers are cleared, since endDrag still places both sides at
    // the new position.
    if (dragging_)
        endDrag();
    near_ = nullptr;
    far_ = nullptr;
}

void CSplitterBar::Layout()
{
    if (!near_ || !far_)
        return;
    const QSize size = parentWidget()->size();
    setGeometry(SplitterResized(geometry(), size.width(), size.height()));
    placeSides();
}

void CSplitterBar::placeSides()
{
    // Both sides must be set; callers check this.
    near_->setGeometry(SplitterNearSide(geometry()));
    far_->setGeometry(SplitterFarSide(geometry(), parentWidget()->width()));
    parentWidget()->update();
}

bool CSplitterBar::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already given the parent its new size when this event is sent, so Layout reads the
    // right one. The event is passed on, not consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        Layout();
    return QWidget::eventFilter(watched, event);
}

void CSplitterBar::mousePressEvent(QMouseEvent* event)
{
    // A right press ends the drag like a release: the bar keeps the position the band had reached.
    if (event->button() == Qt::RightButton && dragging_) {
        endDrag();
        return;
    }
    if (event->button() != Qt::LeftButton || dragging_ || QWidget::mouseGrabber() || !near_ || !far_)
        return;
    const auto range = SplitterDragRange(geometry(), parentWidget()->rect(), {near_->geometry()}, {far_->geometry()},
                                         minNear_, minFar_);
    if (!range) {
        qDebug("No room for vertical splitter movement");
        return;
    }
    range_ = *range;
    dragging_ = true;
    x0_ = int(event->position().x());
    dx_ = 0;
    setFocus();
    // Created at the first drag and then reused. As a child of the parent it shares the bar's
    // coordinates and is deleted with the parent.
    if (!band_)
        band_ = new QRubberBand(QRubberBand::Rectangle, parentWidget());
    band_->setGeometry(geometry());
    band_->show();
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // The bar's left edge stays within the drag range.
    const int wanted = geometry().left() + int(event->position().x()) - x0_;
    // Mouse positions are relative to the bar, which stays put during the drag. From left edge 200
    // with range 54 to 331, a wanted 398 is cut to 331 and dx_ becomes 131.
    dx_ = std::clamp(wanted, range_.first, range_.second) - geometry().left();
    band_->setGeometry(geometry().translated(dx_, 0));
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton)
        endDrag();
}

void CSplitterBar::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a drag as a release does; other keys are swallowed meanwhile.
    if (dragging_ && event->key() == Qt::Key_Escape)
        endDrag();
    else if (!dragging_)
        QWidget::keyPressEvent(event);
}

void CSplitterBar::endDrag()
{
    dragging_ = false;
    if (band_)
        band_->hide();
    // A click without movement changes nothing. The move comes first because placeSides reads the
    // bar's new geometry.
    if (dx_ != 0) {
        move(x() + dx_, y());
        if (near_ && far_)
            placeSides();
    }
    dx_ = 0;
}

} // namespace mox::translate
