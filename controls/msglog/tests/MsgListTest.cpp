// The message list: records and marks, entry layout, painting, selection and
// the double-click event through a real event connection.

#include "controls/msglog/DLedra60List.h"
#include "controls/msglog/Ledra60ListCtrl.h"
#include "controls/msglog/Ledra60ListPainter.h"
#include "controls/msglog/MsgListModel.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/SysColors.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::msglog;
using ui::rgb;

namespace {

// Tests the message list at three depths: records and model, single entries drawn into an
// off-screen bitmap, and the hosted widget with its events. Messages mostly go in through the
// dispatch interface, while results are read from the model and from pixels of the drawing
// surface. Where a paint may come later than the call that caused it, a test waits for the paint
// interval, processes events or grabs the widget before it reads pixels. A level-2 entry among
// level-1 entries serves as a marker, because its icon colour can be recognised at a known spot.
constexpr ui::ColorRef kWarning = rgb(255, 200, 0);
constexpr ui::ColorRef kFatal = rgb(128, 0, 0);

// Adds through the dispatch interface, as a client does. The result starts at -1, so a call that
// leaves it untouched cannot pass for the 1 that the tests expect. The default arguments give a
// record with neither mark nor source.
long addMessage(com::IDispatch* list, short type, const std::string& text, short line = -1, short chr = -1, long h = 0,
                long l = 0)
{
    long added = -1;
    EXPECT_EQ(com::invokeResult(list, DLedra60List::AddMessage, added, type, text, line, chr, h, l), com::S_OK);
    return added;
}

TEST(MsgListModelTest, RecordKindFollowsMarkAndSource)
{
    struct Case {
        short line, chr;
        long h, l;
        short markLine, markChar;
        bool source;
    };
    // A row holds the input line, character and two source numbers, then the expected mark and
    // whether a source is kept. In these rows a mark needs both line and character above 0: {1, 0}
    // and {0, 5} both end as -1, -1. One source number other than 0 is enough to keep the source,
    // as {5, 0} and {0, 6} show.
    const Case cases[] = {
        {1, 1, 0, 0, 1, 1, false},    {2, 4, 0, 0, 2, 4, false},    {1, 0, 0, 0, -1, -1, false},
        {0, 5, 0, 0, -1, -1, false},  {0, 0, 0, 0, -1, -1, false},  {-1, -1, 0, 0, -1, -1, false},
        {-3, 7, 0, 0, -1, -1, false}, {-1, -1, 5, 0, -1, -1, true}, {-1, -1, 0, 6, -1, -1, true},
        {3, 2, 5, 6, 3, 2, true},
    };
    for (const Case& c : cases) {
        auto r = makeMsg60(1, "t", c.line, c.chr, c.h, c.l);
        SCOPED_TRACE(::testing::Message() << c.line << "," << c.chr << "," << c.h << "," << c.l);
        EXPECT_EQ(r->MarkLine(), c.markLine);
        EXPECT_EQ(r->MarkChar(), c.markChar);
        EXPECT_EQ(r->SourceH(), c.source ? c.h : 0);
        EXPECT_EQ(r->SourceL(), c.source ? c.l : 0);
        // The record's type has to agree with its content. The last row, with mark and source,
        // must be a Msg60Mark and a Msg60Source at once.
        EXPECT_EQ(dynamic_cast<Msg60Mark*>(r.get()) != nullptr, c.markLine >= 0);
        EXPECT_EQ(dynamic_cast<Msg60Source*>(r.get()) != nullptr, c.source);
    }
    Msg60Mark m(1, "t", 2, 3);
    m.SetMarkChar(-1);
    EXPECT_EQ(m.MarkLine(), -1) << "a negative value clears the whole mark";
}

TEST(MsgListModelTest, EntryHeightsFollowTheFontAscent)
{
    const int a = 11;
    EXPECT_EQ(CMsgListModel::entryHeight(*makeMsg60(1, "one line", -1, -1, 0, 0), a), a + 6);
    EXPECT_EQ(CMsgListModel::entryHeight(*makeMsg60(1, "a\nb\nc", -1, -1, 0, 0), a), a + 6 + 2 * (a + 2));
    EXPECT_EQ(CMsgListModel::entryHeight(*makeMsg60(1, "a\nb", 1, 1, 0, 0), a), a + 6 + (a + 2) + 5);
    EXPECT_EQ(CMsgListModel::entryHeight(*makeMsg60(1, "a\nb", 1, 0, 0, 0), a), a + 6 + (a + 2))
        << "a dropped mark adds nothing";
}

TEST(MsgListModelTest, HandlesIndexesAndDeletion)
{
    auto ctl = CLedra60ListCtrl::create();
    com::IDispatch* list = ctl.get();
    // Starts at a value other than 0, so the 0 expected for the empty list has to come from the
    // call.
    long h = 5;
    com::invokeResult(list, DLedra60List::GetMessage, h, -1L);
    EXPECT_EQ(h, 0) << "empty list";
    com::invokeResult(list, DLedra60List::GetSelectedMessage, h);
    EXPECT_EQ(h, 0);
    for (const char* t : {"a", "b", "c"})
        EXPECT_EQ(addMessage(list, 7, t), 1);
    EXPECT_EQ(ctl->model().record(2)->level(), 4) << "level 7 is stored as 4";
    // Adding an entry selects it. After three additions index -1 (the last entry), index 2 and the
    // selection therefore give one and the same handle.
    long last = 0, third = 0, sel = 0, out = 0;
    com::invokeResult(list, DLedra60List::GetMessage, last, -1L);
    com::invokeResult(list, DLedra60List::GetMessage, third, 2L);
    com::invokeResult(list, DLedra60List::GetSelectedMessage, sel);
    EXPECT_NE(last, 0);
    EXPECT_EQ(last, third);
    EXPECT_EQ(sel, third);
    EXPECT_EQ(recordOfHandle(static_cast<std::int32_t>(third))->text(), "c");
    // Index 3 is one past the end of three entries; the answer is 0, the value that stands for no
    // record.
    com::invokeResult(list, DLedra60List::GetMessage, out, 3L);
    EXPECT_EQ(out, 0);

    // DelMessage answers with the handle of the record it removed, or with -1 for an index that
    // names no entry. Unlike GetMessage, it does not take -1 as the last entry.
    long removed = 0;
    com::invokeResult(list, DLedra60List::DelMessage, removed, 2L);
    EXPECT_EQ(removed, third);
    EXPECT_EQ(recordOfHandle(static_cast<std::int32_t>(third)), nullptr) << "the handle names nothing now";
    com::invokeResult(list, DLedra60List::DelMessage, removed, 7L);
    EXPECT_EQ(removed, -1);
    com::invokeResult(list, DLedra60List::DelMessage, removed, -1L);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(ctl->model().count(), 2);
    com::invokeResult(list, DLedra60List::GetSelectedMessage, sel);
    EXPECT_EQ(sel, 0) << "the selected entry went";

    // Fetched before the list is emptied, so that the old handle can be looked up afterwards.
    long first = 0;
    com::invokeResult(list, DLedra60List::GetMessage, first, 0L);
    com::invoke(list, DLedra60List::DelContent);
    EXPECT_EQ(ctl->model().count(), 0);
    EXPECT_EQ(recordOfHandle(static_cast<std::int32_t>(first)), nullptr);
    com::invokeResult(list, DLedra60List::GetSelectedMessage, sel);
    EXPECT_EQ(sel, 0);
}

TEST(MsgListModelTest, RecordsGoWithTheControl)
{
    // Lives outside the block, so the handle can still be looked up once the control's reference
    // has gone with the block.
    long h = 0;
    {
        auto ctl = CLedra60ListCtrl::create();
        addMessage(ctl.get(), 1, "x");
        com::invokeResult(ctl.get(), DLedra60List::GetMessage, h, 0L);
        ASSERT_NE(recordOfHandle(static_cast<std::int32_t>(h)), nullptr);
    }
    EXPECT_EQ(recordOfHandle(static_cast<std::int32_t>(h)), nullptr);
}

// Painting one entry into a bitmap.
class EntryPaintTest : public ::testing::Test {
protected:
    // Draws one entry 10 pixels below the top of a bitmap that is 20 pixels higher than the entry
    // and filled with an odd colour. For an entry of 17 pixels the bitmap has 37 rows and the
    // entry covers rows 10 to 26, so drawing above or below it shows as a changed pixel.
    ui::Rect paint(const Msg60& r, EntryState state = {})
    {
        const int h = CMsgListModel::entryHeight(r, ui::Font::defaultGui().metrics().ascent);
        bitmap = ui::Bitmap(300, h + 20, false, rgb(1, 2, 3));
        dc = std::make_unique<ui::DeviceContext>(&bitmap);
        const ui::Rect rect{0, 10, 300, 10 + h};
        drawEntry(*dc, r, rect, state);
        return rect;
    }
    // The icon starts 2 pixels in from the left and the top, and 5 more reach its centre. The
    // widget tests use the sum, 7, directly.
    ui::ColorRef iconCentre(const ui::Rect& r) { return bitmap.pixel(r.left + 2 + 5, r.top + 2 + 5); }

    // Declared before dc, which was given its address, so that the context is destroyed first.
    ui::Bitmap bitmap;
    std::unique_ptr<ui::DeviceContext> dc;
};

TEST_F(EntryPaintTest, LevelIconsAndBackground)
{
    struct Case {
        int level;
        ui::ColorRef centre;
    };
    // Levels beyond the ends are drawn like the nearest end: -1 has the white centre of 0, and 7
    // the dark red of 4.
    for (Case c : {Case{-1, rgb(255, 255, 255)}, Case{0, rgb(255, 255, 255)}, Case{1, rgb(0, 0, 255)},
                   Case{2, kWarning}, Case{3, rgb(255, 0, 0)}, Case{4, kFatal}, Case{7, kFatal}}) {
        ui::Rect r = paint(*makeMsg60(c.level, "x", -1, -1, 0, 0));
        EXPECT_EQ(iconCentre(r), c.centre) << c.level;
        EXPECT_EQ(bitmap.pixel(r.left + 2, r.top + 2), rgb(255, 255, 255)) << "icon corner is transparent";
        EXPECT_EQ(bitmap.pixel(5, 5), rgb(1, 2, 3)) << "nothing outside the entry";
        EXPECT_EQ(bitmap.pixel(5, r.bottom), rgb(1, 2, 3));
    }
}

TEST_F(EntryPaintTest, SelectionColours)
{
    auto rec = makeMsg60(0, "x", -1, -1, 0, 0);
    struct Case {
        EntryState state;
        ui::ColorRef back;
    };
    for (Case c : {Case{{true, true, false}, ui::sysColor(ui::COLOR_HIGHLIGHT)},
                   Case{{true, false, false}, ui::sysColor(ui::COLOR_BTNFACE)},
                   Case{{false, false, false}, ui::sysColor(ui::COLOR_WINDOW)}}) {
        ui::Rect r = paint(*rec, c.state);
        // Sampled near the right edge, where neither the icon nor the short text reaches.
        EXPECT_EQ(bitmap.pixel(r.right - 5, r.top + 5), c.back);
    }
}

TEST_F(EntryPaintTest, MarkTriangleUnderTheMarkedCharacter)
{
    // Mark line 2, character 4 on three lines: under the fifth character of the third line.
    auto marked = makeMsg60(1, "first\nsecond\nthird line", 2, 4, 0, 0);
    ui::Rect r = paint(*marked);
    ui::Point tip = markTip(*dc, *marked, r);
    // textExtent measures in the selected font, so the expected position below depends on this
    // selection.
    dc->selectFont(ui::Font::defaultGui());
    const int lineHeight = dc->textExtent("x").cy;
    // The character counts from 0: the width of "thir", the four characters before the marked one,
    // gives x. Three line heights below the top of the text give y, the lower edge of the third
    // line.
    EXPECT_EQ(tip.x, r.left + kTextLeft + dc->textExtent("thir").cx);
    EXPECT_EQ(tip.y, r.top + kTextTop + 3 * lineHeight);
    // The triangle widens downwards. Three rows below its tip it covers the pixel 3 to the left,
    // but not yet the one 6 to the right.
    EXPECT_EQ(bitmap.pixel(tip.x, tip.y + 3), rgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(tip.x - 3, tip.y + 3), rgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(tip.x + 6, tip.y + 3), rgb(255, 255, 255));
    // A mark adds 5 pixels to the entry's height and the triangle has to fit into five rows from
    // its tip, so the rows after them must be blank.
    for (int y = tip.y + 5; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ASSERT_EQ(bitmap.pixel(x, y), rgb(255, 255, 255)) << "nothing follows the triangle, " << x << "," << y;

    // Character 0 drops the mark: no triangle there.
    auto dropped = makeMsg60(1, "first\nsecond\nthird line", 2, 0, 0, 0);
    r = paint(*dropped);
    EXPECT_EQ(markTip(*dc, *dropped, r).x, -1);
    EXPECT_EQ(r.height(), CMsgListModel::entryHeight(*marked, ui::Font::defaultGui().metrics().ascent) - 5);
    // A copy is needed because the next paint call replaces the bitmap.
    const QImage droppedImage = bitmap.image().copy();
    paint(*makeMsg60(1, "first\nsecond\nthird line", -1, -1, 0, 0));
    EXPECT_EQ(droppedImage, bitmap.image()) << "drawn exactly as a message without mark";
}

// The widget and its event, hosted as the main program hosts it.
class DblClickSink : public com::Object<DblClickSink, com::Dispatch<DblClickSink, DLedra60ListEvents>> {
public:
    // The arguments of one double-click event, in the order in which the control passes them.
    struct Event {
        long index;
        short line, chr;
        long h, l;
    };
    com::HRESULT OwnerLButtonDblClick(long lIndex, short nLine, short nChar, long hSource, long lSource)
    {
        events.push_back({lIndex, nLine, nChar, hSource, lSource});
        return com::S_OK;
    }
    // Single clicks go into a list of their own, so the size of events stays the number of double
    // clicks.
    com::HRESULT OwnerLButtonClick(long lIndex, short, short, long, long, const std::string& bstrText)
    {
        clicks.emplace_back(lIndex, bstrText);
        return com::S_OK;
    }
    std::vector<Event> events;
    std::vector<std::pair<long, std::string>> clicks;
};

// Hosts a control in a shown window of 400 by 300 pixels and connects a sink to its events. The
// tests act on the widget or the dispatch interface and then read the sink, the model or the
// surface.
class ListWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctl = CLedra60ListCtrl::create();
        auto widgetControl = ctl.query<com::IWidgetControl>();
        ASSERT_TRUE(widgetControl);
        host.resize(400, 300);
        widget = widgetControl->CreateWidget(&host);
        ASSERT_NE(widget, nullptr);
        widget->setGeometry(0, 0, 400, 300);
        host.show();
        sink = DblClickSink::create();
        // The cookie names this connection; TearDown needs it to end the connection again.
        ASSERT_EQ(com::advise(ctl->identity(), DLedra60ListEvents::iid, sink->identity(), cookie), com::S_OK);
    }
    // Works on the control object and not on its widget, so it also suits the test that deletes
    // the window.
    void TearDown() override { com::unadvise(ctl->identity(), DLedra60ListEvents::iid, cookie); }
    // Entry rectangles are relative to the client area, while mouse events need widget
    // coordinates, so the client origin is added. An entry from x 0 to 380 with the origin at x 2
    // gives 2 + 190 = 192.
    QPoint centreOf(std::int32_t index)
    {
        ui::Rect r = ctl->widget()->entryRect(index);
        ui::Point o = ctl->widget()->clientOrigin();
        return QPoint(o.x + (r.left + r.right) / 2, o.y + (r.top + r.bottom) / 2);
    }

    mox::testing::ScopedRegistry registry; // the about box reads the language setting
    QWidget host;
    // Declared after host, so this reference is released before the host window is destroyed.
    com::ComPtr<CLedra60ListCtrl> ctl;
    QWidget* widget = nullptr;
    com::ComPtr<DblClickSink> sink;
    std::uint32_t cookie = 0;
};

TEST_F(ListWidgetTest, NewEntryIsPaintedBeforeAddMessageReturns)
{
    addMessage(ctl.get(), 2, "Warnung");
    ui::Rect r = ctl->widget()->entryRect(0);
    ui::Point o = ctl->widget()->clientOrigin();
    // Read straight after the call: processing events first would let a late paint pass too.
    const ui::Bitmap& s = ctl->widget()->surface();
    EXPECT_EQ(s.pixel(o.x + r.left + 7, o.y + r.top + 7), kWarning);
    EXPECT_EQ(s.pixel(o.x + r.right - 3, o.y + r.top + 4), ui::sysColor(ui::COLOR_BTNFACE))
        << "selected, without focus";
}

TEST_F(ListWidgetTest, TheSelectedEntryShowsTheFocusOnceItIsPainted)
{
    addMessage(ctl.get(), 1, "erste");
    addMessage(ctl.get(), 2, "Warnung");
    const ui::Rect r = ctl->widget()->entryRect(1);
    const ui::Point o = ctl->widget()->clientOrigin();
    auto selectionColour = [&] {
        (void)widget->grab(); // the paint the window system asks for
        return ctl->widget()->surface().pixel(o.x + r.right - 3, o.y + r.top + 4);
    };
    EXPECT_EQ(selectionColour(), ui::sysColor(ui::COLOR_BTNFACE)) << "without focus";
    // A widget has the keyboard focus only in an active window, so the host must become active
    // before setFocus can have the effect tested here.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    ctl->widget()->setFocus();
    ASSERT_TRUE(ctl->widget()->hasFocus());
    EXPECT_EQ(selectionColour(), ui::sysColor(ui::COLOR_HIGHLIGHT)) << "with focus";
    ctl->widget()->clearFocus();
    EXPECT_EQ(selectionColour(), ui::sysColor(ui::COLOR_BTNFACE)) << "focus gone";
}

// A list nobody sees paints nothing at each message or size change; what it
// holds is painted, scrolled to the newest entry, when it is shown.
TEST_F(ListWidgetTest, AHiddenListPaintsItsEntriesWhenShown)
{
    host.hide();
    // The last of the 60 entries is the one warning, so its icon colour tells the newest entry
    // from the rest.
    for (int i = 0; i < 60; ++i)
        addMessage(ctl.get(), i == 59 ? 2 : 1, "Zeile " + std::to_string(i));
    // The size changes while the list is hidden, so the paint after showing has to catch up with
    // both the new entries and the new height.
    widget->setGeometry(0, 0, 400, 200);
    host.show();
    QApplication::processEvents();
    (void)widget->grab(); // the paint the window system asks for
    const auto& model = ctl->model();
    EXPECT_GT(model.topIndex(), 0);
    // The scroll bar counts in entries, not pixels: its position is the index of the entry at the
    // top.
    EXPECT_EQ(ctl->widget()->scrollInfo().pos, model.topIndex());
    const ui::Rect r = ctl->widget()->entryRect(59);
    const ui::Point o = ctl->widget()->clientOrigin();
    EXPECT_LE(r.bottom, ctl->widget()->clientRect().bottom);
    EXPECT_EQ(ctl->widget()->surface().pixel(o.x + r.left + 7, o.y + r.top + 7), kWarning)
        << "the newest entry is painted once the list is shown";
}

TEST_F(ListWidgetTest, NewestEntryIsScrolledIntoView)
{
    for (int i = 0; i < 200; ++i)
        addMessage(ctl.get(), i == 199 ? 2 : 1, "Zeile " + std::to_string(i));
    // A burst paints once per interval; the last paint follows when events are processed.
    QTest::qWait(3 * CLedra60ListWidget::kPaintInterval.count());
    const auto& model = ctl->model();
    EXPECT_EQ(model.selected(), 199);
    EXPECT_GT(model.topIndex(), 0);
    // The entry's lower edge has to lie inside the client area; an entry that is merely selected
    // but cut off at the bottom would fail.
    ui::Rect r = ctl->widget()->entryRect(199);
    EXPECT_LE(r.bottom, ctl->widget()->clientRect().bottom);
    EXPECT_EQ(ctl->widget()->scrollInfo().pos, model.topIndex());
    ui::Point o = ctl->widget()->clientOrigin();
    EXPECT_EQ(ctl->widget()->surface().pixel(o.x + r.left + 7, o.y + r.top + 7), kWarning)
        << "the newest entry is on the screen";
}

// The wheel scrolls the list as the bar's arrows do: each notch the
// desktop's number of lines, half notches of a fine wheel add up.
TEST_F(ListWidgetTest, TheWheelScrollsTheList)
{
    for (int i = 0; i < 200; ++i)
        addMessage(ctl.get(), 1, "Zeile " + std::to_string(i));
    QTest::qWait(3 * CLedra60ListWidget::kPaintInterval.count());
    const auto& model = ctl->model();
    const std::int32_t bottom = model.topIndex();
    // The test scrolls up by two notches in all. At three lines a notch that is 6 entries, and a
    // start above 10 keeps the list from stopping at index 0 on the way.
    ASSERT_GT(bottom, 10);
    CLedra60ListWidget* list = ctl->widget();
    // Sends a wheel event to the middle of the list. The delta is in Qt's unit, where 120 is one
    // notch and a positive value turns upwards.
    auto turn = [&](int delta) {
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        QWheelEvent wheel(at, list->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
    };
    // Asked from Qt because the desktop sets it. With 3 lines and a bottom of 150 the top index
    // goes to 147, stays there for the first half notch, reaches 144 with the second and returns
    // to 150 with two notches down.
    const int lines = QApplication::wheelScrollLines();
    turn(120); // one notch up
    EXPECT_EQ(model.topIndex(), bottom - lines);
    EXPECT_EQ(list->scrollInfo().pos, model.topIndex());
    turn(60);
    EXPECT_EQ(model.topIndex(), bottom - lines) << "half a notch is not yet a line";
    turn(60);
    EXPECT_EQ(model.topIndex(), bottom - 2 * lines);
    turn(-240);
    EXPECT_EQ(model.topIndex(), bottom);
}

TEST_F(ListWidgetTest, ShrunkAndGrownAgainTheListLeavesNoEmptyBand)
{
    CLedra60ListWidget* list = ctl->widget();
    // Few entries: all fit again, the first at the top. Many: the newest ends at the bottom.
    for (int n : {5, 40}) {
        SCOPED_TRACE(n);
        // The second round keeps the five entries of the first and adds 35. Entry 0 is the
        // warning, so its icon shows whether the top of the list is visible again.
        while (ctl->model().count() < n)
            addMessage(ctl.get(), ctl->model().count() == 0 ? 2 : 1, "Zeile " + std::to_string(ctl->model().count()));
        // Lets the paints still due from adding finish before the size changes.
        QTest::qWait(2 * CLedra60ListWidget::kPaintInterval.count());
        widget->setGeometry(0, 0, 400, 40);
        QApplication::processEvents();
        ASSERT_GT(ctl->model().topIndex(), 0) << "the selection scrolled into the small window";
        widget->setGeometry(0, 0, 400, 300);
        QApplication::processEvents();
        const int h = ctl->model().entryHeight(0);
        // Sums the heights from the top entry to the last. If one more entry would still fit, the
        // list has left an empty band. With entries of 17 pixels in a height of 300, 17 of them
        // use 289, and 289 + 17 = 306 is more than 300.
        int used = 0;
        for (std::int32_t i = ctl->model().topIndex(); i < ctl->model().count(); ++i)
            used += ctl->model().entryHeight(i);
        if (n == 5) {
            EXPECT_EQ(ctl->model().topIndex(), 0);
            const ui::Rect r = list->entryRect(0);
            const ui::Point o = list->clientOrigin();
            EXPECT_EQ(r.top, list->clientRect().top);
            EXPECT_EQ(list->surface().pixel(o.x + r.left + 7, o.y + r.top + 7), kWarning) << "the first entry shows";
        } else {
            EXPECT_GT(ctl->model().topIndex(), 0);
            EXPECT_GT(used + h, list->clientRect().height()) << "no room for one more entry below the last";
        }
        EXPECT_EQ(list->scrollInfo().pos, ctl->model().topIndex());
    }
}

TEST_F(ListWidgetTest, DoubleClickReportsMarkAndSource)
{
    // The mark and source numbers all differ, so swapped event arguments would be noticed.
    addMessage(ctl.get(), 3, "Regel\nx = 1 +", 1, 6, 4711, 2);
    addMessage(ctl.get(), 1, "ohne Quelle");
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].index, 0);
    EXPECT_EQ(sink->events[0].line, 1);
    EXPECT_EQ(sink->events[0].chr, 6);
    EXPECT_EQ(sink->events[0].h, 4711);
    EXPECT_EQ(sink->events[0].l, 2);
    // The newest entry was selected before, so the double click has moved the selection to the
    // entry it hit.
    EXPECT_EQ(ctl->model().selected(), 0);

    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[1].index, 1);
    // Without a mark or source the event carries the record's own empty values, -1 for the line
    // and 0 for the source.
    EXPECT_EQ(sink->events[1].line, -1);
    EXPECT_EQ(sink->events[1].h, 0);
}

TEST_F(ListWidgetTest, DoubleClickOnEmptyPartWithoutSelectionFiresNothing)
{
    addMessage(ctl.get(), 1, "a");
    addMessage(ctl.get(), 1, "b");
    long removed = 0;
    // Removing the selected entry leaves nothing selected, the state this test starts from.
    com::invokeResult(ctl.get(), DLedra60List::DelMessage, removed, 1L); // the selected one
    ASSERT_EQ(ctl->model().selected(), -1);
    // The point lies in the 300-pixel-high window far below the one short entry that is left.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 250));
    EXPECT_TRUE(sink->events.empty());
    // With an entry selected, a double click on the empty part reports that entry.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 250));
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].index, 0);
}

TEST_F(ListWidgetTest, AboutBoxIsModalOnTheControl)
{
    // Takes the place of the message box, which would wait for a user, and keeps the text and the
    // parent window for the checks.
    struct FakeDialogs : ui::DialogProvider {
        int messageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned) override
        {
            shown.push_back(caption + ": " + text);
            owner = parent;
            return 1;
        }
        std::vector<std::string> shown;
        QWidget* owner = nullptr;
    } fake;
    ui::setDialogProvider(&fake);
    EXPECT_EQ(com::invoke(ctl.get(), DLedra60List::AboutBox), com::S_OK);
    // Taken out before fake goes out of scope, since the provider was set by its address.
    ui::setDialogProvider(nullptr);
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0], "Ledra60: Ledra60List Control");
    // The parent has to be the control's own widget, as that is the window the box is modal to.
    EXPECT_EQ(fake.owner, widget);
}

TEST_F(ListWidgetTest, DestroyingTheWindowDeletesTheRecords)
{
    addMessage(ctl.get(), 1, "a");
    long h = 0;
    com::invokeResult(ctl.get(), DLedra60List::GetMessage, h, 0L);
    // Deletes the window while the control lives on. A QWidget leaves its parent when it is
    // destroyed, so host does not delete it a second time.
    delete widget;
    EXPECT_EQ(ctl->model().count(), 0);
    EXPECT_EQ(recordOfHandle(static_cast<std::int32_t>(h)), nullptr);
    EXPECT_EQ(addMessage(ctl.get(), 1, "after"), 1) << "the control still takes messages";
}

} // namespace

// The statistics row after a conversion has seven lines: drawn into a far
// higher rectangle, its text still ends inside the height the list gives it.
TEST_F(ListWidgetTest, RowsOfSeveralLinesAreAsHighAsTheirLines)
{
    addMessage(ctl.get(), 1,
               "Statistik:\nWerkstückexperte: 1\nBohrungsexperte vertikal: 4\nBohrungsexperte horizontal: 0\n"
               "Sägeexperte: 1\nKonturbearbeitungsexperte: 1\nExperte Freidefinierbare Makros: 3");
    const std::int32_t last = ctl->model().count() - 1;
    const int h = ctl->model().entryHeight(last);
    const ui::ColorRef white = ui::sysColor(ui::COLOR_WINDOW);
    // The 100 rows to spare let text that runs past the entry's height be drawn and found, where a
    // bitmap of exact height would cut it off.
    ui::Bitmap bitmap(400, h + 100, false, white);
    ui::DeviceContext dc(&bitmap);
    drawEntry(dc, *ctl->model().record(last), {0, 0, 400, h + 100}, {});
    // Ends as the lowest row holding a pixel that is not background, and stays -1 if nothing was
    // drawn, which the ASSERT below catches. The search starts at kTextLeft to leave out the icon.
    int lowest = -1;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = kTextLeft; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != white)
                lowest = y;
    ASSERT_GT(lowest, 0);
    EXPECT_LT(lowest, h - 1) << "the last line is cut off: the entry is " << h << " pixels high";
    // The widget paints it in that height: the entry below starts after it.
    addMessage(ctl.get(), 1, "danach");
    // Entries follow each other without a gap, so the next one starts exactly where the taller one
    // ends.
    EXPECT_EQ(ctl->widget()->entryRect(last + 1).top, ctl->widget()->entryRect(last).bottom);
}

// A line wider than the list is readable whole: a horizontal scroll bar shows
// and reaches its end; once only short lines are left, the bar goes.
TEST_F(ListWidgetTest, ALongLineIsReachedByAHorizontalScrollBar)
{
    CLedra60ListWidget* w = ctl->widget();
    addMessage(ctl.get(), 1, "kurz");
    QApplication::processEvents(); // the bar follows the extent from the event loop
    EXPECT_FALSE(w->isHorizontalBarShown());
    addMessage(ctl.get(), 3, "MPR-Datei [/" + std::string(150, 'x') + "/Werkstueck.mpr] wird erzeugt");
    // Waits up to two seconds, as the bar is shown from the event loop and not within the call
    // that adds the entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isHorizontalBarShown(); }, 2000));
    EXPECT_GT(w->horizontalExtent(), w->clientRect().width());
    // Text in a band of columns at the right of the long entry (inside its
    // focus frame, against the entry's background at its left).
    auto inkAtTheRight = [&](int from, int to) {
        (void)widget->grab();
        const ui::Rect r = w->entryRect(1);
        const ui::Point o = w->clientOrigin();
        // The entry's own background, taken one pixel inside its corner. The newest entry is
        // selected, so a fixed window colour would not do here.
        const ui::ColorRef back = w->surface().pixel(o.x + r.left + 1, o.y + r.top + 1);
        // Covers the columns from r.right - to up to, but not including, r.right - from: (1, 4)
        // looks at the three columns right - 4 to right - 2. Two rows at the top and at the bottom
        // are left out.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.right - to; x < r.right - from; ++x)
                if (w->surface().pixel(o.x + x, o.y + y) != back)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkAtTheRight(1, 4)) << "the line runs on behind the right edge";
    w->setHorizontalPos(w->horizontalExtent());
    EXPECT_GT(w->horizontalPos(), 0);
    EXPECT_FALSE(inkAtTheRight(1, 4)) << "scrolled to its end, the line ends inside the window";
    // Text must stand just left of the edge, so a view scrolled too far into blank space would
    // fail.
    EXPECT_TRUE(inkAtTheRight(4, 40));

    ctl->DelContent();
    addMessage(ctl.get(), 1, "kurz");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isHorizontalBarShown(); }, 2000));
    // The position has to return to 0 with the bar gone, or short lines would stay shifted to the
    // left with no bar to bring them back.
    EXPECT_EQ(w->horizontalPos(), 0);
}
