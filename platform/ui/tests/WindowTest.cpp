/*
 * Checks how Window turns Qt key, mouse, scroll bar and timer events into handler calls, and how
 * it paints and lays out its client area. A Probe overrides the handlers and records their
 * arguments; a test drives it with Qt events or setters, then compares the records, the surface
 * pixels and the client rectangle. Painting and the reaction to a new horizontal extent are
 * deferred, so a test must call updateNow or run the event loop before it looks at the result.
 */
#include "platform/ui/Window.h"
#include "platform/ui/SysColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace mox::ui;

namespace {

class Probe : public Window {
public:
    std::vector<int> keys;
    std::vector<KeyInfo> keyInfos;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<int> hscrolls;
    std::vector<Point> clicks;
    int timerHits = 0;
    int paints = 0;
    ColorRef fill = rgb(255, 0, 0);
    ColorRef frameColour = rgb(0, 0, 255);

protected:
    void onPaint(DeviceContext& dc, const Rect& invalid) override
    {
        ++paints;
        dc.fillRect(invalid, Brush::solid(fill));
    }
    void onNcPaint(DeviceContext& dc, const Rect& r) override { dc.frameRect(r, Brush::solid(frameColour)); }
    bool onKeyDown(const KeyInfo& k) override
    {
        keys.push_back(k.vk);
        keyInfos.push_back(k);
        // F2 is reported as not handled, yet it is already recorded by then, so the key table can
        // still check its code.
        return k.vk != VK_F2;
    }
    void onVScroll(int code, int pos) override
    {
        scrolls.emplace_back(code, pos);
        ScrollInfo si = scrollInfo();
        // Only a line down moves the position; other codes are recorded and the unchanged position
        // is written back.
        if (code == SB_LINEDOWN)
            si.pos += 1;
        setScrollInfo(si);
    }
    void onHScroll(int pos) override { hscrolls.push_back(pos); }
    void onLButtonDown(Point p, unsigned) override { clicks.push_back(p); }
    void onTimer(int id) override
    {
        // Adding the id checks both the id and the number of hits: one hit of timer 7 gives 7, a
        // second would give 14.
        timerHits += id;
        killWindowTimer(id);
    }
};

TEST(Window, PaintsInvalidAreasThroughTheDeviceContextAndKeepsTheRest)
{
    Probe w;
    w.setFrameWidth(1);
    w.resize(40, 30);
    w.show();
    w.updateNow();
    EXPECT_EQ(w.surface().pixel(0, 0), rgb(0, 0, 255)); // frame
    EXPECT_EQ(w.surface().pixel(1, 1), rgb(255, 0, 0)); // client
    // The frame takes one pixel on each side, 40 - 2 = 38 by 30 - 2 = 28, and client coordinates
    // start at 0, 0 inside it.
    EXPECT_EQ(w.clientRect(), (Rect{0, 0, 38, 28}));
    w.fill = rgb(0, 255, 0);
    Rect part{0, 0, 5, 5};
    // The new fill colour shows only where onPaint runs again, so the pixel at 10, 10 keeps the
    // red of the first paint.
    w.invalidate(part, false);
    w.updateNow();
    EXPECT_EQ(w.surface().pixel(1, 1), rgb(0, 255, 0));
    EXPECT_EQ(w.surface().pixel(10, 10), rgb(255, 0, 0)); // outside the invalid part: kept
}

TEST(Window, KeysArriveAsVirtualKeysIncludingTab)
{
    Probe w;
    // Qt by default uses Tab and Backtab to move the focus, so these keys need the window to claim
    // them.
    w.setWantsAllKeys(true);
    w.resize(20, 20);
    w.show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int vk;
        bool shift;
    };
    // Order matters: the checks after the loop take the first entry (Left) for the extended flag
    // and the last (Ctrl+A) for the control state.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT, false},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, false},
        {Qt::Key_Home, Qt::NoModifier, VK_HOME, false},
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN, false},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, false},
        {Qt::Key_Tab, Qt::NoModifier, VK_TAB, false},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, true},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD, false},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT, false},
        {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY, false},
        {Qt::Key_F2, Qt::NoModifier, VK_F2, false},
        {Qt::Key_A, Qt::ControlModifier, 'A', false},
    };
    for (const Case& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        QApplication::sendEvent(&w, &press);
        ASSERT_FALSE(w.keys.empty());
        // A press that got lost would leave the previous record at the back. Neighbouring cases
        // differ in code or in shift, as Tab and Backtab do, so this would show.
        EXPECT_EQ(w.keys.back(), c.vk) << c.key;
        EXPECT_EQ(w.keyInfos.back().shift, c.shift);
    }
    EXPECT_TRUE(w.keyInfos.back().control);
    EXPECT_EQ(w.keyInfos[0].flags & KF_EXTENDED, unsigned(KF_EXTENDED));
}

TEST(Window, PlainKeysBeatShortcutsButAcceleratorsStillWork)
{
    QWidget top;
    auto* w = new Probe;
    // The parent owns the probe from here on and deletes it, as it does the shortcuts, so nothing
    // is deleted by hand.
    w->setParent(&top);
    w->setWantsAllKeys(true);
    int plain = 0, accel = 0;
    auto* home = new QShortcut(QKeySequence(Qt::Key_Home), &top);
    QObject::connect(home, &QShortcut::activated, [&] { ++plain; });
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &top);
    QObject::connect(open, &QShortcut::activated, [&] { ++accel; });
    top.show();
    // A QShortcut by default fires only while its window is active, and without this the
    // accelerator count could stay 0.
    QApplication::setActiveWindow(&top);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Home);
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    // Home is bound to a shortcut but goes to the focused probe as a key; Ctrl+O still triggers
    // its shortcut.
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(accel, 1);
    ASSERT_FALSE(w->keys.empty());
    EXPECT_EQ(w->keys.front(), VK_HOME);
}

TEST(Window, ScrollBarActionsArriveAsScrollCodesAndTheWindowKeepsThePosition)
{
    Probe w;
    w.resize(50, 100);
    w.show();
    w.setScrollInfo({0, 20, 5, 3});
    w.showScrollBar(true);
    EXPECT_EQ(w.clientRect().width(), 50 - Window::kScrollBarWidth);
    QScrollBar* bar = w.verticalScrollBar();
    // With range 0 to 20 and page 5 this is 20 - 5 + 1 = 16.
    EXPECT_EQ(bar->maximum(), 16); // last start of a full page
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub); // the probe ignores this one
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(w.scrolls.size(), 3u);
    EXPECT_EQ(w.scrolls[0].first, SB_LINEDOWN);
    EXPECT_EQ(w.scrolls[1].first, SB_PAGEUP);
    EXPECT_EQ(w.scrolls[2].first, SB_BOTTOM);
    EXPECT_EQ(w.scrollInfo().pos, 4);
    // The bar shows the position the window stored, not the one the action asked for: 3 + 1 = 4
    // after the line down, although the last action aimed at 16.
    EXPECT_EQ(bar->value(), 4);
}

// A horizontal extent wider than the client area brings the horizontal bar,
// which takes its height from the client area; its positions reach the window
// in pixels up to the extent less the client width; a narrower extent hides
// it again and scrolls back to 0.
TEST(Window, AHorizontalExtentWiderThanTheClientScrollsInPixels)
{
    Probe w;
    w.resize(200, 100);
    w.show();
    w.setHorizontalExtent(150);
    QApplication::processEvents();
    EXPECT_FALSE(w.isHorizontalBarShown());
    EXPECT_EQ(w.clientRect().height(), 100);

    w.setHorizontalExtent(500); // as a paint sets it: the bar follows afterwards
    EXPECT_FALSE(w.isHorizontalBarShown());
    QApplication::processEvents();
    ASSERT_TRUE(w.isHorizontalBarShown());
    EXPECT_TRUE(w.horizontalScrollBar()->isVisible());
    EXPECT_EQ(w.clientRect().height(), 100 - Window::kScrollBarWidth);
    // Extent 500 less client width 200.
    EXPECT_EQ(w.horizontalScrollBar()->maximum(), 300);
    // A page step is one client width, so it goes from 0 to 200.
    w.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w.horizontalPos(), 200);
    w.setHorizontalPos(1000);
    EXPECT_EQ(w.horizontalPos(), 300);
    // The handler gets the position after clamping, 300 and not 1000, once per change.
    EXPECT_EQ(w.hscrolls, (std::vector<int>{200, 300}));

    w.setHorizontalExtent(190);
    QApplication::processEvents();
    EXPECT_FALSE(w.isHorizontalBarShown());
    EXPECT_EQ(w.horizontalPos(), 0);
    EXPECT_EQ(w.hscrolls.back(), 0);
    EXPECT_EQ(w.clientRect().height(), 100);
    // The vertical bar narrows the client area below the extent.
    w.showScrollBar(true);
    // No event loop run is needed here: showing the vertical bar updates the horizontal one at
    // once, unlike a new extent. The 190 pixels fitted into 200 but not into what the vertical bar
    // leaves.
    EXPECT_TRUE(w.isHorizontalBarShown());
    EXPECT_EQ(w.horizontalScrollBar()->maximum(), 190 - (200 - Window::kScrollBarWidth));
}

TEST(Window, MouseInClientCoordinatesAndTimers)
{
    Probe w;
    w.setFrameWidth(2);
    w.resize(40, 40);
    w.show();
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(12, 7));
    ASSERT_EQ(w.clicks.size(), 1u);
    // Widget position less the frame width of 2: 12 - 2 = 10 and 7 - 2 = 5.
    EXPECT_EQ(w.clicks[0], (Point{10, 5}));
    w.setWindowTimer(7, 1);
    QTRY_COMPARE(w.timerHits, 7);
    // Keeps the event loop running so that a timer still alive could fire again.
    QTest::qWait(20);
    EXPECT_EQ(w.timerHits, 7); // killed in its handler
    EXPECT_FALSE(w.killWindowTimer(7));
}

} // namespace
