// The bar between the two trees: its drag range, where resizing puts it, and
// a drag ended by Escape under the offscreen platform.

#include "translate/SplitterBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace mox::translate;

namespace {

TEST(SplitterBar, DragRangeKeepsTenPixelsToEachSide)
{
    const QRect client(0, 0, 400, 300);
    const QRect bar(200, 4, 6, 292);
    // Trees 4 pixels from the edges and one pixel from the bar.
    const auto range = SplitterDragRange(bar, client, {QRect(4, 4, 195, 292)}, {QRect(207, 4, 189, 292)}, 10, 10);
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, std::make_pair(14, 396 - 10 - 6));
    // Both trees squeezed to a few pixels: no room, no drag.
    EXPECT_FALSE(SplitterDragRange(QRect(9, 4, 6, 292), QRect(0, 0, 24, 300), {QRect(4, 4, 4, 292)},
                                   {QRect(16, 4, 4, 292)}, 10, 10));
}

TEST(SplitterBar, ResizingKeepsTheBarInsideOrLeavesABarThatNoLongerFits)
{
    const QRect bar(300, 4, 6, 200);
    EXPECT_EQ(SplitterResized(bar, 600, 400), QRect(300, 4, 6, 392));
    // Narrower than the bar's place: it moves left so that its right edge is at cx - 11.
    EXPECT_EQ(SplitterResized(bar, 310, 400), QRect(310 - 11 - 6, 4, 6, 392));
    EXPECT_EQ(SplitterResized(bar, 26, 400), bar); // width + 20 reaches cx
    EXPECT_EQ(SplitterNearSide(QRect(300, 4, 6, 392)), QRect(4, 4, 295, 392));
    EXPECT_EQ(SplitterFarSide(QRect(300, 4, 6, 392), 600), QRect(307, 4, 289, 392));
}

TEST(SplitterBar, EscapeEndsADragLikeARelease)
{
    QWidget dialog;
    dialog.resize(400, 300);
    auto* left = new QWidget(&dialog);
    auto* right = new QWidget(&dialog);
    auto* bar = new CSplitterBar(&dialog, left, right);
    bar->setGeometry(200, 4, 6, 292);
    bar->Layout();
    dialog.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 10), bar->mapToGlobal(QPointF(3, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    ASSERT_TRUE(bar->IsDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(-47, 10), bar->mapToGlobal(QPointF(-47, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar, &escape);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->x(), 150);
    EXPECT_EQ(left->geometry(), QRect(4, 4, 145, 292));
    EXPECT_EQ(right->x(), 157);
    // A drag never leaves the range: far to the left stops 10 pixels from the edge.
    QApplication::sendEvent(bar, &press);
    QMouseEvent far(QEvent::MouseMove, QPointF(-500, 10), bar->mapToGlobal(QPointF(-500, 10)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &far);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-500, 10), bar->mapToGlobal(QPointF(-500, 10)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    EXPECT_EQ(bar->x(), 14);
}

} // namespace
