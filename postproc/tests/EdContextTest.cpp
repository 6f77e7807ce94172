// The context editor control: hosted by class identifier from the real
// module, and in-process where its questions must be answered.

#include "platform/ui/TemplateDialog.h"
#include "postproc/ContextQuestions.h"
#include "postproc/ContextSettings.h"
#include "postproc/EdContextCtl.h"
#include "postproc/IEdContext.h"
#include "postproc/INlsSupport.h"
#include "postproc/MoxIf60Classes.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/SettingChoiceDlg.h"

#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/WidgetControl.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/WindowStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace mox::postproc {
namespace {

using namespace mox::reg;

const std::string kBin = MOX_BIN_DIR;
const std::string kContexts = CContextSettings::kKeyPath;

void putContext(HKEY root, const std::string& name, const std::string& dxf, const std::string& askList = "")
{
    const std::string key = kContexts + "\\" + name;
    ASSERT_TRUE(regSetString(root, key, "Dxf", dxf));
    ASSERT_TRUE(regSetString(root, key, "Mpr", "/mpr"));
    ASSERT_TRUE(regSetString(root, key, "CSD", "1"));
    ASSERT_TRUE(regSetString(root, key, "", askList));
}

std::string read(HKEY root, const std::string& key, const std::string& name)
{
    std::string v;
    return regGetString(root, key, name, v) ? v : "<missing>";
}

QStringList entries(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The icons as their bitmap file draws them: per setting index a row of 21
// pixels, columns of 28 (image, mask, selected image, its mask).
const QImage kIcons(QString::fromStdString(std::string(MOX_TEST_DATA_DIR) + "/../../res/ContextIcons.bmp"));

// Whether the icon of the setting (image column 0 or 2) stands at the point,
// drawn through its mask: the image where the mask is black, else the ground.
bool iconAt(const QImage& shot, int index, int column, QPoint at)
{
    const QRgb ground = shot.pixel(at.x() + 27, at.y() + 20); // a corner the icons leave free
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 28; ++x) {
            const bool opaque = qGray(kIcons.pixel((column + 1) * 28 + x, index * 21 + y)) < 128;
            const QRgb want = opaque ? kIcons.pixel(column * 28 + x, index * 21 + y) : ground;
            if ((shot.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) != (want & 0xFFFFFF))
                return false;
        }
    return true;
}

// The top of each setting's icon in a picture of the list (its first or
// second picture at the left of a row); -1 for an icon not found.
std::vector<int> iconRows(const QImage& shot)
{
    std::vector<int> tops;
    for (int index = 0; index < CContextSetting::kCount; ++index) {
        int found = -1;
        for (int y = 0; y + 21 <= shot.height() && found < 0; ++y)
            for (int x = 0; x <= 8 && found < 0; ++x)
                if (iconAt(shot, index, 0, {x, y}) || iconAt(shot, index, 2, {x, y}))
                    found = y;
        tops.push_back(found);
    }
    return tops;
}

TEST(EdContextModule, HostedByClassIdentifier)
{
    mox::testing::ScopedRegistry registry;
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/MoxIf60.so"}), 0);
    putContext(HKEY_LOCAL_MACHINE, "Maschine", "/m");
    putContext(HKEY_CURRENT_USER, "MASCHINE", "/m2");
    putContext(HKEY_CURRENT_USER, "Benutzer", "/b");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts, "", "benutzer"));

    com::ComPtr<com::IWidgetControl> control;
    ASSERT_EQ(com::createInstance(kEdContextClass.clsid, control), com::S_OK) << com::lastErrorText();
    auto disp = control.query<com::IDispatch>();
    com::Variant modeValue; // no window yet: 1 with S_FALSE
    EXPECT_EQ(disp->Invoke(IEdContext::EditMode, com::DISPATCH_PROPERTYGET, {}, &modeValue), com::S_FALSE);
    long mode = 0;
    EXPECT_EQ(modeValue.toLong(mode), com::S_OK);
    EXPECT_EQ(mode, 1);

    QWidget host;
    QWidget* widget = control->CreateWidget(&host);
    ASSERT_NE(widget, nullptr);
    auto* combo = widget->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(entries(combo), (QStringList{"Default Verhalten", "Maschine", "Benutzer"}));
    EXPECT_EQ(combo->currentText(), "Benutzer");
    std::string name;
    long on = 0;
    com::invoke(disp, IEdContext::GetName, &name);
    com::invoke(disp, IEdContext::GetStatusDialogActivation, &on);
    EXPECT_EQ(name, "Benutzer");
    EXPECT_EQ(on, 1);

    com::invoke(disp, IEdContext::Setup, "maschine");
    com::invoke(disp, IEdContext::GetName, &name);
    EXPECT_EQ(name, "Maschine");
    com::invoke(disp, IEdContext::Setup, "Gibt es nicht");
    com::invoke(disp, IEdContext::GetName, &name);
    EXPECT_EQ(name, "");
    com::invoke(disp, IEdContext::GetStatusDialogActivation, &on);
    EXPECT_EQ(on, 0);

    EXPECT_EQ(com::putProperty(disp, IEdContext::EditMode, 0L), com::S_OK);
    EXPECT_EQ(com::getProperty(disp, IEdContext::EditMode, mode), com::S_OK);
    EXPECT_EQ(mode, 0);
    bool hintShown = false;
    for (QWidget* w : widget->findChildren<QWidget*>())
        if (w->metaObject()->className() == QByteArray("QLabel"))
            hintShown = hintShown || w->property("text").toString() == "Name des neu anzulegenden Kontextes?";
    EXPECT_TRUE(hintShown);
}

// The context editor control of the real module in a host, every row of its
// list in view.
struct ModuleContextList {
    com::ComPtr<com::IWidgetControl> control;
    QWidget host;
    ui::OwnerDrawListBox* list = nullptr; // the module's copy of the same code

    void open()
    {
        ASSERT_EQ(com::createInstance(kEdContextClass.clsid, control), com::S_OK) << com::lastErrorText();
        QWidget* widget = control->CreateWidget(&host);
        ASSERT_NE(widget, nullptr);
        host.resize(420, 400);
        widget->resize(420, 400);
        for (QWidget* w : widget->findChildren<QWidget*>())
            if (w->metaObject()->className() == QByteArray("mox::ui::OwnerDrawListBox"))
                list = static_cast<ui::OwnerDrawListBox*>(w);
        ASSERT_NE(list, nullptr);
        list->resize(list->width(), CContextSetting::kCount * 40);
    }
};

// A German start: the module's language support (created by ProgID, as the
// program's start does) loads the German language library, and from then on
// the module's resources come from it. The rows of the context list and the
// choice dialog "Ja/Nein Option abfragen ..." (opened with a double click on
// the status-dialog row) still show the settings' icons.
TEST(EdContextModule, IconsShowUnderTheGermanLanguageLibrary)
{
    ASSERT_FALSE(kIcons.isNull()) << "the icon bitmap file cannot be read";
    mox::testing::ScopedRegistry registry;
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/MoxIf60.so"}), 0);
    putContext(HKEY_CURRENT_USER, "Werkstatt", "/w");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts, "", "Werkstatt"));

    com::ComPtr<com::IDispatch> nls;
    ASSERT_EQ(com::createInstance("MoxIF60.NlsSupport", nls), com::S_OK) << com::lastErrorText();
    ASSERT_EQ(com::invoke(nls, INlsSupport::Activate, 1L), com::S_OK);
    struct Deactivates {
        com::IDispatch* nls;
        ~Deactivates() { com::invoke(nls, INlsSupport::Activate, 0L); }
    } deactivates{nls.get()};
    long handle = 0;
    ASSERT_EQ(com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &handle), com::S_OK);
    ASSERT_EQ(handle, modules::moduleHandleOfPath(std::filesystem::canonical(kBin + "/MoxIf60DEU.res").string()))
        << "the German language library is not in use";

    ModuleContextList context;
    context.open();
    if (HasFatalFailure())
        return;
    ui::OwnerDrawListBox* list = context.list;
    const std::vector<int> tops = iconRows(list->grab().toImage());
    for (int index = 0; index < CContextSetting::kCount; ++index)
        EXPECT_GE(tops[index], 0) << "no icon in the row of setting " << index;

    // The choice dialog, grabbed and closed once it is up.
    std::string title;
    QImage dialog;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* modal = qobject_cast<QDialog*>(w); modal && modal->isVisible() && modal->isModal()) {
                title = modal->windowTitle().toStdString();
                dialog = modal->grab().toImage();
                modal->done(ui::IDOK); // the choice it started with: nothing changes
                watch.stop();
            }
    });
    watch.start(10);
    const ui::Rect row = list->itemRect(CContextSetting::CSD);
    const QPointF at((row.left + row.right) / 2.0, (row.top + row.bottom) / 2.0);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, list->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list, &twice);
    ASSERT_FALSE(dialog.isNull()) << "no choice dialog";
    EXPECT_EQ(title, "Ja/Nein Option abfragen ...");
    bool shown = false;
    for (int y = 0; y + 21 <= dialog.height() && !shown; ++y)
        for (int x = 0; x + 28 <= dialog.width() && !shown; ++x)
            shown = iconAt(dialog, CContextSetting::CSD, 2, {x, y});
    EXPECT_TRUE(shown) << "the choice dialog shows no icon of the setting";
}

// Every change of what the list shows is drawn at once: the list's pixels
// after a combo pick, a Space on a row or a Setup are those of a full
// repaint, and they changed. The list keeps the sunken border its template
// gives it.
TEST(EdContextModule, TheListShowsEveryChangeAtOnceInsideItsBorder)
{
    mox::testing::ScopedRegistry registry;
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/MoxIf60.so"}), 0);
    putContext(HKEY_CURRENT_USER, "A", "/a");
    putContext(HKEY_CURRENT_USER, "B", "/bbbbbbbb", "Mpr");
    com::ComPtr<com::IWidgetControl> control;
    ASSERT_EQ(com::createInstance(kEdContextClass.clsid, control), com::S_OK) << com::lastErrorText();
    auto disp = control.query<com::IDispatch>();
    QWidget host;
    QWidget* widget = control->CreateWidget(&host);
    ASSERT_NE(widget, nullptr);
    host.resize(400, 300);
    widget->resize(400, 300);
    host.show();
    auto* combo = widget->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // The module has its own copy of the list class: found by its class name;
    // the same code, so the test's copy may call it.
    ui::OwnerDrawListBox* list = nullptr;
    for (QWidget* w : widget->findChildren<QWidget*>())
        if (w->metaObject()->className() == QByteArray("mox::ui::OwnerDrawListBox"))
            list = static_cast<ui::OwnerDrawListBox*>(w);
    ASSERT_NE(list, nullptr);
    com::invoke(disp, IEdContext::Setup, "A");

    auto pick = [&](const char* name) {
        const int index = combo->findText(name);
        ASSERT_GE(index, 1) << name;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    auto space = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(list, &press);
        QApplication::sendEvent(list, &release);
    };
    const struct {
        const char* change;
        std::function<void()> prepare, act;
    } cases[] = {
        {"another context picked in the combo box", [] {}, [&] { pick("B"); }},
        {"Space on a row", [&] { list->setCurrentIndex(CContextSetting::Mpr); }, space},
        {"the first context picked again", [] {}, [&] { pick("A"); }},
        {"Setup with another context", [] {}, [&] { com::invoke(disp, IEdContext::Setup, "B"); }},
    };
    auto repainted = [&] {
        list->invalidate();
        return list->grab().toImage();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.prepare();
        const QImage before = repainted();
        c.act();
        const QImage shown = list->grab().toImage();
        EXPECT_NE(shown, before) << "nothing changed";
        EXPECT_EQ(shown, repainted()) << "the list still shows what it showed before";
    }

    EXPECT_TRUE(list->hasBorder());
    const QImage image = list->grab().toImage();
    auto colour = [](int index) {
        const ui::ColorRef c = ui::sysColor(index);
        return qRgb(ui::redOf(c), ui::greenOf(c), ui::blueOf(c));
    };
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixel(0, y), colour(ui::COLOR_BTNSHADOW));
    EXPECT_EQ(image.pixel(1, y), colour(ui::COLOR_3DDKSHADOW));
    EXPECT_EQ(image.pixel(image.width() - 1, y), colour(ui::COLOR_BTNHIGHLIGHT));
}

// Every row of the list from the real module shows its setting's icon at the
// left, in its own row (the selected row its second picture).
TEST(EdContextModule, EveryRowShowsItsSettingsIcon)
{
    ASSERT_FALSE(kIcons.isNull()) << "the icon bitmap file cannot be read";
    ASSERT_EQ(kIcons.width(), 4 * 28);
    ASSERT_EQ(kIcons.height(), CContextSetting::kCount * 21);
    mox::testing::ScopedRegistry registry;
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/MoxIf60.so"}), 0);
    putContext(HKEY_CURRENT_USER, "Werkstatt", "/w");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts, "", "Werkstatt"));

    ModuleContextList context;
    context.open();
    if (HasFatalFailure())
        return;
    const std::vector<int> tops = iconRows(context.list->grab().toImage());

    int previousTop = -1;
    for (int index = 0; index < CContextSetting::kCount; ++index) {
        ASSERT_GE(tops[index], 0) << "no icon of setting " << index;
        EXPECT_GT(tops[index], previousTop) << "setting " << index << " shows above the one before it";
        previousTop = tops[index];
    }
}

// Answers message boxes and records them.
class Answers : public ui::DialogProvider {
public:
    int messageBox(QWidget*, const std::string& text, const std::string& caption, unsigned) override
    {
        asked.push_back({text, caption});
        return answer;
    }
    std::vector<std::pair<std::string, std::string>> asked;
    int answer = ui::IDYES;
};

class FolderAnswer : public IContextQuestions {
public:
    bool CanAsk() override { return true; }
    std::optional<std::string> BrowseFolder(QWidget*, const std::string&, const std::string&) override
    {
        return folder;
    }
    std::optional<std::string> OpenProfile(QWidget*, const std::string&) override { return {}; }
    std::optional<int> AskChoice(QWidget*, const CContextSetting&, bool) override { return {}; }
    std::string folder = "/neu";
};

class EdContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox", "", ""));
        putContext(HKEY_CURRENT_USER, "A", "/a");
        putContext(HKEY_CURRENT_USER, "B", "/b", "Mpr");
        ui::setDialogProvider(&answers);
        IContextQuestions::Install(&folders);
    }
    void TearDown() override
    {
        ctl.reset();
        ui::setDialogProvider(nullptr);
        IContextQuestions::Install(nullptr);
    }
    void open()
    {
        ctl = CEdContextCtl::create();
        ASSERT_NE(ctl->CreateWidget(&host), nullptr);
        host.resize(400, 300);
        ctl->Dialog()->resize(400, 300);
    }
    QComboBox* combo() { return qobject_cast<QComboBox*>(ctl->Dialog()->control(IDC_EDCTX_COMBO)); }
    ui::OwnerDrawListBox* list() { return qobject_cast<ui::OwnerDrawListBox*>(ctl->Dialog()->control(IDC_EDCTX_LIST)); }
    void choose(int index)
    {
        combo()->setCurrentIndex(index);
        emit combo()->activated(index);
    }
    // The key goes to the combo box, which has the focus: its line edit has
    // the combo box as focus proxy.
    void type(const QString& text, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QLineEdit* edit = combo()->lineEdit();
        if (!text.isNull()) {
            edit->setText(text);
            emit edit->textEdited(text);
        }
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(combo(), &press);
    }
    void space()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(list(), &press);
        QApplication::sendEvent(list(), &release);
    }
    void click(QPoint p, bool twice = false)
    {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(p), list()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list(), &e);
        }
        if (twice) {
            QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), list()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list(), &e);
        }
    }
    // The list's client area as painted (item rectangles are client
    // coordinates; the window has the sunken border around them).
    QImage clientImage()
    {
        const ui::Point o = list()->clientOrigin();
        const ui::Rect c = list()->clientRect();
        return list()->grab().toImage().copy(o.x, o.y, c.width(), c.height());
    }
    QPoint boxCentre(int index)
    {
        const ui::Rect r = list()->itemRect(index);
        return {r.right - 2 - 6, r.top + 2 + 6};
    }

    mox::testing::ScopedRegistry registry;
    Answers answers;
    FolderAnswer folders;
    QWidget host;
    com::ComPtr<CEdContextCtl> ctl;
};

TEST_F(EdContextTest, SwitchingFromAModifiedContextSavesItWithoutAsking)
{
    open();
    choose(1); // A
    list()->setCurrentIndex(CContextSetting::Mel);
    space();
    EXPECT_TRUE(ctl->IsModified());
    choose(2); // B
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(read(HKEY_CURRENT_USER, kContexts + "\\A", ""), "Mel");
    EXPECT_EQ(ctl->Settings()[CContextSetting::Dxf].Value(), "/b");
    EXPECT_FALSE(ctl->IsModified());
}

TEST_F(EdContextTest, EntryZeroIsNeverSaved)
{
    open();
    choose(0);
    list()->setCurrentIndex(CContextSetting::Mpr);
    space(); // no context applied: no mark
    EXPECT_FALSE(ctl->Settings()[CContextSetting::Mpr].IsAsked());
    click(QPoint(40, list()->itemRect(CContextSetting::Mpr).top + 5), true); // edit by double click
    EXPECT_EQ(ctl->Settings()[CContextSetting::Mpr].Value(), "/neu");
    choose(1);
    ctl.reset();
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(CContextSettings::ListNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(EdContextTest, TypedNamesSelectOrCreateAContext)
{
    open();
    choose(2); // B
    type("a"); // another case: the existing entry
    EXPECT_EQ(combo()->currentIndex(), 1);
    EXPECT_EQ(ctl->AppliedIndex(), 1);
    EXPECT_TRUE(answers.asked.empty());

    answers.answer = ui::IDNO;
    type("Neu");
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].second, "Neu");
    EXPECT_EQ(answers.asked[0].first,
              "Ein Kontext mit dieser Kennung existiert nicht.\nSoll ein entsprechender Datensatz erzeugt werden?");
    EXPECT_EQ(combo()->currentText(), "A");
    EXPECT_EQ(combo()->count(), 3);

    answers.answer = ui::IDYES;
    type("Neu");
    EXPECT_EQ(entries(combo()), (QStringList{"Default Verhalten", "A", "Neu", "B"}));
    EXPECT_EQ(ctl->AppliedIndex(), 2);
    EXPECT_EQ(read(HKEY_CURRENT_USER, kContexts + "\\Neu", "Dxf"), "/a"); // a copy of the shown one
    EXPECT_FALSE(ctl->Dialog()->isChecked(IDC_EDCTX_DEFAULT));

    // Escape returns to the applied entry; a name that is no key name is refused.
    type("Halb", Qt::Key_Escape);
    EXPECT_EQ(combo()->currentText(), "Neu");
    answers.asked.clear();
    type("x\\y");
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_NE(answers.asked[0].first.find("Ungültiger Kontextname [x\\y]"), std::string::npos);
    EXPECT_EQ(combo()->count(), 4);
}

// Leaving the combo box takes a typed name; opening its drop-down list does not.
TEST_F(EdContextTest, LeavingTheComboTakesTheTypedName)
{
    open();
    answers.answer = ui::IDNO;
    combo()->lineEdit()->setText("Halle");
    emit combo()->lineEdit()->textEdited("Halle");
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(combo(), &popup);
    EXPECT_TRUE(answers.asked.empty());
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo(), &tab);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].second, "Halle");
    EXPECT_EQ(combo()->currentText(), "Default Verhalten");
}

TEST_F(EdContextTest, CtrlDeleteAsksAndDeletesWhereTheContextLives)
{
    putContext(HKEY_LOCAL_MACHINE, "Maschine", "/m");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts, "", "maschine"));
    open();
    EXPECT_EQ(combo()->currentText(), "Maschine");
    EXPECT_TRUE(ctl->Dialog()->isChecked(IDC_EDCTX_DEFAULT));

    ctl->PutEditMode(0);
    type(QString(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(answers.asked.empty());
    ctl->PutEditMode(1);

    answers.answer = ui::IDNO;
    type(QString(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].first, "Soll der Kontext mit dieser Kennung wirklich gelöscht werden ?");
    EXPECT_TRUE(CContextSettings::Exists("Maschine"));

    answers.answer = ui::IDYES;
    type(QString(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(CContextSettings::Exists("Maschine"));
    EXPECT_EQ(read(HKEY_CURRENT_USER, kContexts, ""), "");
    EXPECT_EQ(entries(combo()), (QStringList{"Default Verhalten", "A", "B"}));
    EXPECT_EQ(ctl->AppliedIndex(), 1);
    ctl.reset();
    // Listed anew, the deleted context stays gone.
    open();
    EXPECT_EQ(entries(combo()), (QStringList{"Default Verhalten", "A", "B"}));
}

TEST_F(EdContextTest, AFailedSaveIsReportedAndKeepsTheChanges)
{
    ASSERT_TRUE(regDeleteTree(HKEY_CURRENT_USER, "Software\\Dorvan\\Mox"));
    putContext(HKEY_LOCAL_MACHINE, "A", "/a");
    putContext(HKEY_LOCAL_MACHINE, "B", "/b");
    open();
    choose(1);
    list()->setCurrentIndex(CContextSetting::Mpr);
    space();
    choose(2);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].first, "Der Kontext [A] konnte nicht gespeichert werden.");
    EXPECT_TRUE(ctl->IsModified());
    EXPECT_EQ(ctl->AppliedIndex(), 1);
    EXPECT_EQ(combo()->currentText(), "A");
    EXPECT_TRUE(ctl->Settings()[CContextSetting::Mpr].IsAsked());
}

TEST_F(EdContextTest, ClosingWithChangesAsksFirst)
{
    for (int answer : {ui::IDNO, ui::IDYES}) {
        answers.asked.clear();
        answers.answer = answer;
        open();
        choose(1);
        list()->setCurrentIndex(CContextSetting::CSD);
        space();
        ctl.reset();
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].second, "A");
        EXPECT_EQ(read(HKEY_CURRENT_USER, kContexts + "\\A", ""), answer == ui::IDYES ? "CSD" : "");
    }
}

TEST_F(EdContextTest, ListDrawsItsItemsAndTheBoxToggles)
{
    open();
    choose(2); // B: Mpr is marked
    const QImage before = clientImage();
    const ui::Rect dxf = list()->itemRect(CContextSetting::Dxf);
    const ui::Rect mpr = list()->itemRect(CContextSetting::Mpr);
    ASSERT_FALSE(mpr.isEmpty());
    EXPECT_GE(mpr.height(), 25);
    const QRgb text =
        QColor(ui::redOf(ui::sysColor(ui::COLOR_WINDOWTEXT)), ui::greenOf(ui::sysColor(ui::COLOR_WINDOWTEXT)),
               ui::blueOf(ui::sysColor(ui::COLOR_WINDOWTEXT)))
            .rgb();
    auto hasText = [&](const QImage& image, const ui::Rect& r, int x0, int x1, int y0, int y1) {
        for (int y = r.top + y0; y < r.top + y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.pixel(x, y) == text)
                    return true;
        return false;
    };
    // Caption above, value below, the box frame at the right; none for Dxf.
    EXPECT_TRUE(hasText(before, mpr, 32, 200, 2, mpr.height() / 2));
    EXPECT_TRUE(hasText(before, mpr, 32, 200, mpr.height() / 2, mpr.height() - 2));
    EXPECT_EQ(before.pixel(mpr.right - 2 - 13, mpr.top + 2), text);
    EXPECT_NE(before.pixel(dxf.right - 2 - 13, dxf.top + 2), text);
    EXPECT_TRUE(hasText(before, mpr, mpr.right - 12, mpr.right - 5, 4, 13)); // the mark

    click(QPoint(40, mpr.top + 5)); // selects without toggling
    EXPECT_TRUE(ctl->Settings()[CContextSetting::Mpr].IsAsked());
    click(boxCentre(CContextSetting::Mpr)); // the box toggles
    EXPECT_FALSE(ctl->Settings()[CContextSetting::Mpr].IsAsked());
    EXPECT_TRUE(ctl->IsModified());
    const QImage after = clientImage();
    EXPECT_FALSE(hasText(after, mpr, mpr.right - 12, mpr.right - 5, 4, 13));

    click(QPoint(40, dxf.top + 5));
    click(boxCentre(CContextSetting::Dxf));
    space();
    EXPECT_FALSE(ctl->Settings()[CContextSetting::Dxf].IsAsked());
}

// Caption and value line of a row are two lines apart: between the ink of
// the one and the ink of the other stays at least one empty pixel row, in
// every row of the list.
TEST_F(EdContextTest, TheTwoLinesOfARowDoNotTouch)
{
    open();
    choose(1);
    const QImage image = clientImage();
    for (int index = 0; index < CContextSetting::kCount; ++index) {
        const ui::Rect r = list()->itemRect(index);
        if (r.isEmpty() || r.bottom > image.height())
            continue; // not wholly in view
        // Runs of pixel rows with ink in the text area (x from 32; left of
        // it, after the icon, is the row's background). The first and last
        // pixel rows may hold the focus rectangle.
        const QRgb back = image.pixel(31, r.top + 1);
        int runs = 0;
        bool inRun = false;
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            bool ink = false;
            for (int x = 32; x < r.right - 4 - 13 && !ink; ++x)
                ink = image.pixel(x, y) != back;
            runs += ink && !inRun ? 1 : 0;
            inRun = ink;
        }
        EXPECT_EQ(runs, 2) << "row " << index << " is " << r.height() << " pixels high";
    }
}

TEST_F(EdContextTest, HugeAndOddValuesAreShown)
{
    putContext(HKEY_CURRENT_USER, "Riesig", std::string(100000, 'x') + "%s%n\x01");
    ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kContexts + "\\Riesig", "CXL", std::string(5000, '7')));
    open();
    choose(3);
    EXPECT_EQ(ctl->Settings()[CContextSetting::Dxf].Value().size(), 100000u + 5);
    EXPECT_FALSE(list()->grab().toImage().isNull());
}

TEST_F(EdContextTest, ChoiceDialogOffersWhatTheSettingTakes)
{
    CContextSettings s;
    for (int index : {int(CContextSetting::NM8), int(CContextSetting::CXL)}) {
        const bool cxl = index == CContextSetting::CXL;
        s[index].SetValue("1");
        for (bool cancellable : {false, true}) {
            CSettingChoiceDlg dlg(nullptr, s[index], cancellable);
            ASSERT_TRUE(dlg.Create());
            ui::TemplateDialog& d = *dlg.Dialog();
            EXPECT_EQ(d.windowTitle(), "Ja/Nein Option abfragen ...");
            EXPECT_EQ(d.controlText(IDC_CHOICE_CAPTION), s[index].Caption());
            EXPECT_EQ(d.controlText(IDC_CHOICE_YES), cxl ? "öffnen" : "Ja");
            EXPECT_EQ(d.controlText(IDC_CHOICE_NO), "Nein");
            EXPECT_EQ(d.control(IDC_CHOICE_ADD)->isHidden(), !cxl);
            EXPECT_EQ(d.control(ui::IDCANCEL)->isHidden(), !cancellable);
            EXPECT_TRUE(d.isChecked(IDC_CHOICE_YES));
            EXPECT_EQ(dlg.Choice(), 1);
            qobject_cast<QAbstractButton*>(d.control(IDC_CHOICE_NO))->click();
            EXPECT_EQ(dlg.Choice(), 0);
        }
    }
}

TEST_F(EdContextTest, DefaultBoxMakesTheShownContextTheDefault)
{
    open();
    choose(2);
    EXPECT_FALSE(ctl->Dialog()->isChecked(IDC_EDCTX_DEFAULT));
    auto* box = qobject_cast<QAbstractButton*>(ctl->Dialog()->control(IDC_EDCTX_DEFAULT));
    box->click();
    EXPECT_TRUE(ctl->Dialog()->isChecked(IDC_EDCTX_DEFAULT));
    EXPECT_EQ(CContextSettings::ReadDefaultName(), "B");
    box->click(); // a checked box stays checked
    EXPECT_TRUE(ctl->Dialog()->isChecked(IDC_EDCTX_DEFAULT));
    EXPECT_EQ(CContextSettings::ReadDefaultName(), "B");
}

} // namespace
} // namespace mox::postproc
