// Arbor60.so as its hosts meet it: registered with regsvr into a private
// registry, hosted by CLSID, called by DISPID only, its events received by a
// host class with the records read and written through IArbor60Native.

#include "controls/tree/DArbor60.h"
#include "controls/tree/FrameStyle.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/WidgetControl.h"
#include "platform/registry/Registry.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/EditWindow.h"
#include "platform/ui/Font.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowText.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include "platform/automation/StdFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace mox;
using namespace mox::tree;

namespace {

// Path of the control under test, joined at compile time from the MOX_BIN_DIR macro. SetUp hands
// it to regsvr, and the registration test reads the version resource out of the same file, so
// regsvr, Arbor60.so and Arbor60DEU.res are all looked for in that one directory.
const std::string kModule = std::string(MOX_BIN_DIR) + "/Arbor60.so";

// One received event. The handlers flatten their record into args in an order of their own, so a
// test reads them by position: OwnerSelectChanged stores {lData, hItem, lDataPrevious}, which puts
// the item handle in args[1].
struct Event {
    std::string name;
    std::vector<long> args;
};

// A host of the tree: records every event and lets a test answer them.
class Host {
public:
    // native is queried before the connection is made because the record handlers need it to turn
    // the number they receive into a record.
    explicit Host(com::IUnknown* control) : native(com::ComPtr<com::IUnknown>(control).query<IArbor60Native>())
    {
        // Connecting in the body, not in the initialiser list, means the answers and the log are
        // already constructed should an event arrive at once.
        events.connect(control, *this);
    }

    // lp is a number that names a record, not a pointer: readRecord copies the record into di
    // through native. The handler paints a red stroke 5 pixels wide at the left of the text
    // rectangle, which the owner-draw test later looks for on the window surface.
    com::HRESULT OwnerDrawItem(long lp)
    {
        Ar60DI di;
        EXPECT_TRUE(readRecord(native.get(), lp, di));
        log("OwnerDrawItem", {di.lData});
        // The device context also travels as a 32-bit handle and has to be resolved through
        // native. A null result is recorded as a test failure instead of being dereferenced.
        if (ui::DeviceContext* dc = native->DeviceContextOf(Handle32(di.hDC)))
            dc->fillRect({di.text.left, di.text.top, di.text.left + 5, di.text.bottom},
                         ui::Brush::solid(ui::rgb(255, 0, 0)));
        else
            ADD_FAILURE() << "no device context";
        return com::S_OK;
    }
    // Logs the height the control proposes before it is overwritten, so args[1] is the proposal
    // even when the test sets its own height. With measuredHeight at 0 nothing is written back and
    // the proposal stands.
    com::HRESULT OwnerMeasureItem(long lp)
    {
        Ar60MI mi;
        EXPECT_TRUE(readRecord(native.get(), lp, mi));
        log("OwnerMeasureItem", {mi.lData, mi.itemHeight});
        EXPECT_NE(native->DeviceContextOf(Handle32(mi.hDC)), nullptr);
        if (measuredHeight) {
            mi.itemHeight = measuredHeight;
            // mi is a local copy, so the new height reaches the control only through this write.
            writeRecord(native.get(), lp, mi);
        }
        return com::S_OK;
    }
    // Shared body of the three click events. Each brings two records, one for the item and one for
    // the click. Only the click record is ever written back; the text rectangle is kept in
    // lastText so a test can relate the logged x to it.
    com::HRESULT click(const char* name, long lpDI, long lpCI)
    {
        Ar60DI di;
        Ar60CI ci;
        EXPECT_TRUE(readRecord(native.get(), lpDI, di));
        EXPECT_TRUE(readRecord(native.get(), lpCI, ci));
        log(name, {di.lData, ci.hItem, ci.x, ci.y});
        lastText = di.text;
        if (invalidateOnClick) {
            ci.invalidate = 1;
            writeRecord(native.get(), lpCI, ci);
        }
        return com::S_OK;
    }
    com::HRESULT OwnerLButtonClick(long a, long b) { return click("OwnerLButtonClick", a, b); }
    com::HRESULT OwnerRButtonClick(long a, long b) { return click("OwnerRButtonClick", a, b); }
    com::HRESULT OwnerLButtonDblClick(long a, long b) { return click("OwnerLButtonDblClick", a, b); }
    // This event passes its two values directly, so there is no record to read.
    com::HRESULT OwnerDeleteItem(long lData, long lId)
    {
        log("OwnerDeleteItem", {lData, lId});
        return com::S_OK;
    }
    // Asks the test how to edit the item. Without a setup function the record goes back untouched
    // with its field at -1, and the control then opens no editor; a setup function accepts by
    // choosing a field of 0 or more.
    com::HRESULT InplaceEditSetup(long lp)
    {
        Ar60IPED iped;
        EXPECT_TRUE(readRecord(native.get(), lp, iped));
        log("InplaceEditSetup", {iped.lData, iped.lField});
        if (setup) {
            setup(iped);
            writeRecord(native.get(), lp, iped);
        }
        return com::S_OK;
    }
    // lplField and lpbOk are real pointers here, used for input and output. The field is logged
    // before it is changed. Accepting always enters the new item at field 0; refusing writes
    // nothing, so *lpbOk keeps the value the control gave it.
    com::HRESULT InplaceEditScrollInto(long lData, long, long lDirection, long* lplField, long* lpbOk)
    {
        log("InplaceEditScrollInto", {lData, lDirection, *lplField});
        if (acceptInto) {
            *lplField = 0;
            *lpbOk = 1;
        }
        return com::S_OK;
    }
    com::HRESULT InplaceEditScrollField(long lData, long, long lDirection, long* lplField, long* lpbOk)
    {
        log("InplaceEditScrollField", {lData, lDirection, *lplField});
        // Accepts a step only if it lands inside 0 to fields - 1. With fields = 1, field 0 and
        // direction 1 the target is 1, which is refused and leaves both outputs alone; with fields
        // = 2 the same step would be taken and *lplField would become 1.
        if (*lplField + lDirection >= 0 && *lplField + lDirection < fields) {
            *lplField += lDirection;
            *lpbOk = 1;
        }
        return com::S_OK;
    }
    com::HRESULT OwnerSelectChanged(long lp)
    {
        Ar60SC sc;
        EXPECT_TRUE(readRecord(native.get(), lp, sc));
        log("OwnerSelectChanged", {sc.lData, sc.hItem, sc.lDataPrevious});
        // The raw record number is kept on purpose, so that a test can try to read it again after
        // the event call has returned.
        lastRecord = lp;
        return com::S_OK;
    }
    // The value is stored before the refusal is decided, so changedValues also holds the refused
    // ones and back() is the latest attempt, whatever its outcome.
    com::HRESULT InplaceEditChanged(long lp, long bStayOnItem)
    {
        Ar60IPED iped;
        EXPECT_TRUE(readRecord(native.get(), lp, iped));
        log("InplaceEditChanged", {iped.lData, iped.lField, bStayOnItem});
        changedValues.push_back(iped.value);
        if (refuse) {
            // A refusal is told to the control by handing the record back with its field at -1.
            iped.lField = -1;
            writeRecord(native.get(), lp, iped);
        }
        return com::S_OK;
    }
    com::HRESULT OwnerVKeyDown(long lCode, long lRepCnt, long)
    {
        log("OwnerVKeyDown", {lCode, lRepCnt});
        return com::S_OK;
    }
    com::HRESULT CtrlGotFocus(long lp)
    {
        // The focus events reuse the selection record; only the value of the selected item is
        // logged from it.
        Ar60SC sc;
        EXPECT_TRUE(readRecord(native.get(), lp, sc));
        log("CtrlGotFocus", {sc.lData});
        return com::S_OK;
    }
    com::HRESULT CtrlLostFocus(long lp)
    {
        Ar60SC sc;
        EXPECT_TRUE(readRecord(native.get(), lp, sc));
        log("CtrlLostFocus", {sc.lData});
        return com::S_OK;
    }

    // Removes the events of one name from the log and returns them, keeping the arrival order both
    // in the result and in what stays. Since taken events are gone, a second call for the same
    // name reports only what came in between.
    std::vector<Event> take(const std::string& name)
    {
        std::vector<Event> out, rest;
        for (Event& e : received)
            (e.name == name ? out : rest).push_back(std::move(e));
        // The elements were moved out of received in the loop, so the log has to be replaced by
        // the remainder before it is used again.
        received = std::move(rest);
        return out;
    }

    com::ComPtr<IArbor60Native> native;
    std::vector<Event> received;
    // 0 means the host gives no answer and the control keeps the height it proposed.
    int measuredHeight = 0;
    bool invalidateOnClick = false;
    // Fills in the edit record; while it is empty the host accepts no editing.
    std::function<void(Ar60IPED&)> setup;
    bool acceptInto = false;
    bool refuse = false; // InplaceEditChanged refuses the value
    // Number of fields per item that the host allows a field step to reach, counted from 0.
    int fields = 1;
    // Values in the order they were reported, refused ones included. take() does not touch this
    // list, so it grows over the whole test.
    std::vector<com::Variant> changedValues;
    Ar60Rect lastText{};
    long lastRecord = 0;

private:
    void log(const std::string& name, std::vector<long> args) { received.push_back({name, std::move(args)}); }
    // Declared last and therefore destroyed first, while native, the log and the answers that the
    // handlers use still exist.
    com::EventConnection<Host, DArbor60Events> events;
};

// Puts the control on screen as a host would and gives the tests short ways to drive it. SetUp
// registers the module, creates the control by CLSID, connects the recording host and only then
// creates the window. A test calls methods through tree, sends mouse and key input to widget,
// checks pixels through window, and reads the resulting events from host. Selection and geometry
// carry over from step to step within a test, so the order of statements in a test matters.
class Arbor60Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before createInstance, which can find the CLSID only once it is registered.
        // The registry member already exists at this point, because the fixture is constructed
        // before SetUp runs. ASSERT stops the set-up here, since nothing below works without a
        // registered control.
        ASSERT_EQ(mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/regsvr", kModule}), 0);
        ASSERT_EQ(com::createInstance(CLSID_Arbor60, control), com::S_OK) << com::lastErrorText();
        tree = control.query<com::IDispatch>();
        // The host listens before the window exists, so events raised while the window is created,
        // shown or activated are recorded too.
        host = std::make_unique<Host>(control.get());
        parent.resize(300, 200);
        widget = control->CreateWidget(&parent);
        ASSERT_NE(widget, nullptr);
        // The control takes the upper 120 of the parent's 200 pixels. The strip below stays free
        // for the extra edit fields that some tests place at y = 150 to take the focus away.
        widget->setGeometry(0, 0, 300, 120);
        parent.show();
        parent.activateWindow();
        // Qt gives the keyboard focus only within the active window, so the focus and key tests
        // depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&parent));
        window = dynamic_cast<ui::Window*>(widget);
        ASSERT_NE(window, nullptr);
        // Height of a text row without type icons: one line of the default GUI font plus 2 pixels.
        // rowPoint relies on it, so tests that use larger rows work out their own y.
        rowHeight = ui::Font::defaultGui().metrics().height + 2;
    }
    // Releases the references while the parent window is still alive. Left to the destructors,
    // parent would go first, because it is declared after control, tree and host.
    void TearDown() override
    {
        host.reset();
        tree.reset();
        control.reset();
    }

    // Inserts a text item and returns its handle, or 0 when behind or parentItem names no item;
    // such a refusal still answers S_OK. The dispatch method takes the type first, unlike this
    // helper. The flags used by the tests are 0x10 to open the editor and 0x20 to gray the item.
    unsigned insertText(const char* text, unsigned behind = 0, unsigned parentItem = 0, long flags = 0, long type = 0)
    {
        unsigned h = 0;
        EXPECT_EQ(com::invokeResult(tree, DArbor60::InsertText, h, type, text, behind, parentItem, flags), com::S_OK);
        return h;
    }
    unsigned insertData(long data, unsigned behind = 0, unsigned parentItem = 0, long flags = 0)
    {
        unsigned h = 0;
        EXPECT_EQ(com::invokeResult(tree, DArbor60::InsertData, h, 0L, data, behind, parentItem, flags), com::S_OK);
        return h;
    }
    template <class R = unsigned, class... A>
    R call(com::DispId id, A... args)
    {
        // The result starts as zero, so a failed call yields 0 or false besides the recorded
        // failure. The argument types chosen by the caller are passed on as they are, which is why
        // the tests spell out short(5), 12L or 0u.
        R r{};
        EXPECT_EQ(com::invokeResult(tree, id, r, args...), com::S_OK);
        return r;
    }
    unsigned selected() { return call(DArbor60::GetSelected); }
    // The centre of the n-th row (rows of one text height + 2) in widget coordinates.
    QPoint rowPoint(int row, int x = 100)
    {
        // Read afresh for each point, because a control frame moves the client area: with a frame
        // of 1 pixel the origin is no longer 0.
        const ui::Point o = window->clientOrigin();
        // With a row height of 18, row 1 gives 18 + 9 = 27 pixels below the client origin. This
        // holds only while the rows above are plain text rows.
        return {o.x + x, o.y + row * rowHeight + rowHeight / 2};
    }
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go where the user's would go: to an open editor if it has the focus, otherwise to
        // whichever widget has it, and to the control itself if none has.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
        QTest::keyClick(focus, Qt::Key(qtKey), mods);
    }

    // Declared first, so it is set up before the other members and removed after them;
    // registration and creation both happen inside its lifetime.
    mox::testing::ScopedRegistry registry;
    com::ComPtr<com::IWidgetControl> control;
    com::ComPtr<com::IDispatch> tree;
    std::unique_ptr<Host> host;
    QWidget parent;
    QWidget* widget = nullptr;
    ui::Window* window = nullptr;
    int rowHeight = 0;
};

TEST_F(Arbor60Test, RegsvrRegistersTheControlAndItsPropertyPage)
{
    std::string v;
    // An empty value name reads the default value of the key.
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, kArbor60ProgId, "", v));
    EXPECT_EQ(v, "Arbor60 Control");
    const std::string key = "CLSID\\" + CLSID_Arbor60.toString();
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", v));
    EXPECT_EQ(v, "Apartment");
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, kArbor60PropPageProgId, "", v));
    EXPECT_EQ(v, "Arbor60 Property Page");

    res::VersionInfo info;
    EXPECT_TRUE(res::versionInfoOfFile(kModule, info));
    EXPECT_TRUE(res::versionInfoOfFile(std::string(MOX_BIN_DIR) + "/Arbor60DEU.res", info));
}

// The stock Font (DISPID -512) hands out a font object and keeps a copy of
// the one it is given; drawing does not use it.
TEST_F(Arbor60Test, StockFontIsReadAndWrittenByItsDispId)
{
    com::Variant v;
    ASSERT_EQ(com::getProperty(tree, com::DispId(-512), v), com::S_OK);
    com::ComPtr<com::IDispatch> font;
    ASSERT_EQ(v.toDispatch(font), com::S_OK);
    ASSERT_TRUE(font);
    std::string name;
    EXPECT_EQ(com::getProperty(font, com::IFontDisp::Name, name), com::S_OK);
    EXPECT_FALSE(name.empty());

    auto given = com::StdFont::create(com::FontDesc{"Arial", 12.0, 700, 0, true, false, false});
    ASSERT_EQ(com::putProperty(tree, com::DispId(-512), com::Variant(static_cast<com::IDispatch*>(given.get()))),
              com::S_OK);
    // Renames the caller's font after the assignment. If the control kept a reference, the name
    // read back below would be Courier instead of Arial.
    given->PutName("Courier"); // the control holds a copy, not the caller's object

    ASSERT_EQ(com::getProperty(tree, com::DispId(-512), v), com::S_OK);
    ASSERT_EQ(v.toDispatch(font), com::S_OK);
    double size = 0;
    bool bold = false, italic = false;
    EXPECT_EQ(com::getProperty(font, com::IFontDisp::Name, name), com::S_OK);
    EXPECT_EQ(com::getProperty(font, com::IFontDisp::Size, size), com::S_OK);
    EXPECT_EQ(com::getProperty(font, com::IFontDisp::Bold, bold), com::S_OK);
    EXPECT_EQ(com::getProperty(font, com::IFontDisp::Italic, italic), com::S_OK);
    EXPECT_EQ(name, "Arial");
    EXPECT_EQ(size, 12.0);
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);

    // Only a font object is taken.
    EXPECT_NE(com::putProperty(tree, com::DispId(-512), std::string("Arial")), com::S_OK);
    EXPECT_NE(com::putProperty(tree, com::DispId(-512), com::Variant()), com::S_OK);
}

// Walks one small tree through its whole life: A with the data items 11 and 12 below it, and B
// beside A. Later checks rest on earlier steps, for example the count of deleted items on the move
// made before.
TEST_F(Arbor60Test, InsertExpandSelectMoveAndRemoveThroughTheDispatchInterface)
{
    host->measuredHeight = 30;
    const unsigned a = insertText("A");
    const unsigned a1 = insertData(11, 0, a);
    // Names no parent, yet the item ends up below a: the item it is put behind decides the level
    // as well.
    const unsigned a2 = insertData(12, a1);
    const unsigned b = insertText("B", a);

    // Data items are measured through the host, which sets their height.
    auto measured = host->take("OwnerMeasureItem");
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].args[0], 11);
    EXPECT_GT(measured[0].args[1], 0) << "proposed height";
    // The first item became the selection without an event.
    EXPECT_EQ(selected(), a);
    EXPECT_TRUE(host->take("OwnerSelectChanged").empty());

    EXPECT_EQ(call(DArbor60::GetRoot), a);
    EXPECT_EQ(call(DArbor60::GetFirstChild, a), a1);
    EXPECT_EQ(call(DArbor60::GetLastChild, a), a2);
    EXPECT_EQ(call(DArbor60::GetNextSameParent, a), b);
    EXPECT_EQ(call(DArbor60::GetPrevSameParent, b), a);
    EXPECT_EQ(call(DArbor60::GetParent, a2), a);
    EXPECT_EQ(call(DArbor60::GetNext, a), a1);
    EXPECT_EQ(call(DArbor60::GetTopmost, a2), a);
    EXPECT_EQ(call(DArbor60::FindItem, 12L), a2);
    EXPECT_EQ(call<long>(DArbor60::GetData, a1), 11);
    // Called with 0 as item and option 0 this counts the top-level items, A and B. Option 3 counts
    // the rows that are not hidden by a collapsed parent, which is also 2 now and becomes 4 when A
    // is expanded.
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(0)), 2);
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 2) << "children collapsed";

    EXPECT_TRUE(call<bool>(DArbor60::ShowItem, a, short(5)));
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 4);

    EXPECT_TRUE(call<bool>(DArbor60::SelectItem, a2, true));
    auto sel = host->take("OwnerSelectChanged");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].args, (std::vector<long>{12, long(a2), call<long>(DArbor60::GetData, a)}))
        << "a text item's value is the handle of its text";

    // A move into its own subtree is refused and the list stays whole.
    EXPECT_FALSE(call<bool>(DArbor60::MoveItem, a, a2));
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 4);
    // The second argument is the item to stand behind, not a new parent: a1 leaves A and becomes
    // the top-level sibling after b.
    EXPECT_TRUE(call<bool>(DArbor60::MoveItem, a1, b));
    EXPECT_EQ(call(DArbor60::GetNextSameParent, b), a1);
    EXPECT_EQ(call(DArbor60::GetParent, a1), 0u);

    // Removing a subtree reports every item and moves the selection past it.
    EXPECT_TRUE(call<bool>(DArbor60::RemoveItem, a));
    auto deleted = host->take("OwnerDeleteItem");
    // Only A and the item 12 are reported, because a1 was moved out before. The parent comes
    // first, so 12 is found at index 1. The selection was on 12 and therefore has to leave the
    // removed subtree.
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[1].args[0], 12);
    EXPECT_EQ(selected(), b);
    EXPECT_EQ(call(DArbor60::GetRoot), b);
}

// Tries three kinds of bad handle on the same set of methods: one whose item was removed, one that
// belongs to another control, and a number that was never handed out. The calls have to succeed as
// calls and answer 0 or false.
TEST_F(Arbor60Test, HandlesThatNameNoItemAreRefused)
{
    const unsigned a = insertText("A");
    const unsigned gone = insertText("gone", a);
    EXPECT_TRUE(call<bool>(DArbor60::RemoveItem, gone));

    // An item of another control.
    com::ComPtr<com::IDispatch> other;
    ASSERT_EQ(com::createInstance(CLSID_Arbor60, other), com::S_OK);
    unsigned foreign = 0;
    // Called directly because insertText always goes to the control of the fixture.
    com::invokeResult(other, DArbor60::InsertText, foreign, 0L, "X", 0u, 0u, 0L);
    ASSERT_NE(foreign, 0u);

    for (unsigned bad : {gone, foreign, 0x7FFFFFF0u}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(call<long>(DArbor60::GetData, bad), 0);
        EXPECT_EQ(call(DArbor60::GetParent, bad), 0u);
        EXPECT_EQ(call(DArbor60::GetNext, bad), 0u);
        EXPECT_FALSE(call<bool>(DArbor60::RemoveItem, bad));
        EXPECT_FALSE(call<bool>(DArbor60::RemoveAllChilds, bad));
        EXPECT_FALSE(call<bool>(DArbor60::SelectItem, bad, true));
        EXPECT_FALSE(call<bool>(DArbor60::MoveItem, bad, a));
        EXPECT_FALSE(call<bool>(DArbor60::MoveItem, a, bad));
        EXPECT_FALSE(call<bool>(DArbor60::SwapItem, a, bad));
        EXPECT_EQ(insertText("Y", bad), 0u);
        EXPECT_EQ(insertText("Y", 0, bad), 0u);
        EXPECT_EQ(call<long>(DArbor60::CountItems, bad, short(0)), 0);
    }
    // After all the refused calls the tree must be as it was: A is still selected and still the
    // only top-level item, so no refused insert or move left anything behind.
    EXPECT_EQ(selected(), a);
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(0)), 1);
    EXPECT_EQ(call<long>(DArbor60::CountItems, foreign, short(0)), 0);
}

TEST_F(Arbor60Test, OwnerDrawnItemsArePaintedByTheHostIntoTheEventsDeviceContext)
{
    const unsigned t = insertText("Text");
    insertData(77, t);
    // Paints at once, so that the draw events are in the log without running the event loop.
    window->updateNow();
    auto drawn = host->take("OwnerDrawItem");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].args[0], 77);
    // The host's red stroke lies at the left of the data item's text area (the first row).
    bool red = false;
    const ui::Point o = window->clientOrigin();
    // The left edge of the text area is not known here, so the first 60 pixels are searched for
    // the stroke. The y of rowHeight + 5 lies just inside the row below the text item.
    for (int x = 0; x < 60 && !red; ++x)
        red = window->surface().pixel(o.x + x, o.y + rowHeight + 5) == ui::rgb(255, 0, 0);
    EXPECT_TRUE(red);
}

// Finds the row height from outside by clicking on both sides of the border between the second and
// third row and looking at which item becomes selected.
TEST_F(Arbor60Test, RowsHoldTheFontsFullHeightWithAndWithoutTypeIcons)
{
    const ui::TextMetrics tm = ui::Font::defaultGui().metrics();
    ASSERT_GT(tm.descent, 0);
    struct Case {
        int iconHeight; // 0: no type icons
        int textRow; // expected row height
    };
    // A row is the larger of font height and icon height, plus 2. With a font height of 16 the
    // cases expect 18 without icons, 18 for an icon of 4, and 28 for an icon of 26. The case
    // without icons runs first, before an icon list has been created.
    const Case cases[] = {{0, tm.height + 2}, {4, tm.height + 2}, {tm.height + 10, tm.height + 12}};
    // Style 0 draws no frame. A frame would add twice its width to the icon cell and spoil the
    // expected heights.
    com::putProperty(tree, DArbor60::FrameTypeIcons, short(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconHeight);
        ASSERT_EQ(com::invoke(tree, DArbor60::RemoveContent), com::S_OK);
        if (c.iconHeight > 0) {
            // Two square columns, image and mask, and one row of the grid height: a strip for
            // exactly one icon, of type 0.
            QImage strip(2 * c.iconHeight, c.iconHeight, QImage::Format_RGB32);
            strip.fill(Qt::white);
            const Handle32 bitmap = host->native->AddBitmap(strip, false);
            bool ok = false;
            com::invokeResult(tree, DArbor60::TypeIconsCreateM, ok, long(bitmap), long(c.iconHeight));
            ASSERT_TRUE(ok);
        }
        // Type -1 has no icon, since icon types start at 0.
        const long type = c.iconHeight > 0 ? 0 : -1;
        const unsigned a = insertText("BOHR_5", 0, 0, 0, type);
        const unsigned b = insertText("g", a, 0, 0, type);
        const unsigned d = insertText("y", b, 0, 0, type);
        // The last pixel line of the second row still belongs to it; the next one starts the third.
        const int origin = window->clientOrigin().y;
        // With rows of 18 pixels the second row covers 18 to 35, so this click lands on 35 and the
        // next one on 36. A row one pixel too low or too high fails one of the two.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(100, origin + 2 * c.textRow - 1));
        EXPECT_EQ(selected(), b);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(100, origin + 2 * c.textRow));
        EXPECT_EQ(selected(), d);
    }
    // A data item is offered one whole text line as its height.
    host->received.clear();
    com::invoke(tree, DArbor60::RemoveContent);
    insertData(5);
    auto measured = host->take("OwnerMeasureItem");
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_GE(measured[0].args[1], tm.height);
}

// Clicks on rows and on the expand button. A starts collapsed, so B is in row 1 at first and in
// row 2 after the button has opened A.
TEST_F(Arbor60Test, MouseSelectsClicksAndTogglesThroughTheButton)
{
    const unsigned a = insertText("A");
    const unsigned a1 = insertText("A1", 0, a);
    const unsigned b = insertText("B", a);
    (void)a1;
    host->invalidateOnClick = true;

    QTest::mouseClick(widget, Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(selected(), b);
    auto clicks = host->take("OwnerLButtonClick");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].args[1], long(b));
    // 100 is the x that rowPoint uses by default. The host is given x measured from the text
    // rectangle it received with the same event.
    EXPECT_EQ(clicks[0].args[2], 100 - host->lastText.left) << "x relative to the text area";
    EXPECT_EQ(host->take("CtrlGotFocus").size(), 1u);

    QTest::mouseClick(widget, Qt::RightButton, {}, rowPoint(0));
    EXPECT_EQ(selected(), a);
    EXPECT_EQ(host->take("OwnerRButtonClick").size(), 1u);

    // The expand button of A (line x = indent / 2 = 7, line y = 5) toggles without a click event.
    const ui::Point o = window->clientOrigin();
    // Hits the button 4 pixels to the right of its centre line, so a button narrower than that, or
    // placed elsewhere, would miss the click.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(o.x + 7 + 4, o.y + 5));
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 3);
    EXPECT_EQ(host->take("OwnerLButtonClick").size(), 0u);
    // A locked item does not toggle there.
    call<bool>(DArbor60::ShowItem, a, short(3));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(o.x + 7 + 4, o.y + 5));
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 3);

    QTest::mouseDClick(widget, Qt::LeftButton, {}, rowPoint(2));
    EXPECT_EQ(selected(), b);
    EXPECT_FALSE(host->take("OwnerLButtonDblClick").empty());
}

// Drives the selection by keyboard alone. Down goes from A straight to B because A is still
// collapsed; Left and Right first change the expansion and only then move between parent and
// child.
TEST_F(Arbor60Test, KeysMoveTheSelectionAndLeftRightNeverBlankTheView)
{
    const unsigned a = insertText("A");
    const unsigned a1 = insertText("A1", 0, a);
    const unsigned b = insertText("B", a);
    const unsigned leaf = insertText("leaf", b);
    widget->setFocus();
    QApplication::processEvents();

    key(Qt::Key_Down);
    EXPECT_EQ(selected(), b);
    key(Qt::Key_Home);
    EXPECT_EQ(selected(), a);
    key(Qt::Key_Right); // expands A
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 4);
    key(Qt::Key_Right); // to its first child
    EXPECT_EQ(selected(), a1);
    key(Qt::Key_Left); // to the parent
    EXPECT_EQ(selected(), a);
    key(Qt::Key_Left); // collapses A, even when locked
    EXPECT_EQ(call<long>(DArbor60::CountItems, 0u, short(3)), 3);

    // Left on a collapsed top-level item and Right on an expanded leaf do
    // nothing; the view keeps its rows instead of going blank.
    const ui::Point o = window->clientOrigin();
    // A blank view consists of nothing but the window colour, so a single differing pixel in the
    // first 100 columns of the top row proves that something was drawn. Painting is forced first,
    // otherwise the surface could still show the state before the key.
    auto firstRowPainted = [&] {
        window->updateNow();
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < rowHeight; ++y)
                if (window->surface().pixel(o.x + x, o.y + y) != ui::sysColor(ui::COLOR_WINDOW))
                    return true;
        return false;
    };
    // Empties the log so that the checks below see only the effect of the keys that follow.
    host->received.clear();
    key(Qt::Key_Left);
    EXPECT_EQ(selected(), a);
    EXPECT_TRUE(host->take("OwnerSelectChanged").empty());
    EXPECT_TRUE(firstRowPainted());
    call<bool>(DArbor60::ShowItem, b, short(5));
    call<bool>(DArbor60::ShowItem, leaf, short(5)); // the expanded bit on an item without children
    EXPECT_TRUE(call<bool>(DArbor60::SelectItem, leaf, false));
    key(Qt::Key_Right);
    EXPECT_EQ(selected(), leaf);
    EXPECT_TRUE(firstRowPainted());
    key(Qt::Key_Up);
    EXPECT_EQ(selected(), b);

    key(Qt::Key_F2);
    auto keys = host->take("OwnerVKeyDown");
    // Exactly one event although several navigation keys were pressed since the log was emptied:
    // keys the control uses itself are not passed on, F2 is.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].args[0], 0x71);
}

// The open in-place edit window, or null.
QLineEdit* openEditor(QWidget* tree)
{
    // Searches all descendants and skips hidden fields, so an editor that is merely hidden counts
    // as closed.
    for (QLineEdit* e : tree->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

std::vector<std::string> names(const std::vector<Event>& events)
{
    std::vector<std::string> out;
    for (const Event& e : events)
        out.push_back(e.name);
    return out;
}

TEST_F(Arbor60Test, InplaceEditorOpensOnAFieldOnlyWhenTheHostAcceptsOne)
{
    // The first item inserted is selected automatically, so InplaceEditItem acts on it without a
    // SelectItem call.
    const unsigned a = insertData(1);
    const unsigned gray = insertText("grau", a, 0, 0x20);

    EXPECT_FALSE(call<bool>(DArbor60::InplaceEditItem)) << "the host left the field at -1";
    EXPECT_EQ(host->take("InplaceEditSetup").size(), 1u);
    EXPECT_EQ(openEditor(widget), nullptr);

    call<bool>(DArbor60::SelectItem, gray, false);
    EXPECT_FALSE(call<bool>(DArbor60::InplaceEditItem));
    // No setup event at all: the gray state is checked before the host is asked.
    EXPECT_TRUE(host->take("InplaceEditSetup").empty()) << "a grayed item is never edited";
}

TEST_F(Arbor60Test, InplaceEditorReportsTheEditedValueByItsType)
{
    insertData(1);
    // The type of the value decides what kind of field opens: a 32-bit integer gives an integer
    // field. Setting lField to 0 accepts the edit, and edit is the rectangle of the field.
    host->setup = [](Ar60IPED& e) {
        e.lField = 0;
        e.edit = {0, 0, 80, e.textHeight + 2};
        e.value = com::Variant(std::int32_t(12));
    };
    // With 2 as second argument the typed digits are added behind the existing text, so 12
    // followed by 34 gives 1234.
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditField, -1L, 2L));
    QLineEdit* edit = openEditor(widget);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "12");
    QTest::keyClicks(edit, "34");
    EXPECT_EQ(edit->text(), "1234");
    QTest::keyClick(edit, Qt::Key_Return);
    auto changed = host->take("InplaceEditChanged");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].args, (std::vector<long>{1, 0, -1}));
    EXPECT_EQ(host->changedValues.at(0), com::Variant(std::int32_t(1234)));
    EXPECT_EQ(openEditor(widget), nullptr);

    // The point is swallowed in an integer field, and the host learns that
    // it was typed: the number as typed comes back as text, for the host to
    // refuse rather than take 1234.
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditField, 0L, 2L));
    edit = openEditor(widget);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "3.4");
    EXPECT_EQ(edit->text(), "1234");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(host->take("InplaceEditChanged").size(), 1u);
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::string("123.4")));

    // Escape drops the edit.
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditField, 0L, 0L));
    QTest::keyClicks(openEditor(widget), "9");
    QTest::keyClick(openEditor(widget), Qt::Key_Escape);
    EXPECT_TRUE(host->take("InplaceEditChanged").empty());
    EXPECT_EQ(openEditor(widget), nullptr);

    // An integer beyond 32 bits is not cut, and an empty field is no 0: the
    // host is handed the text, to refuse it with its reason.
    for (const char* text : {"4294967308", ""}) {
        ASSERT_TRUE(call<bool>(DArbor60::InplaceEditField, 0L, 0L));
        edit = openEditor(widget);
        edit->selectAll();
        // Deletes explicitly, because for the empty text the keyClicks call below types nothing
        // and would leave the selected 12 in place.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(host->take("InplaceEditChanged").size(), 1u);
        EXPECT_EQ(host->changedValues.back(), com::Variant(std::string(text)));
    }
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditField, 0L, 0L));
    edit = openEditor(widget);
    edit->selectAll();
    QTest::keyClicks(edit, "-2147483648");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(host->take("InplaceEditChanged").size(), 1u);
    // The smallest 32-bit integer still comes back as a number. It is written as -2147483647 - 1
    // because 2147483648 alone does not fit a 32-bit int.
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::int32_t(-2147483647 - 1)));
}

// Follows Tab from one item to the next with the order of all events checked. The host refuses the
// step within the item and accepts the step into another item, which forces the control to change
// items.
TEST_F(Arbor60Test, TabMovesTheEditorToTheNextItemWithTheHostsConsent)
{
    const unsigned a = insertData(1);
    const unsigned b = insertData(2, a);
    host->setup = [](Ar60IPED& e) {
        e.lField = 0;
        e.edit = {0, 0, 80, e.textHeight + 2};
        e.value = com::Variant(2.5);
    };
    host->fields = 1; // the field step is refused
    host->acceptInto = true;
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
    QLineEdit* edit = openEditor(widget);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "2.5");
    edit->end(false);
    QTest::keyClicks(edit, "0");
    host->received.clear();
    // Tab first asks for another field of the same item: field 0 plus 1 is not below fields = 1
    // and is refused. Only then does the control ask for the next item, select it and request the
    // setup for a new editor there.
    QTest::keyClick(edit, Qt::Key_Tab);

    // The edit is reported twice: once refused on its item, once moving on.
    EXPECT_EQ(names(host->received),
              (std::vector<std::string>{"InplaceEditScrollField", "InplaceEditChanged", "InplaceEditScrollInto",
                                        "InplaceEditChanged", "OwnerSelectChanged", "InplaceEditSetup"}));
    auto changed = host->take("InplaceEditChanged");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].args[2], 0);
    EXPECT_EQ(changed[1].args[2], -1);
    EXPECT_EQ(host->changedValues.at(0), com::Variant(std::string("2.5"))) << "a double comes back as its text";
    EXPECT_EQ(selected(), b);
    ASSERT_NE(openEditor(widget), nullptr);

    // On the last visible item a refused field step closes the editor.
    QTest::keyClick(openEditor(widget), Qt::Key_Tab);
    // acceptInto is still set, but there is no item after b to move into, so the editor closes and
    // the selection stays.
    EXPECT_EQ(openEditor(widget), nullptr);
    EXPECT_EQ(selected(), b);

    // Up moves back with the host's consent.
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
    QTest::keyClick(openEditor(widget), Qt::Key_Up);
    EXPECT_EQ(selected(), a);
    EXPECT_NE(openEditor(widget), nullptr);
}

TEST_F(Arbor60Test, DecimalFieldTakesTheCommaAndHandsTheTextToTheHost)
{
    insertData(1);
    // A double as value opens a number field that also takes a decimal separator.
    host->setup = [](Ar60IPED& e) {
        e.lField = 0;
        e.edit = {0, 0, 80, e.textHeight + 2};
        e.value = com::Variant(1.0);
    };
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
    QLineEdit* edit = openEditor(widget);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "2,5x"); // letters stay out of a number field
    EXPECT_EQ(edit->text(), "2,5");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(host->take("InplaceEditChanged").size(), 1u);
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::string("2,5"))) << "the host reads the comma";
}

// Leaving the field in any way (the focus goes, a click on another row, a
// host's command) commits it as Enter does; a value the host refuses keeps
// the field open with the text as typed, whichever way it was left.
TEST_F(Arbor60Test, LeavingTheFieldCommitsItAsEnterDoesOrKeepsARefusedValueOpen)
{
    const unsigned a = insertData(1);
    const unsigned b = insertData(2, a);
    host->setup = [](Ar60IPED& e) {
        e.lField = 0;
        e.edit = {0, 0, 80, e.textHeight + 2};
        e.value = com::Variant(2.5);
    };
    // A second place for the focus, below the control and outside it. Being a local variable, it
    // is destroyed before parent and so takes itself off the parent's list of children.
    QLineEdit other(&parent);
    other.setGeometry(0, 150, 100, 20);
    other.show();
    // Replaces the whole content: everything is selected, so the first key typed overwrites it. A
    // missing editor is recorded as a failure and the helper returns, so that the test does not
    // crash on a null pointer.
    auto retype = [&](const char* text) {
        QLineEdit* edit = openEditor(widget);
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };

    call<bool>(DArbor60::SelectItem, a, false);
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
    retype("4");
    host->received.clear();
    // Qt delivers the focus change inside this call, so the commit can be checked on the next line
    // without running the event loop.
    other.setFocus();
    auto changed = host->take("InplaceEditChanged");
    ASSERT_EQ(changed.size(), 1u) << "the focus went and the value with it";
    EXPECT_EQ(changed[0].args, (std::vector<long>{1, 0, -1}));
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::string("4")));
    EXPECT_EQ(openEditor(widget), nullptr);

    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
    retype("5");
    host->received.clear();
    QTest::mouseClick(widget, Qt::LeftButton, {}, rowPoint(1));
    ASSERT_FALSE(host->received.empty());
    // The first event in the log has to be the edit. An OwnerSelectChanged in front of it would
    // mean that the value was reported when the selection had already moved to the other row.
    EXPECT_EQ(host->received.front().name, "InplaceEditChanged") << "committed before the other row was chosen";
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::string("5")));
    EXPECT_EQ(selected(), b);
    EXPECT_EQ(openEditor(widget), nullptr);

    host->refuse = true;
    ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
    // The pointer is kept to compare with later: the refused field must stay the same open widget,
    // not be closed and opened again with the old value.
    QLineEdit* edit = openEditor(widget);
    retype("6,1,2");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(openEditor(widget), edit) << "Enter closed a refused field";
    QTest::mouseClick(widget, Qt::LeftButton, {}, rowPoint(0));
    EXPECT_EQ(selected(), b) << "the click went past a refused value";
    EXPECT_EQ(openEditor(widget), edit);
    other.setFocus();
    EXPECT_EQ(openEditor(widget), edit) << "the lost focus closed a refused field";
    EXPECT_FALSE(host->native->FinishInplaceEdit());
    EXPECT_EQ(openEditor(widget), edit);
    EXPECT_EQ(edit->text(), "6,1,2") << "the text as typed stays for the correction";
    // Four ways of leaving were tried, namely Enter, the click, the lost focus and
    // FinishInplaceEdit, and each has to ask the host. More reports are allowed, since one action
    // may lead to several attempts.
    EXPECT_GE(host->take("InplaceEditChanged").size(), 4u);
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::string("6,1,2")));

    // Corrected, a host's command commits it and the field closes.
    host->refuse = false;
    retype("7");
    EXPECT_TRUE(host->native->FinishInplaceEdit());
    EXPECT_EQ(openEditor(widget), nullptr);
    EXPECT_EQ(host->changedValues.back(), com::Variant(std::string("7")));
    EXPECT_EQ(host->take("InplaceEditChanged").size(), 1u);
    EXPECT_TRUE(host->native->FinishInplaceEdit()) << "no field is open";
    EXPECT_TRUE(host->take("InplaceEditChanged").empty());
}

// A key a number field does not take is swallowed, and the status line of
// the window says which and what the field takes; a text field takes all.
TEST_F(Arbor60Test, ANumberFieldSaysWhichKeyItDidNotTake)
{
    insertData(1);
    // Collects the status texts that arrive at the parent window. It returns false, so the events
    // go on to their normal handling.
    struct Tips : QObject {
        std::vector<std::string> tips;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::StatusTip)
                tips.push_back(static_cast<QStatusTipEvent*>(e)->tip().toStdString());
            return false;
        }
    } tips;
    // The filter sits on the parent and not on the editor, which shows that the text gets as far
    // as the window that would own a status line.
    parent.installEventFilter(&tips);
    const std::string decimal = "in diesem Zahlenfeld nicht möglich: erlaubt sind Ziffern, ein Vorzeichen und ein "
                                "Dezimalkomma oder -punkt";
    const std::string integer = "in diesem Zahlenfeld nicht möglich: erlaubt sind Ziffern und ein Vorzeichen";
    // Each case gives the value that determines the field type, the keys typed, the text that must
    // remain, and one status text per swallowed key. In a decimal field 1e3 leaves 13 and yields
    // one text, for the e; in a text field the same keys all stay and yield none.
    const struct {
        com::Variant value;
        const char* typed;
        const char* text;
        std::vector<std::string> tips;
    } cases[] = {
        {com::Variant(1.0), "1e3", "13", {"Zeichen [e] " + decimal}},
        {com::Variant(1.0), "abc", "", {"Zeichen [a] " + decimal, "Zeichen [b] " + decimal, "Zeichen [c] " + decimal}},
        {com::Variant(1.0), "2,5", "2,5", {}},
        {com::Variant(std::int32_t(1)), "3.4", "34", {"Zeichen [.] " + integer}},
        {com::Variant(std::string("x")), "1e3", "1e3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Replaced in each round before the editor opens, since it refers to the case of the
        // current round.
        host->setup = [&](Ar60IPED& e) {
            e.lField = 0;
            e.edit = {0, 0, 80, e.textHeight + 2};
            e.value = c.value;
        };
        ASSERT_TRUE(call<bool>(DArbor60::InplaceEditItem));
        QLineEdit* edit = openEditor(widget);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        // Drops texts left from opening, clearing or the previous round, so that the comparison
        // below covers only the typed keys. It is made before Escape, because closing the field
        // adds an empty text of its own.
        tips.tips.clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(tips.tips, c.tips);
        QTest::keyClick(edit, Qt::Key_Escape);
        // Once the field closes, what it said goes from the status line.
        if (!c.tips.empty())
            EXPECT_EQ(tips.tips.back(), "");
    }
}

TEST_F(Arbor60Test, PropertyPageAndAboutBoxOpenFromTheirTemplates)
{
    com::ComPtr<com::IWidgetControl> page;
    ASSERT_EQ(com::createInstance(kArbor60PropPageProgId, page), com::S_OK) << com::lastErrorText();
    QWidget* w = page->CreateWidget(&parent);
    ASSERT_NE(w, nullptr);
    // Set before SetObject, which is when the page is given the control whose values its lists and
    // fields show.
    com::putProperty(tree, DArbor60::FrameCtrl, short(3)); // sunken takes the button shadow colour
    auto pageDisp = page.query<com::IDispatch>();
    ASSERT_EQ(com::invoke(pageDisp, DArbor60PropPage::SetObject, tree), com::S_OK);

    auto* styles = qobject_cast<QComboBox*>(ui::findControl(w, 203));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->count(), 14);
    EXPECT_EQ(styles->currentIndex(), 3);
    EXPECT_EQ(ui::windowText(ui::findControl(w, 208)), "808080");
    ASSERT_NE(ui::findControl(w, 204), nullptr);
    ASSERT_NE(ui::findControl(w, 207), nullptr);

    // An entry as the list draws it: the style's frame as a preview, its name 30 pixels in.
    auto entry = [&](QComboBox* list, int style) {
        // The magenta ground is a colour the entry does not use, so a pixel the delegate leaves
        // unpainted cannot pass for frame, text or background.
        QImage image(120, 28, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 28);
        option.state = QStyle::State_Enabled;
        list->itemDelegate()->paint(&painter, option, list->model()->index(style, 0));
        painter.end();
        return ui::Bitmap::fromImage(image);
    };
    const ui::Bitmap black = entry(styles, 1);
    // The four pixels fix the frame: its outline runs from 3 to 24 in both directions, and it is
    // one pixel thick, because 4,4 already shows the window colour again.
    EXPECT_EQ(black.pixel(3, 3), ui::rgb(0, 0, 0));
    EXPECT_EQ(black.pixel(24, 24), ui::rgb(0, 0, 0));
    EXPECT_EQ(black.pixel(1, 1), ui::sysColor(ui::COLOR_WINDOW));
    EXPECT_EQ(black.pixel(4, 4), ui::sysColor(ui::COLOR_WINDOW));
    int ink = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 30; x < 120; ++x)
            ink += black.pixel(x, y) == ui::sysColor(ui::COLOR_WINDOWTEXT);
    EXPECT_GT(ink, 10) << "the name";
    const ui::Bitmap none = entry(styles, 0);
    EXPECT_EQ(none.pixel(3, 3), ui::sysColor(ui::COLOR_WINDOW));
    // The images list puts the sample icon inside the frame.
    const ui::Bitmap icon = entry(qobject_cast<QComboBox*>(ui::findControl(w, 204)), 1);
    // The inside of the frame starts at 4, so this looks 8 pixels into the sample icon in both
    // directions.
    EXPECT_EQ(icon.pixel(4 + 8, 4 + 8), ui::rgb(40, 80, 200));

    styles->setCurrentIndex(13);
    ui::setWindowText(ui::findControl(w, 208), "00FF00");
    // The changes made on the page have to reach the control through Apply; they are read back
    // from the control itself.
    ASSERT_EQ(com::invoke(pageDisp, DArbor60PropPage::Apply), com::S_OK);
    short style = 0;
    long colour = 0;
    com::getProperty(tree, DArbor60::FrameCtrl, style);
    com::getProperty(tree, DArbor60::FrameCtrlColor, colour);
    EXPECT_EQ(style, 13);
    EXPECT_EQ(colour, long(ui::rgb(0, 255, 0)));
    EXPECT_STREQ(CFrameStyle::name(0), "None");
    EXPECT_STREQ(CFrameStyle::name(13), "1/4 color");

    // The about box is modal: look at it from inside its event loop, then close it.
    std::string caption, line, copyright;
    // AboutBox returns only after the box is closed, so the inspection is queued beforehand and
    // runs inside the box's own event loop. Without the close the call below would not come back.
    // The strings are captured by reference, which works because they outlive that call.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            caption = ui::windowText(box);
            line = ui::windowText(ui::findControl(box, 101));
            copyright = ui::windowText(ui::findControl(box, 102));
            box->close();
        }
    });
    ASSERT_EQ(com::invoke(tree, DArbor60::AboutBox), com::S_OK);
    EXPECT_EQ(caption, "Info über Arbor60");
    EXPECT_EQ(line, "Arbor60-Steuerelement, Version 6.0");
    EXPECT_EQ(copyright, "Copyright © Quorin");
}

// Checks the closed state of the lists, where the current entry is drawn in the combo box itself
// and not in the popup. The widget is rendered to an image and its pixels are counted.
TEST_F(Arbor60Test, PropertyPagesClosedListsPaintTheirCurrentEntry)
{
    com::ComPtr<com::IWidgetControl> page;
    ASSERT_EQ(com::createInstance(kArbor60PropPageProgId, page), com::S_OK) << com::lastErrorText();
    QWidget* w = page->CreateWidget(&parent);
    ASSERT_NE(w, nullptr);
    com::putProperty(tree, DArbor60::FrameCtrl, short(1));
    com::putProperty(tree, DArbor60::FrameTypeIcons, short(1));
    ASSERT_EQ(com::invoke(page.query<com::IDispatch>(), DArbor60PropPage::SetObject, tree), com::S_OK);
    w->show();
    for (int id : {203, 204}) {
        SCOPED_TRACE(id);
        auto* list = qobject_cast<QComboBox*>(ui::findControl(w, id));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->currentIndex(), 1);
        const QImage face = list->grab().toImage();
        // Inside the edit field (not the style's frame or button): the black frame sample and the name beside it.
        QStyleOptionComboBox option;
        option.initFrom(list);
        // Limits the count to the area where the entry is drawn; a black border or arrow of the
        // widget style would otherwise be counted as frame sample.
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        ASSERT_GT(field.width(), 40);
        int black = 0, ink = 0;
        const ui::ColorRef text = ui::sysColor(ui::COLOR_WINDOWTEXT);
        for (int y = field.top(); y <= field.bottom(); ++y)
            for (int x = field.left(); x <= field.right(); ++x) {
                const QRgb p = face.pixel(x, y);
                const ui::ColorRef c = ui::rgb(qRed(p), qGreen(p), qBlue(p));
                // Black counts only in the first 30 columns, where the preview is. The name starts
                // behind them, so black letters are not taken for the frame.
                black += x < field.left() + 30 && c == ui::rgb(0, 0, 0);
                ink += x >= field.left() + 30 && c == text;
            }
        EXPECT_GT(black, 20) << "the frame sample";
        EXPECT_GT(ink, 10) << "the name";
        if (id == 204) {
            bool blue = false;
            for (int y = field.top(); y <= field.bottom() && !blue; ++y)
                for (int x = field.left(); x < field.left() + 30 && !blue; ++x)
                    blue = face.pixel(x, y) == qRgb(40, 80, 200);
            EXPECT_TRUE(blue) << "the sample icon";
        }
    }
}

TEST_F(Arbor60Test, ControlFrameLiesInTheNonClientAreaAndPropertiesKeepTheirRules)
{
    // Style 6 is one pixel wide, which moves the client origin from 0 to 1. The colour set next
    // must show at the outer edge, and the window colour already at 1,1.
    com::putProperty(tree, DArbor60::FrameCtrl, short(6));
    com::putProperty(tree, DArbor60::FrameCtrlColor, long(ui::rgb(255, 0, 0)));
    window->updateNow();
    EXPECT_EQ(window->clientOrigin().x, 1);
    EXPECT_EQ(window->surface().pixel(0, 0), ui::rgb(255, 0, 0));
    EXPECT_EQ(window->surface().pixel(widget->width() - 1, 50), ui::rgb(255, 0, 0));
    EXPECT_EQ(window->surface().pixel(1, 1), ui::sysColor(ui::COLOR_WINDOW));
    // A system colour index is resolved to its present colour.
    com::putProperty(tree, DArbor60::FrameTypeIconsColor, long(std::int32_t(0x80000000u | ui::COLOR_HIGHLIGHT)));
    long colour = 0;
    com::getProperty(tree, DArbor60::FrameTypeIconsColor, colour);
    EXPECT_EQ(colour, long(ui::sysColor(ui::COLOR_HIGHLIGHT)));

    com::putProperty(tree, DArbor60::Indent, short(5));
    short indent = 0;
    com::getProperty(tree, DArbor60::Indent, indent);
    // An indent of 5 is too small and is raised to 13.
    EXPECT_EQ(indent, 13);

    // Type icons from a strip handed over as a bitmap handle: the indent becomes the icon cell width.
    QImage strip(60, 40, QImage::Format_RGB32);
    strip.fill(Qt::white);
    // The strip is 60 x 40. Image and mask share the width, which makes icons 30 wide, and the
    // grid height of 20 gives two of them. The 30 is what the indent is expected to become.
    const Handle32 bitmap = host->native->AddBitmap(strip, false);
    bool ok = false;
    com::invokeResult(tree, DArbor60::TypeIconsCreateM, ok, long(bitmap), 20L);
    EXPECT_TRUE(ok);
    // Deleting the handle must work straight after the icons were made, and it sets up the next
    // call, which uses the same number again.
    EXPECT_TRUE(host->native->DeleteBitmap(bitmap)) << "the icon list keeps copies of its own";
    com::getProperty(tree, DArbor60::Indent, indent);
    EXPECT_EQ(indent, 30);
    com::invokeResult(tree, DArbor60::TypeIconsCreateM, ok, long(bitmap), 20L);
    EXPECT_FALSE(ok) << "a deleted bitmap names nothing";
    com::getProperty(tree, DArbor60::Indent, indent);
    // The failed call has also dropped the former icons: the indent is back at 15, its value
    // without an icon list.
    EXPECT_EQ(indent, 15);

    com::Variant module;
    com::invokeResult(tree, DArbor60::GetModuleHandles, module);
    EXPECT_EQ(module.vt(), com::VT_I4);
}

TEST_F(Arbor60Test, InsertFlagsGraySelectScrollAndOpenTheEditor)
{
    const unsigned a = insertText("A");
    host->setup = [](Ar60IPED& e) {
        e.lField = 0;
        e.value = com::Variant(std::string("x"));
    };
    // Edit and gray: a grayed, selected item without editor.
    const unsigned g = insertText("grau", a, 0, 0x30);
    EXPECT_EQ(selected(), g);
    EXPECT_EQ(openEditor(widget), nullptr);
    EXPECT_TRUE(host->take("InplaceEditSetup").empty());
    // Edit alone: selected and opened on the new item.
    const unsigned e = insertText("neu", g, 0, 0x10);
    EXPECT_EQ(selected(), e);
    ASSERT_NE(openEditor(widget), nullptr);
    EXPECT_EQ(openEditor(widget)->text(), "x");
    // A vertical scroll closes the editor without reporting it.
    QTest::keyClicks(openEditor(widget), "y");
    // The y typed just before leaves an unsaved change in the field; scrolling must discard it,
    // unlike a lost focus, which would report it.
    window->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(openEditor(widget), nullptr);
    EXPECT_TRUE(host->take("InplaceEditChanged").empty());
}

TEST_F(Arbor60Test, FocusEventsCarryTheSelection)
{
    insertData(42);
    QLineEdit other(&parent);
    other.show();
    // The focus is parked elsewhere and the log emptied first, so that the control really gains it
    // below and exactly one event of each kind is expected.
    other.setFocus();
    QApplication::processEvents();
    host->received.clear();
    widget->setFocus();
    QApplication::processEvents();
    other.setFocus();
    QApplication::processEvents();
    auto got = host->take("CtrlGotFocus");
    auto lost = host->take("CtrlLostFocus");
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(got[0].args[0], 42);
    EXPECT_EQ(lost[0].args[0], 42);
}

TEST_F(Arbor60Test, FocusChangeRepaintsTheSelectionInTheOtherColours)
{
    const unsigned a = insertText("A");
    insertText("B", a);
    QLineEdit other(&parent);
    other.move(0, 150);
    other.show();
    // x = 250 is far to the right of the one-letter text but still inside the 300 pixels of the
    // control, so the pixel shows the selection background and no part of a letter. Row 0 is A,
    // which is selected as the first item.
    const QPoint at = rowPoint(0, 250);
    auto selectionColour = [&] {
        window->updateNow();
        return window->surface().pixel(at.x(), at.y());
    };
    // If the two system colours were equal, the checks below would hold even without a repaint.
    ASSERT_NE(ui::sysColor(ui::COLOR_HIGHLIGHT), ui::sysColor(ui::COLOR_BTNFACE));
    // The second round starts from a control that has lost the focus before, so both changes are
    // also tested when repeated.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
        EXPECT_EQ(selectionColour(), ui::sysColor(ui::COLOR_HIGHLIGHT));
        other.setFocus();
        QApplication::processEvents();
        EXPECT_EQ(selectionColour(), ui::sysColor(ui::COLOR_BTNFACE));
    }
}

TEST_F(Arbor60Test, RecordsLiveOnlyDuringTheEventCall)
{
    const unsigned a = insertData(1);
    const unsigned b = insertData(2, a);
    host->received.clear();
    call<bool>(DArbor60::SelectItem, b, false);
    // The handle the event passed names nothing once the call returned.
    Ar60SC sc;
    auto events = host->take("OwnerSelectChanged");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[1], long(b));
    // Makes sure the event delivered a record number at all; otherwise the failed read below would
    // prove nothing.
    ASSERT_NE(host->lastRecord, 0);
    EXPECT_FALSE(readRecord(host->native.get(), host->lastRecord, sc));
}

TEST_F(Arbor60Test, MeasuredHeightsPlaceTheRowsAndRemoveContentReportsEveryItem)
{
    host->measuredHeight = 30; // rows of 32
    const unsigned a = insertData(1);
    const unsigned b = insertData(2, a);
    const unsigned c = insertData(3, b);
    // With rows of 32 pixels the second row covers 32 to 63, so 40 hits b.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(100, window->clientOrigin().y + 40));
    EXPECT_EQ(selected(), b);
    // Measured again without an answer: the proposed height, one text line.
    host->measuredHeight = 0;
    ASSERT_EQ(com::invoke(tree, DArbor60::MeasureItems), com::S_OK);
    // The log was not emptied after the inserts: three events come from them and three from
    // measuring again.
    EXPECT_EQ(host->take("OwnerMeasureItem").size(), 3u + 3u);
    // Just inside the third row at the new height. With a row height of 18 this is y = 38, which
    // would still be the second row if the old rows of 32 had stayed.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(100, window->clientOrigin().y + 2 * rowHeight + 2));
    EXPECT_EQ(selected(), c);

    // The order becomes c, b, a, so c is the new root and the first item that RemoveContent
    // reports, with the value 3.
    EXPECT_TRUE(call<bool>(DArbor60::SwapItem, a, c));
    EXPECT_EQ(call(DArbor60::GetRoot), c);
    EXPECT_EQ(call(DArbor60::GetNextSameParent, b), a);

    host->received.clear();
    ASSERT_EQ(com::invoke(tree, DArbor60::RemoveContent), com::S_OK);
    auto deleted = host->take("OwnerDeleteItem");
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[0].args[0], 3);
    EXPECT_EQ(selected(), 0u);
    EXPECT_EQ(call(DArbor60::GetRoot), 0u);
    // The selection falls to 0 without a selection event; the delete events are all the host
    // hears.
    EXPECT_TRUE(host->take("OwnerSelectChanged").empty());
}

TEST_F(Arbor60Test, PopupMenuAnswersTheChosenCommand)
{
    ui::MenuItem item;
    item.id = 4711;
    item.text = "&Bearbeiten";
    QMenu* menu = ui::buildPopupMenu({item}, &parent);
    // The menu is handed over as a 32-bit handle, since the dispatch method can take only a
    // number.
    const Handle32 h = host->native->AddMenu(menu);
    ASSERT_NE(h, 0u);
    // TrackPopupMenu waits for a choice, so the key press is queued before the call and runs while
    // the menu is open.
    QTimer::singleShot(0, [] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Return triggers the highlighted entry, and a freshly opened menu need not have one.
            popup->setActiveAction(popup->actions().at(0));
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    EXPECT_EQ(call<long>(DArbor60::TrackPopupMenu, long(h), 0L), 4711);
    EXPECT_TRUE(host->native->RemoveMenu(h));
    EXPECT_EQ(call<long>(DArbor60::TrackPopupMenu, long(h), 0L), 0) << "a removed menu names nothing";
}

} // namespace
