// The profile editor hosted as a control under the offscreen platform, with
// the real tree control (Arbor60.so, created by its class id): the tree that
// mirrors the profile, the edit menu, the clipboard, the preview timer and
// the commit of in-place edits.

#include "caddoc/ICadDoc60.h"
#include "controls/msglog/DLedra60List.h"
#include "controls/tree/DArbor60.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/WidgetControl.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/AutoMacro.h"
#include "postproc/ContextQuestions.h"
#include "postproc/EdProfileCtl.h"
#include "postproc/EdProfileView.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/ProfileClipboard.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileItemPainter.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace mox::postproc {
namespace {

using Handle = CProfileEditModel::Handle;
using caddoc::ICadDoc60;

// The drawing document as far as the editor calls it; it records the calls
// and rejects selection texts that contain "FEHLER" at position 4.
struct FakeDocDesc {
    static constexpr com::Guid iid = ICadDoc60::iid;
    template <class T>
    static constexpr auto
        table = com::dispatchTable<T>(com::method<&T::SetLedra60>(ICadDoc60::SetLedra60, "SetLedra60"),
                                      com::method<&T::Select>(ICadDoc60::Select, "Select"),
                                      com::method<&T::SelectorPars>(ICadDoc60::SelectorPars, "SelectorPars"),
                                      com::propGet<&T::GetVtxPrecision>(ICadDoc60::VtxPrecision, "VtxPrecision"),
                                      com::propPut<&T::PutVtxPrecision>(ICadDoc60::VtxPrecision, "VtxPrecision"),
                                      com::propPut<&T::PutWidening>(ICadDoc60::Widening, "Widening"),
                                      com::method<&T::ViewLock>(ICadDoc60::ViewLock, "ViewLock"),
                                      com::method<&T::ViewUpdate>(ICadDoc60::ViewUpdate, "ViewUpdate"),
                                      com::method<&T::SelectReset>(ICadDoc60::SelectReset, "SelectReset"));
};

class FakeDoc : public com::Object<FakeDoc, com::Dispatch<FakeDoc, FakeDocDesc>> {
public:
    std::vector<std::string> calls;
    // Where a refused selection text is reported, as the document reports it
    // to its message log; an empty text is refused without a message.
    std::vector<std::string>* reports = nullptr;
    void SetLedra60(com::IDispatch*) {}
    void Select(const std::optional<std::string>& c, long* ok)
    {
        calls.push_back("Select " + c.value_or(""));
        *ok = c && !c->empty() && c->find("FEHLER") == std::string::npos ? 1 : 0;
        if (c && c->find("FEHLER") != std::string::npos && reports)
            reports->push_back("Auswahl:\n" + *c + "\nUnbekanntes Token");
    }
    void SelectorPars(const std::optional<std::string>& c, short* level, short* pos)
    {
        const bool bad = c && c->find("FEHLER") != std::string::npos;
        *level = bad ? 3 : 0;
        *pos = bad ? 4 : -1;
    }
    void GetVtxPrecision(long, double* v) { *v = 0.00001; }
    void PutVtxPrecision(long, double) {}
    void PutWidening(double) {}
    void ViewLock(long on) { calls.push_back("ViewLock " + std::to_string(on)); }
    void ViewUpdate(long bg) { calls.push_back("ViewUpdate " + std::to_string(bg)); }
    void SelectReset() { calls.push_back("SelectReset"); }
};

// A message log whose newest message is the last one added.
struct FakeLogDesc {
    using I = msglog::IMsgLog;
    static constexpr com::Guid iid = I::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::AddT>(I::AddT, "AddT"),
                                                        com::method<&T::AddTMS>(I::AddTMS, "AddTMS"),
                                                        com::method<&T::GetMsg60>(I::GetMsg60, "GetMsg60"),
                                                        com::method<&T::GetSplitted>(I::GetSplitted, "GetSplitted"));
};

class FakeLog : public com::Object<FakeLog, com::Dispatch<FakeLog, FakeLogDesc>> {
public:
    std::vector<std::string> texts;
    void AddT(short, const std::string& t) { texts.push_back(t); }
    void AddTMS(short, const std::string& t, short, short, long, long) { texts.push_back(t); }
    void GetMsg60(long, long* h) { *h = long(texts.size()); }
    void GetSplitted(long h, short* level, std::string* msg, std::string* mark, short* chr)
    {
        *level = 3;
        *msg = h > 0 ? texts[std::size_t(h - 1)] : std::string();
        mark->clear();
        *chr = -1;
    }
};

const std::string kBin = MOX_BIN_DIR;

class EdProfileControl : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir;
    com::ComPtr<CEdProfileCtl> editor;
    com::IDispatch* d = nullptr;
    QWidget host;
    EdProfileView* view = nullptr;
    com::ComPtr<FakeDoc> doc = FakeDoc::create();
    com::ComPtr<FakeLog> log = FakeLog::create();

    void SetUp() override
    {
        ASSERT_EQ(
            mox::testing::runProgram({kBin + "/regsvr", std::filesystem::canonical(kBin + "/Arbor60.so").string()}), 0);
        editor = CEdProfileCtl::create();
        d = static_cast<com::Dispatch<CEdProfileCtl, IEdProfile>*>(editor.get());
        host.resize(400, 500);
        ASSERT_TRUE(editor->CreateWidget(&host));
        view = editor->View();
        ASSERT_TRUE(view && view->HasTree());
        view->Widget()->resize(host.size());
        host.show();
        com::invoke(d, IEdProfile::Setup, static_cast<com::IDispatch*>(log.get()));
        com::invoke(d, IEdProfile::SetCadDoc60, static_cast<com::IDispatch*>(doc.get()));
        com::invoke(d, IEdProfile::NewProfile);
        doc->reports = &log->texts;
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        if (d)
            com::invoke(d, IEdProfile::Reset);
        editor = nullptr;
    }

    CProfileEditModel& model() { return editor->Model(); }
    Handle firstRule() { return model().HandleOf(model().Tree().WorkpieceRoot().children.front().get()); }
    Handle work() { return model().SectionHandle(model().Tree().WorkpieceRoot()); }
    const std::vector<ui::MenuItem>& menuFor(Handle h)
    {
        long hMenu = 0, ok = 0;
        com::invoke(d, IEdProfile::MenuEditCreate, &hMenu, long(h), &ok);
        EXPECT_EQ(ok, 1);
        return *editor->Menu(hMenu);
    }
    static bool enabled(const ui::MenuItem& m) { return !m.isDisabled(); }
    void select(Handle h)
    {
        bool ok = false;
        com::invokeResult(view->Tree(), tree::DArbor60::SelectItem, ok, view->TreeItem(h), false);
        ASSERT_TRUE(ok);
    }
};

TEST_F(EdProfileControl, TreeMirrorsTheProfileWithHandlesAsItemData)
{
    const std::vector<Handle> items = model().PreOrder();
    EXPECT_EQ(items.size(), 5u); // two sections, two options, one rule
    for (Handle h : items) {
        const unsigned item = view->TreeItem(h);
        ASSERT_NE(item, 0u);
        long data = 0;
        com::invokeResult(view->Tree(), tree::DArbor60::GetData, data, item);
        EXPECT_EQ(Handle(data), h);
    }
    EXPECT_EQ(editor->StatusText(), "Ok ...");
}

int countColour(const QImage& image, ui::ColorRef c)
{
    const QRgb want = qRgb(ui::redOf(c), ui::greenOf(c), ui::blueOf(c));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

TEST_F(EdProfileControl, TreePaintsTypeIconsAndTheItemsOwnerDrawn)
{
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->ToggleEnabled();
    view->Rebuild();
    QTest::qWait(50);
    const QImage shot = host.grab().toImage();
    EXPECT_GT(countColour(shot, ProfileItemPainter::kSectionIconColor), 100); // two section folders
    EXPECT_GT(countColour(shot, ProfileItemPainter::kOptionIconColor), 50); // two option dots
    EXPECT_GT(countColour(shot, ProfileItemPainter::kDisabledColor), 10); // the disabled rule's mark

    static_cast<CRule*>(model().Object(rule))->ToggleEnabled();
    view->Rebuild();
    QTest::qWait(50);
    EXPECT_EQ(countColour(host.grab().toImage(), ProfileItemPainter::kDisabledColor), 0);
}

// Dialog 104: the tree fills the client above the status line; a client
// smaller than the dialog's initial size is laid out at that size.
TEST(EdProfileLayout, ClientsSmallerThanTheDialogAreLaidOutAtItsSize)
{
    using R = ProfileEditorLayout::Rect;
    const struct {
        int width, height;
        R tree, status;
    } cases[] = {
        {400, 500, {0, 0, 400, 480}, {0, 480, 400, 20}}, // larger: the tree takes what the status line leaves
        {280, 170, {0, 0, 280, 150}, {0, 150, 280, 20}}, // exactly the initial size
        {100, 500, {0, 0, 280, 480}, {0, 480, 280, 20}}, // too narrow: the width is raised
        {400, 60, {0, 0, 400, 150}, {0, 150, 400, 20}}, // too low: the height is raised
        {0, 0, {0, 0, 280, 150}, {0, 150, 280, 20}},
    };
    for (const auto& c : cases) {
        const ProfileEditorLayout l = ProfileEditorLayout::of(c.width, c.height, 280, 170, 20);
        EXPECT_EQ(l.tree, c.tree) << c.width << " x " << c.height;
        EXPECT_EQ(l.status, c.status) << c.width << " x " << c.height;
    }
}

TEST_F(EdProfileControl, TreeAndStatusLineFollowTheControlsSize)
{
    QWidget* tree = nullptr;
    QLabel* status = nullptr;
    for (QObject* child : view->Widget()->children()) {
        if (auto* label = qobject_cast<QLabel*>(child))
            status = label;
        else if (auto* w = qobject_cast<QWidget*>(child))
            tree = w;
    }
    ASSERT_TRUE(tree && status);
    EXPECT_EQ(tree->geometry(), QRect(0, 0, 400, 500 - status->height()));
    EXPECT_EQ(status->geometry(), QRect(0, 500 - status->height(), 400, status->height()));
    view->Widget()->resize(20, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->geometry(), QRect(0, 0, view->InitialWidth(), view->InitialHeight() - status->height()));
    EXPECT_EQ(status->geometry().bottom() + 1, view->InitialHeight());
}

TEST_F(EdProfileControl, EditMenuStatesForSectionOneAndAnOption)
{
    const Handle options = model().SectionHandle(model().Tree().OptionsRoot());
    const auto& m = menuFor(options);
    ASSERT_EQ(m.size(), 12u);
    for (int i : {0, 1, 2, 5, 7, 8, 9})
        EXPECT_FALSE(enabled(m[std::size_t(i)])) << i;
    EXPECT_TRUE(m[10].popup && m[11].popup);
    EXPECT_TRUE(m[10].children[0].isChecked()); // option 1 is in the profile
    EXPECT_FALSE(m[10].children[2].isChecked()); // option 3 is not
    EXPECT_TRUE(m[11].children[1].isChecked()); // section 2
    EXPECT_FALSE(m[11].children[3].isChecked()); // section 4

    const auto& o = menuFor(model().HandleOf(model().Tree().FindOption(1)));
    EXPECT_TRUE(enabled(o[5]));
    for (int i : {0, 1, 2, 7, 8, 9})
        EXPECT_FALSE(enabled(o[std::size_t(i)])) << i;
}

TEST_F(EdProfileControl, CopiedRuleAndToolPriorityAreBothOfferedForPasting)
{
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=A");
    const Handle prio = model().InsertAt(rule, std::make_unique<CToolPrio>(5, 3));
    ASSERT_TRUE(editor->Copy(rule));
    ASSERT_TRUE(editor->Copy(prio));
    EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardKind::Rule));
    EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardKind::ToolPrio));

    const auto& m = menuFor(rule);
    EXPECT_TRUE(enabled(m[2]));
    EXPECT_EQ(m[2].text, "Einfügen  (Werkzeugpriorität)\tStrg+V");
    EXPECT_TRUE(enabled(m[3].children[0])); // rule
    EXPECT_FALSE(enabled(m[3].children[1])); // free macro
    EXPECT_TRUE(enabled(m[3].children[2])); // tool priority

    // "Einfügen mit Auswahl" / rule pastes the rule behind the clicked item.
    editor->RunCommand(IDS_KIND_RULE, prio);
    const auto& children = model().Tree().WorkpieceRoot().children;
    ASSERT_EQ(children.size(), 3u);
    auto* pasted = dynamic_cast<CRule*>(children[2].get());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->SelectText(), "LAYER=A");
    EXPECT_NE(view->TreeItem(model().HandleOf(pasted)), 0u);
}

TEST_F(EdProfileControl, CutRemovesOnlyAfterTheCopyAndDeleteRemovesWithoutQuestion)
{
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetResultText("Makro 日本"); // no Windows-1252 form
    EXPECT_FALSE(editor->Cut(rule));
    EXPECT_TRUE(model().Object(rule)); // the failed copy leaves the profile as it was

    static_cast<CRule*>(model().Object(rule))->SetResultText("Bohr()");
    EXPECT_TRUE(editor->Cut(rule));
    EXPECT_FALSE(model().Object(rule));
    EXPECT_EQ(view->TreeItem(rule), 0u);
    const Handle pasted = editor->Paste(work());
    ASSERT_NE(pasted, 0u);
    EXPECT_EQ(static_cast<CRule*>(model().Object(pasted))->ResultText(), "Bohr()");

    editor->RunCommand(IDS_SECTION_SAW, pasted); // the experts submenu: a new section with a rule
    ProfileNode* saw = model().Tree().FindSection(4);
    ASSERT_TRUE(saw);
    EXPECT_EQ(saw->children.size(), 1u);
    editor->RunCommand(IDS_CMD_DELETE, model().SectionHandle(*saw));
    EXPECT_FALSE(model().Tree().FindSection(4));
}

TEST_F(EdProfileControl, MalformedClipboardBlockIsRefusedWithAMessage)
{
    auto* data = new QMimeData;
    data->setData(ClipboardMimeType(ClipboardKind::Rule), QByteArray("\x01\x00", 2));
    QGuiApplication::clipboard()->setMimeData(data);
    const std::size_t before = model().Tree().WorkpieceRoot().children.size();
    editor->SetLastClipboardKind(ClipboardKind::Rule);
    EXPECT_EQ(editor->Paste(firstRule()), 0u);
    EXPECT_EQ(model().Tree().WorkpieceRoot().children.size(), before);
    ASSERT_FALSE(log->texts.empty());
    EXPECT_NE(log->texts.back().find("QUORIN_MOXIF60_RULE"), std::string::npos) << log->texts.back();
}

TEST_F(EdProfileControl, PreviewSelectsTheRuleHalfASecondAfterTheSelectionChanged)
{
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=A");
    doc->calls.clear();
    select(rule);
    view->ArmTimer();
    EXPECT_TRUE(view->TimerRunning());
    EXPECT_TRUE(doc->calls.empty());
    QTest::qWait(700);
    EXPECT_FALSE(view->TimerRunning()); // one shot
    EXPECT_EQ(doc->calls, (std::vector<std::string>{"ViewLock 1", "SelectReset", "Select LAYER=A", "ViewUpdate 0"}));

    // A selection the document refuses: the status line shows the log's reason.
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=FEHLER");
    view->Preview();
    EXPECT_EQ(editor->StatusText(), "LAYER=FEHLER\nUnbekanntes Token");

    // A section previews all its rules; a disabled rule contributes an empty text.
    model().InsertAt(rule, std::make_unique<CRule>("LAYER=B", ""));
    static_cast<CRule*>(model().Object(rule))->ToggleEnabled();
    doc->calls.clear();
    view->Rebuild();
    select(work());
    view->Preview();
    EXPECT_EQ(doc->calls,
              (std::vector<std::string>{"ViewLock 1", "SelectReset", "Select ", "Select LAYER=B", "ViewUpdate 0"}));
}

// The status line speaks of the chosen item: a rule's refused selection
// does not stay when an option or a section is chosen.
TEST_F(EdProfileControl, ChoosingAnotherItemLeavesNoMessageOfTheLastOne)
{
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=FEHLER");
    select(rule);
    view->Preview();
    ASSERT_EQ(editor->StatusText(), "LAYER=FEHLER\nUnbekanntes Token");
    const Handle option = model().HandleOf(model().Tree().FindOption(1));
    for (const Handle other : {option, work()}) {
        select(rule);
        view->Preview();
        ASSERT_NE(editor->StatusText(), "Ok ...");
        select(other);
        EXPECT_EQ(editor->StatusText(), "Ok ...");
        view->Preview();
        EXPECT_EQ(editor->StatusText(), "Ok ...") << "the preview of the new item brings nothing back";
    }
}

TEST_F(EdProfileControl, ANewRuleShowsNoMessageLeftFromAnEarlierRule)
{
    // An earlier rule's refused selection leaves its message in the log and the status line.
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=FEHLER");
    select(rule);
    view->Preview();
    ASSERT_EQ(editor->StatusText(), "LAYER=FEHLER\nUnbekanntes Token");

    // A new, empty rule selects nothing and reports nothing: its status is "Ok ...".
    editor->RunCommand(IDS_CMD_NEWRULE, rule);
    const Handle fresh = view->Selected();
    ASSERT_NE(fresh, rule);
    ASSERT_TRUE(dynamic_cast<CRule*>(model().Object(fresh)));
    view->Preview();
    EXPECT_EQ(editor->StatusText(), "Ok ...");
}

TEST_F(EdProfileControl, AfterACutOrDeleteTheSelectionGoesToTheNeighbouringItem)
{
    const Handle a = firstRule();
    const Handle b = model().InsertAt(a, std::make_unique<CRule>("LAYER=B", "Bohr()"));
    const Handle c = model().InsertAt(b, std::make_unique<CRule>("LAYER=C", "Bohr()"));
    static_cast<CRule*>(model().Object(a))->SetResultText("Bohr()");
    view->Rebuild();
    const struct {
        const char* why;
        Handle removed;
        int command;
        Handle selectedAfter;
    } cases[] = {
        {"a middle rule cut: the next one", b, IDS_CMD_CUT, c},
        {"the last rule deleted: the one before", c, IDS_CMD_DELETE, a},
        {"the only rule cut: its section", a, IDS_CMD_CUT, work()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        select(k.removed);
        editor->RunCommand(k.command, k.removed);
        EXPECT_FALSE(model().Object(k.removed));
        EXPECT_EQ(view->Selected(), k.selectedAfter);
    }
    // A removed item that was not selected leaves the selection where it was.
    const Handle d = model().InsertAt(work(), std::make_unique<CRule>("LAYER=D", "Bohr()"));
    const Handle e = model().InsertAt(d, std::make_unique<CRule>("LAYER=E", "Bohr()"));
    view->Rebuild();
    select(e);
    editor->RunCommand(IDS_CMD_CUT, d);
    EXPECT_EQ(view->Selected(), e);
}

TEST_F(EdProfileControl, RefusedSelectionShowsTheLogTextAfterItsFirstLineBreak)
{
    log->texts.push_back("Selektor [LAYER=FEHLER]\nunbekanntes Schlüsselwort an Position 4");
    com::Variant v("LAYER=FEHLER");
    const EditCommit commit = editor->CommitEdit(firstRule(), 0, v);
    EXPECT_FALSE(commit.accepted);
    EXPECT_EQ(editor->StatusText(), "unbekanntes Schlüsselwort an Position 4");
    EXPECT_TRUE(view->TimerRunning());

    com::Variant good("LAYER=GUT");
    EXPECT_TRUE(editor->CommitEdit(firstRule(), 0, good).accepted);
    EXPECT_EQ(editor->StatusText(), "Ok ...");

    // A value that cannot be stored is refused with its reason in the log.
    com::Variant bad("日本");
    EXPECT_FALSE(editor->CommitEdit(firstRule(), 1, bad).accepted);
    EXPECT_NE(log->texts.back().find("Eingabe abgelehnt"), std::string::npos);
}

// The scale of the MPR coordinates takes numbers above 0 only: 0 would put
// every coordinate on 0, a negative one mirror the part.
TEST_F(EdProfileControl, AScaleOfZeroOrBelowIsRefusedWithItsReason)
{
    const Handle scale = model().AddOption(9, nullptr);
    const std::string before = model().Tree().FindOption(9)->Value();
    for (const char* text : {"0", "-0", "-2.5", "0.0"}) {
        SCOPED_TRACE(text);
        com::Variant v(text);
        EXPECT_FALSE(editor->CommitEdit(scale, 0, v).accepted);
        EXPECT_EQ(model().Tree().FindOption(9)->Value(), before);
        const std::string reason = std::string("Ungültiger Faktor [") + text + "]: erlaubt sind Zahlen größer als 0";
        EXPECT_EQ(editor->StatusText(), reason);
        EXPECT_NE(log->texts.back().find("Eingabe abgelehnt:\n" + reason), std::string::npos) << log->texts.back();
    }
    com::Variant half("0.5");
    EXPECT_TRUE(editor->CommitEdit(scale, 0, half).accepted);
    EXPECT_EQ(model().Tree().FindOption(9)->Value(), "0.5");
}

// Number fields read a decimal comma as a decimal point; text that is no
// number is refused with its reason and the stored value stays.
TEST_F(EdProfileControl, NumberFieldsTakeTheDecimalCommaAndRefuseWhatIsNoNumber)
{
    const Handle scale = model().AddOption(9, nullptr);
    const Handle epsilon = model().AddOption(6, nullptr);
    struct Case {
        Handle item;
        int option;
        const char* typed;
        const char* stored; // nullptr: refused, the value before stays
        const char* reason;
    };
    const Case cases[] = {
        {scale, 9, "2,5", "2.5", ""},
        {epsilon, 6, "0,05", "0.05", ""},
        {scale, 9, "2.5", "2.5", ""},
        {epsilon, 6, "2,5,1", nullptr, "Ungültige Zahl [2,5,1]: mehr als ein Dezimaltrennzeichen"},
        {epsilon, 6, "abc", nullptr,
         "Ungültige Zahl [abc]: erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt"},
        {scale, 9, "", nullptr, "Ungültige Zahl []: keine Zahl eingegeben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = model().Tree().FindOption(c.option)->Value();
        com::Variant v(c.typed);
        const bool accepted = editor->CommitEdit(c.item, 0, v).accepted;
        EXPECT_EQ(accepted, c.stored != nullptr);
        EXPECT_EQ(model().Tree().FindOption(c.option)->Value(), c.stored ? c.stored : before);
        EXPECT_EQ(editor->StatusText(), c.stored ? "Ok ..." : c.reason);
    }
}

TEST_F(EdProfileControl, SectionTakesItsNewPlaceAfterItsBasePriorityWasEdited)
{
    editor->RunCommand(IDS_SECTION_SAW, work()); // 9000
    editor->RunCommand(IDS_SECTION_VDRILL, work()); // 6000
    const Handle drill = model().SectionHandle(*model().Tree().FindSection(3));
    com::Variant v(9500);
    const EditCommit commit = editor->CommitEdit(drill, 0, v);
    EXPECT_TRUE(commit.moved);
    std::vector<int> order;
    for (const ProfileNode& node : model().Tree().TopLevel())
        order.push_back(node.section->Id());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(EdProfileControl, EditOpensTheRuleFieldAtTheCharacter)
{
    static_cast<CRule*>(model().Object(firstRule()))->SetResultText("Bohrung(1)");
    view->Rebuild();
    QTest::qWait(50);
    ASSERT_EQ(com::invoke(d, IEdProfile::Edit, long(firstRule()), short(1), short(3)), com::S_OK);
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : host.findChildren<QLineEdit*>())
        if (e->isVisible())
            edit = e;
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "Bohrung(1)");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(EdProfileControl, OptionTwoOpensTheMachineOptionsAndKeepsTheirResult)
{
    const Handle header = model().HandleOf(model().Tree().FindOption(2));
    const std::string before = model().Tree().FindOption(2)->Value();
    bool changed = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->isEnabled()) {
                box->click();
                break;
            }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    model().SetModified(false);
    changed = view->OpenMachineOptions(header);
    EXPECT_TRUE(changed);
    EXPECT_NE(model().Tree().FindOption(2)->Value(), before);
    EXPECT_TRUE(model().IsModified());
}

TEST_F(EdProfileControl, OldIniProfileIsOfferedToTheImportWhoseOkMakesTheLoadASuccess)
{
    const std::string ini = std::string(MOX_TEST_DATA_DIR) + "/mox4-minimal.ini";
    auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (QComboBox* combo : dialog->findChildren<QComboBox*>())
                if (combo->isEditable())
                    combo->setEditText("Importiert");
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == (ok ? "OK" : "Abbrechen"))
                    b->click();
        });
    };
    // The offscreen platform answers no questions unless told to.
    struct Answering : IContextQuestions {
        bool CanAsk() override { return true; }
        std::optional<std::string> BrowseFolder(QWidget*, const std::string&, const std::string&) override
        {
            return {};
        }
        std::optional<std::string> OpenProfile(QWidget*, const std::string&) override { return {}; }
        std::optional<int> AskChoice(QWidget*, const CContextSetting&, bool) override { return {}; }
    } questions;
    IContextQuestions::Install(&questions);
    long loaded = -1;
    struct No : ui::DialogProvider {
        int messageBox(QWidget*, const std::string&, const std::string&, unsigned) override { return ui::IDNO; }
    } no;
    ui::setDialogProvider(&no); // the new profile's changes are dropped on purpose
    answer(false);
    com::invoke(d, IEdProfile::LoadProfile, ini, &loaded);
    EXPECT_EQ(loaded, 0); // cancelled: a failed load with the format message
    EXPECT_NE(log->texts.back().find("Fehler beim Dateiformat"), std::string::npos);

    answer(true);
    com::invoke(d, IEdProfile::LoadProfile, ini, &loaded);
    ui::setDialogProvider(nullptr);
    IContextQuestions::Install(nullptr);
    EXPECT_EQ(loaded, 1);
    long hRule = 0, hSection = 0;
    com::invoke(d, IEdProfile::RuleIterate, &hRule, &hSection, 0L);
    EXPECT_NE(hRule, 0); // the import generated rules, reachable by handle
    EXPECT_NE(view->TreeItem(Handle(hRule)), 0u);
}

TEST_F(EdProfileControl, ProfileBuiltInTheEditorComesBackItemForItem)
{
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=BOHR");
    model().SetModified(false);
    editor->RunCommand(IDS_CMD_NEWTOOLPRIO, rule);
    EXPECT_TRUE(model().IsModified()); // an inserted item
    editor->RunCommand(IDS_CMD_NEWMACRO, rule);
    editor->RunCommand(IDS_SECTION_CONTOUR, rule);
    editor->RunCommand(IDS_OPTION_SCALE, rule);
    static_cast<CRule*>(model().Object(rule))->ToggleEnabled();

    const std::string path = dir.path().string() + "/Built.ini";
    struct SaveAs : ui::DialogProvider {
        std::string path;
        std::optional<std::string> saveFileName(QWidget*, const ui::FileDialogOptions&) override { return path; }
    } dialogs;
    dialogs.path = path;
    ui::setDialogProvider(&dialogs);
    com::invoke(d, IEdProfile::SaveProfile);
    ui::setDialogProvider(nullptr);
    EXPECT_FALSE(model().IsModified());

    com::ComPtr<CEdProfileCtl> fresh = CEdProfileCtl::create();
    long ok = 0;
    com::invoke(static_cast<com::Dispatch<CEdProfileCtl, IEdProfile>*>(fresh.get()), IEdProfile::LoadProfile, path,
                &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(ProfileFile::StoreTree(fresh->Model().Tree()), ProfileFile::StoreTree(model().Tree()));
    EXPECT_EQ(fresh->Model().PreOrder().size(), model().PreOrder().size());
}

// Entf deletes what the right button's menu deletes; the menu key and
// Shift+F10 open that menu for the selected item. The neighbour of a
// deleted rule is selected and in view, far down a long section too.
TEST_F(EdProfileControl, TheKeyboardReachesWhatTheRightButtonOffers)
{
    std::vector<Handle> rules{firstRule()};
    for (int i = 1; i < 40; ++i)
        rules.push_back(model().InsertAt(rules.back(), std::make_unique<CRule>("LAYER=R" + std::to_string(i), "")));
    view->Rebuild();
    QWidget* tree = view->Widget()->childAt(100, 10);
    ASSERT_NE(tree, nullptr);
    struct Menu : ui::DialogProvider {
        int answer = 0, shown = 0;
        int trackPopupMenu(QMenu*, QPoint) override
        {
            ++shown;
            return answer;
        }
    } menu;
    ui::setDialogProvider(&menu);
    // Whether the item is among the rows the tree shows now.
    auto inView = [&](Handle item) {
        (void)view->Widget()->grab();
        for (int y = 0; y < tree->height(); y += 2)
            if (view->ItemAt({60, y}) == item)
                return true;
        return false;
    };

    select(rules[30]);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_FALSE(model().Object(rules[30]));
    EXPECT_EQ(view->Selected(), rules[31]);
    EXPECT_TRUE(inView(rules[31])) << "the tree jumped away from the deleted rule";

    menu.answer = IDS_CMD_DELETE;
    QTest::keyClick(tree, Qt::Key_Menu);
    EXPECT_EQ(menu.shown, 1);
    EXPECT_FALSE(model().Object(rules[31]));
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(menu.shown, 2);
    EXPECT_FALSE(model().Object(rules[32]));
    QTest::keyClick(tree, Qt::Key_F10);
    EXPECT_EQ(menu.shown, 2) << "F10 alone is no menu key";

    // The options section offers no delete: Entf leaves it.
    select(model().SectionHandle(model().Tree().OptionsRoot()));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_TRUE(model().Object(model().SectionHandle(model().Tree().OptionsRoot())));
    ui::setDialogProvider(nullptr);
}

// Entf and the menu's "Löschen" on a section ask the same question before
// the section goes with all it holds; a rule goes at once.
TEST_F(EdProfileControl, ASectionGoesOnlyAfterTheQuestionARuleAtOnce)
{
    struct Answers : ui::DialogProvider {
        int answer = ui::IDNO;
        std::vector<std::string> questions;
        int messageBox(QWidget*, const std::string& text, const std::string& caption, unsigned) override
        {
            questions.push_back(caption + "|" + text);
            return answer;
        }
        int trackPopupMenu(QMenu*, QPoint) override { return IDS_CMD_DELETE; }
    } answers;
    ui::setDialogProvider(&answers);
    QWidget* tree = view->Widget()->childAt(100, 10);
    ASSERT_NE(tree, nullptr);
    editor->RunCommand(IDS_SECTION_SAW, work()); // the saw cuts' section with a new rule
    ProfileNode* saw = model().Tree().FindSection(4);
    ASSERT_TRUE(saw);
    const Handle section = model().SectionHandle(*saw);
    const Handle rule = model().HandleOf(saw->children.front().get());
    const Handle second = model().InsertAt(rule, std::make_unique<CRule>("LAYER=B", ""));
    view->Rebuild();

    select(second);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_FALSE(model().Object(second));
    EXPECT_TRUE(answers.questions.empty()) << "a rule goes without a question";

    const std::string question = "Hinweis:|Der Experte [Sägeschnitte] wird mit allen seinen Einträgen "
                                 "gelöscht.\nSoll er jetzt gelöscht werden ?";
    select(section);
    QTest::keyClick(tree, Qt::Key_Delete);
    view->ShowItemMenu(section, QPoint(10, 10));
    EXPECT_EQ(answers.questions, (std::vector<std::string>{question, question}));
    EXPECT_TRUE(model().Object(section)) << "no kept the section";
    EXPECT_TRUE(model().Object(rule));

    answers.answer = ui::IDYES;
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(answers.questions.size(), 3u);
    EXPECT_FALSE(model().Object(section));
    EXPECT_FALSE(model().Object(rule));
    EXPECT_EQ(view->TreeItem(section), 0u);
    ui::setDialogProvider(nullptr);
}

// Strg+X, Strg+C and Strg+V in the tree run the menu's Ausschneiden,
// Kopieren and Einfügen, not the host window's accelerators of the same
// keys; the menu shows the keys. Where the menu offers nothing, the key does nothing.
TEST_F(EdProfileControl, ClipboardKeysInTheTreeDoWhatTheMenuDoes)
{
    int accelerators = 0;
    for (const char* key : {"Ctrl+X", "Ctrl+C", "Ctrl+V"})
        QObject::connect(new QShortcut(QKeySequence(key), &host), &QShortcut::activated, [&] { ++accelerators; });
    QWidget* tree = view->Widget()->childAt(100, 10);
    ASSERT_NE(tree, nullptr);
    const Handle rule = firstRule();
    static_cast<CRule*>(model().Object(rule))->SetSelectText("LAYER=A");
    auto closeEditor = [&] {
        for (QLineEdit* e : host.findChildren<QLineEdit*>())
            if (e->isVisible())
                QTest::keyClick(e, Qt::Key_Escape);
    };

    select(rule);
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardKind::Rule));
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    closeEditor();
    const auto& children = model().Tree().WorkpieceRoot().children;
    ASSERT_EQ(children.size(), 2u);
    auto* pasted = dynamic_cast<CRule*>(children[1].get());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->SelectText(), "LAYER=A");

    select(rule);
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(model().Object(rule));
    EXPECT_EQ(model().Tree().WorkpieceRoot().children.size(), 1u);

    const Handle options = model().SectionHandle(model().Tree().OptionsRoot());
    select(options);
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(model().Object(options)) << "the options section has no cut";
    EXPECT_EQ(model().Tree().WorkpieceRoot().children.size(), 1u);
    EXPECT_EQ(accelerators, 0) << "the host's accelerators took the keys";

    const auto& m = menuFor(model().HandleOf(pasted));
    EXPECT_EQ(m[0].text, "Ausschneiden\tStrg+X");
    EXPECT_EQ(m[1].text, "Kopieren\tStrg+C");
    EXPECT_EQ(m[2].text, "Einfügen  (Konvertierungsregel)\tStrg+V");
}

// A field still open when the profile is saved is committed first, as Enter
// commits it; a value it refuses stops the save and stays in the field.
TEST_F(EdProfileControl, SavingTakesTheOpenFieldAndStopsAtARefusedOne)
{
    const Handle scale = model().AddOption(9, nullptr);
    view->Rebuild();
    const std::string path = (dir / "Profil.ini").string();
    model().Tree().SetPath(path);
    auto type = [&](const char* text) -> QLineEdit* {
        EXPECT_TRUE(view->EditItem(scale, 0, 0));
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : host.findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        EXPECT_TRUE(edit);
        if (edit) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        return edit;
    };

    type("4");
    ASSERT_EQ(com::invoke(d, IEdProfile::SaveProfile), com::S_OK);
    EXPECT_EQ(model().Tree().FindOption(9)->Value(), "4");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(model().IsModified());
    const std::string saved = mox::testing::readFile(path);

    QLineEdit* edit = type("2,5,1");
    ASSERT_EQ(com::invoke(d, IEdProfile::SaveProfile), com::S_OK);
    EXPECT_EQ(model().Tree().FindOption(9)->Value(), "4");
    EXPECT_EQ(editor->StatusText(), "Ungültige Zahl [2,5,1]: mehr als ein Dezimaltrennzeichen");
    EXPECT_TRUE(edit && edit->isVisible() && edit->text() == "2,5,1") << "the refused text left its field";
    EXPECT_EQ(mox::testing::readFile(path), saved);
}

// What an open field says of itself stands in the editor's own status line,
// next to the field, not in the far status bar of the window: a key it did
// not take until the field is committed, the refusal of its value until it
// is left. A value refused again unchanged (the convert button asks, the
// focus goes) is logged once. A priority left empty or typed with a decimal
// sign is refused and the section keeps its place.
TEST_F(EdProfileControl, AnOpenFieldsNoteStandsInTheEditorsStatusLineUntilTheFieldIsDone)
{
    QMainWindow window;
    host.setParent(&window);
    window.setCentralWidget(&host);
    window.statusBar()->show();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "focus events need an active window";
    const Handle scale = model().AddOption(9, nullptr);
    editor->RunCommand(IDS_SECTION_SAW, work()); // 9000
    editor->RunCommand(IDS_SECTION_VDRILL, work()); // 6000
    view->Rebuild();
    const Handle drill = model().SectionHandle(*model().Tree().FindSection(3));
    auto sectionOrder = [&] {
        std::vector<int> order;
        for (const ProfileNode& node : model().Tree().TopLevel())
            order.push_back(node.section->Id());
        return order;
    };
    const std::vector<int> order = sectionOrder();
    auto open = [&](Handle item) -> QLineEdit* {
        EXPECT_TRUE(view->EditItem(item, 0, 0));
        for (QLineEdit* e : host.findChildren<QLineEdit*>())
            if (e->isVisible()) {
                e->selectAll();
                return e;
            }
        ADD_FAILURE() << "no field open";
        return nullptr;
    };
    QLabel* statusLine = nullptr;
    for (QLabel* l : view->Widget()->findChildren<QLabel*>())
        statusLine = l;
    ASSERT_NE(statusLine, nullptr);
    auto shown = [&] { return statusLine->text().toStdString(); };
    const std::string decimalKeys = "in diesem Zahlenfeld nicht möglich: erlaubt sind Ziffern, ein Vorzeichen und ein "
                                    "Dezimalkomma oder -punkt";
    const std::string integerKeys = "in diesem Zahlenfeld nicht möglich: erlaubt sind Ziffern und ein Vorzeichen";

    // An older refusal goes once another field opens; the key the scale did
    // not take stands until Enter stores what the field shows.
    QLineEdit* edit = open(scale);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "2,5,1");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(shown(), "Ungültige Zahl [2,5,1]: mehr als ein Dezimaltrennzeichen");
    const std::size_t logged = log->texts.size();
    EXPECT_EQ(com::invoke(d, IEdProfile::FinishFieldEdit), com::S_FALSE);
    EXPECT_EQ(log->texts.size(), logged) << "the same refusal was logged twice";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(shown(), "Ok ...") << "the refusal of a dropped value stands";
    edit = open(scale);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "1e3");
    EXPECT_EQ(edit->text(), "13");
    EXPECT_EQ(shown(), "Zeichen [e] " + decimalKeys);
    EXPECT_EQ(window.statusBar()->currentMessage(), "") << "the note went to the far status bar";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(model().Tree().FindOption(9)->Value(), "13");
    EXPECT_EQ(shown(), "Ok ...");

    const struct {
        const char* typed;
        const char* field; // what the field shows
        std::string note; // while typing
        std::string refusal;
    } priorities[] = {
        {"", "", "Ok ...", "Ungültige Zahl []: keine Zahl eingegeben"},
        {"1,2,3", "123", "Zeichen [,] " + integerKeys,
         "Ungültige Zahl [1,2,3]: erlaubt sind ganze Zahlen von -2147483648 bis 2147483647"},
    };
    for (const auto& c : priorities) {
        SCOPED_TRACE(c.typed);
        edit = open(drill);
        ASSERT_TRUE(edit);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.field);
        EXPECT_EQ(shown(), c.note);
        const std::size_t before = log->texts.size();
        EXPECT_EQ(com::invoke(d, IEdProfile::FinishFieldEdit), com::S_FALSE);
        EXPECT_EQ(shown(), c.refusal);
        ASSERT_EQ(log->texts.size(), before + 1);
        EXPECT_NE(log->texts.back().find(c.refusal), std::string::npos) << log->texts.back();
        EXPECT_TRUE(edit->isVisible()) << "the refused field closed";
        EXPECT_EQ(model().Tree().FindSection(3)->section->BasePriority(), 6000);
        EXPECT_EQ(sectionOrder(), order) << "the section moved";
        QTest::keyClick(edit, Qt::Key_Escape);
    }
    // Corrected, the priority is taken and the section goes to its place.
    edit = open(drill);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "9500");
    EXPECT_EQ(com::invoke(d, IEdProfile::FinishFieldEdit), com::S_OK);
    EXPECT_EQ(model().Tree().FindSection(3)->section->BasePriority(), 9500);
    EXPECT_NE(sectionOrder(), order);
    EXPECT_EQ(com::invoke(d, IEdProfile::FinishFieldEdit), com::S_OK) << "no field is open";

    window.takeCentralWidget();
    host.setParent(nullptr);
}

// The context menu's entries prompt in the status bar of the window that
// hosts the editor, as the menu bar's entries do there.
TEST_F(EdProfileControl, ContextMenuEntriesPromptInTheHostsStatusBar)
{
    QMainWindow window;
    host.setParent(&window);
    window.setCentralWidget(&host);
    window.statusBar()->show();
    window.show();
    struct Hover : ui::DialogProvider {
        QMainWindow* window = nullptr;
        // command id: the entry's text and the status bar's text while it is hovered
        std::map<int, std::pair<std::string, std::string>> shown;
        int trackPopupMenu(QMenu* menu, QPoint) override
        {
            QList<QMenu*> menus = menu->findChildren<QMenu*>();
            menus.prepend(menu);
            for (QMenu* m : menus)
                for (QAction* action : m->actions())
                    if (const int id = ui::commandId(action)) {
                        m->setActiveAction(action);
                        shown[id] = {action->text().toStdString(), window->statusBar()->currentMessage().toStdString()};
                    }
            return 0;
        }
    } hover;
    hover.window = &window;
    ui::setDialogProvider(&hover);
    QWidget* tree = view->Widget()->childAt(100, 10);
    ASSERT_NE(tree, nullptr);
    QTest::mouseClick(tree, Qt::RightButton, {}, tree->mapFrom(view->Widget(), QPoint(100, 10)));
    ui::setDialogProvider(nullptr);
    window.takeCentralWidget();
    host.setParent(nullptr);

    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {IDS_CMD_CUT, "Markiertes Element ausschneiden und in die Zwischenablage legen"},
        {IDS_CMD_DELETE, "Markiertes Element löschen"},
        {IDS_KIND_RULE, "Konvertierungsregel aus der Zwischenablage einfügen"}, // in the grayed submenu
        {IDS_CMD_NEWTOOLPRIO, "Neue Werkzeugpriorität hinter dem markierten Element anlegen"},
        {IDS_OPTION_SCALE, "Option [%] ins Profil aufnehmen und bearbeiten"}, // % stands for the entry's text
        {IDS_SECTION_SAW, "Experten [%] ins Profil aufnehmen"},
    };
    ASSERT_FALSE(hover.shown.empty()) << "no context menu";
    for (const auto& c : cases) {
        ASSERT_TRUE(hover.shown.count(c.id)) << c.id;
        const auto& [entry, status] = hover.shown[c.id];
        std::string want = c.prompt;
        if (const auto at = want.find('%'); at != std::string::npos)
            want.replace(at, 1, entry);
        EXPECT_EQ(status, want) << entry;
    }
}

// A rule whose selection text the drawing document refuses is marked; while
// it is selected or hovered the status line and a tool tip say why, in the
// words the document logged for it (never "Ok ..."), without logging it again.
TEST_F(EdProfileControl, FaultyRuleTellsWhyWhenSelectedOrHovered)
{
    for (const char* m : {"Ledra60.so", "Figura60.so"})
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", std::filesystem::canonical(kBin + "/" + m).string()}), 0);
    com::ComPtr<com::IDispatch> realLog, realDoc;
    ASSERT_EQ(com::createInstance("Ledra60.MsgLog", realLog), com::S_OK) << com::lastErrorText();
    ASSERT_EQ(com::createInstance("Figura60.CadDoc60", realDoc), com::S_OK) << com::lastErrorText();
    // The log answers for its newest message through its list, as in the main window.
    com::ComPtr<com::IWidgetControl> list;
    ASSERT_EQ(com::createInstance(msglog::CLSID_Ledra60List, list), com::S_OK) << com::lastErrorText();
    QWidget listHost;
    ASSERT_NE(list->CreateWidget(&listHost), nullptr);
    com::invoke(realLog, msglog::IMsgLog::AttachList, com::ComPtr<com::IUnknown>(list.get()));
    com::invoke(realDoc, ICadDoc60::SetLedra60, realLog.get());
    com::invoke(d, IEdProfile::Setup, realLog.get());
    com::invoke(d, IEdProfile::SetCadDoc60, realDoc.get());
    auto newest = [&] {
        long h = 0;
        com::invoke(realLog, msglog::IMsgLog::GetMsg60, -1L, &h);
        return h;
    };

    const Handle rule = firstRule();
    const Handle other = model().InsertAt(rule, std::make_unique<CRule>("Layer=KONTUR", ""));
    view->Rebuild();
    com::Variant bad("Line,Farbe==");
    EXPECT_FALSE(editor->CommitEdit(rule, 0, bad).accepted);
    ASSERT_NE(static_cast<CRule*>(model().Object(rule))->Flags() & CRule::kSelectMarks, 0u) << "the rule is marked";
    const long logged = newest();
    ASSERT_NE(logged, 0) << "the document logged its reason";
    std::string message, markLine;
    short level = 0, markChar = 0;
    com::invoke(realLog, msglog::IMsgLog::GetSplitted, logged, &level, &message, &markLine, &markChar);
    const std::string why = message.substr(message.find('\n') + 1);
    ASSERT_FALSE(why.empty());

    // Selected: the preview keeps the reason instead of "Ok ...".
    select(rule);
    view->Preview();
    EXPECT_EQ(editor->StatusText(), why);
    select(other);
    view->Preview();
    EXPECT_EQ(editor->StatusText(), "Ok ...");
    select(rule);
    view->Preview();
    EXPECT_EQ(editor->StatusText(), why);

    // Hovered: a tool tip and the status line over the faulty rule's row only.
    select(other);
    view->Preview();
    QWidget* tree = view->Widget()->childAt(100, 10);
    ASSERT_NE(tree, nullptr);
    tree->update();
    QTest::qWait(50); // painted as the window paints it
    std::optional<QPoint> over;
    for (int y = 0; y < tree->height() && !over; ++y)
        if (view->ItemAt({100, y}) == rule)
            over = QPoint(100, y + 2);
    ASSERT_TRUE(over) << "the faulty rule's row is painted";
    QHelpEvent tip(QEvent::ToolTip, *over, tree->mapToGlobal(*over));
    QApplication::sendEvent(tree, &tip);
    EXPECT_EQ(QToolTip::text().toStdString(), why);
    EXPECT_EQ(editor->StatusText(), why);
    QTest::mouseMove(tree, QPoint(100, tree->height() - 3)); // below every row
    EXPECT_EQ(editor->StatusText(), "Ok ...");
    EXPECT_EQ(newest(), logged) << "the reason is logged once";
    com::invoke(d, IEdProfile::Reset);
    com::invoke(realDoc, ICadDoc60::Reset);
    com::invoke(realLog, msglog::IMsgLog::DetachList);
}

// A faulty rule's message stands once in the message list while the rule's
// text is unchanged, however often the rule is clicked, its section
// previewed or its mark asked for; a changed text logs its own message once;
// after the list's reset (as a conversion does) the message comes once more.
TEST_F(EdProfileControl, AFaultyRulesMessageStandsOnceWhileItsTextStays)
{
    for (const char* m : {"Ledra60.so", "Figura60.so"})
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", std::filesystem::canonical(kBin + "/" + m).string()}), 0);
    com::ComPtr<com::IDispatch> realLog, realDoc;
    ASSERT_EQ(com::createInstance("Ledra60.MsgLog", realLog), com::S_OK) << com::lastErrorText();
    ASSERT_EQ(com::createInstance("Figura60.CadDoc60", realDoc), com::S_OK) << com::lastErrorText();
    com::ComPtr<com::IWidgetControl> list;
    ASSERT_EQ(com::createInstance(msglog::CLSID_Ledra60List, list), com::S_OK) << com::lastErrorText();
    QWidget listHost;
    ASSERT_NE(list->CreateWidget(&listHost), nullptr);
    com::invoke(realLog, msglog::IMsgLog::AttachList, com::ComPtr<com::IUnknown>(list.get()));
    com::invoke(realDoc, ICadDoc60::SetLedra60, realLog.get());
    // The preview selects in a loaded drawing only.
    long loaded = 0;
    com::invoke(realDoc, ICadDoc60::DocumentLoad, &loaded, std::string(MOX_TEST_DATA_DIR) + "/query.dxf");
    ASSERT_NE(loaded, 0);
    com::invoke(d, IEdProfile::Setup, realLog.get());
    com::invoke(d, IEdProfile::SetCadDoc60, realDoc.get());
    // The list's entries top down: each message's marked line (the selection
    // text) and its text.
    auto listed = [&] {
        std::vector<std::string> texts;
        for (long i = 0;; ++i) {
            long h = 0;
            com::invoke(realLog, msglog::IMsgLog::GetMsg60, i, &h);
            if (!h)
                return texts;
            std::string message, markLine;
            short level = 0, markChar = 0;
            com::invoke(realLog, msglog::IMsgLog::GetSplitted, h, &level, &message, &markLine, &markChar);
            texts.push_back(markLine + " | " + message);
        }
    };
    auto countOf = [&](const std::string& select) {
        const std::string message = select + " | Auswahl:\nUnbekanntes Token";
        const std::vector<std::string> texts = listed();
        return std::count(texts.begin(), texts.end(), message);
    };

    const Handle rule = firstRule();
    const Handle other = model().InsertAt(rule, std::make_unique<CRule>("Line,Layer.SAEGE", ""));
    view->Rebuild();
    QWidget* tree = view->Widget()->childAt(100, 10);
    ASSERT_NE(tree, nullptr);
    tree->update();
    QTest::qWait(50); // painted, so that its rows have their places
    auto click = [&](Handle item) {
        std::optional<QPoint> at;
        for (int y = 0; y < tree->height() && !at; ++y)
            if (view->ItemAt({100, y}) == item)
                at = QPoint(100, y + 2);
        ASSERT_TRUE(at) << "the item's row is painted";
        QTest::mouseClick(tree, Qt::LeftButton, {}, *at);
        ASSERT_EQ(view->Selected(), item) << "the click chose the item";
        view->Preview(); // what the preview timer does half a second later
    };
    // Clicks on the rule and away, its section's preview and its tool tip.
    auto clickFiveTimes = [&] {
        for (int i = 0; i < 5; ++i) {
            click(rule);
            click(other);
            click(work());
            EXPECT_FALSE(editor->RuleErrorText(rule).empty());
        }
        click(rule);
    };

    const std::string first = "Circle,Layr.BOHRUNG_8";
    com::Variant typed(first);
    EXPECT_FALSE(editor->CommitEdit(rule, 0, typed).accepted);
    ASSERT_EQ(countOf(first), 1) << "the typed text is refused with its message";
    const std::size_t entries = listed().size();
    clickFiveTimes();
    EXPECT_EQ(countOf(first), 1);
    EXPECT_EQ(listed().size(), entries) << "nothing else was logged either";
    EXPECT_EQ(editor->StatusText(), "Unbekanntes Token") << "the status line still tells why";

    // A changed text: its own message, once; the former one stays as it was.
    const std::string second = "Line,Layr.KONTUR";
    com::Variant retyped(second);
    EXPECT_FALSE(editor->CommitEdit(rule, 0, retyped).accepted);
    clickFiveTimes();
    EXPECT_EQ(countOf(second), 1);
    EXPECT_EQ(countOf(first), 1);
    EXPECT_EQ(listed().size(), entries + 1);
    EXPECT_EQ(editor->StatusText(), "Unbekanntes Token");

    // The list emptied as a conversion empties it, and a message of the run
    // takes the first place (it may take the handle the rule's message had):
    // the rule's message comes once more, and only once.
    com::invoke(realLog, msglog::IMsgLog::ListReset);
    ASSERT_TRUE(listed().empty());
    com::invoke(realLog, msglog::IMsgLog::AddT, short(msglog::kLevelInfo), std::string("Konvertierung gestartet"));
    clickFiveTimes();
    EXPECT_EQ(countOf(second), 1);
    EXPECT_EQ(countOf(first), 0);
    EXPECT_EQ(listed().size(), 2u);
    EXPECT_EQ(editor->StatusText(), "Unbekanntes Token");

    com::invoke(d, IEdProfile::Reset);
    com::invoke(realDoc, ICadDoc60::Reset);
    com::invoke(realLog, msglog::IMsgLog::DetachList);
}

} // namespace
} // namespace mox::postproc
