#include "app/program/MainFrame.h"
#include "app/program/FormCV60.h"
#include "app/program/FormInfo.h"
#include "app/program/FormWork.h"
#include "app/program/Mox5App.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Doc.h"
#include "app/program/Mox5Ids.h"
#include "app/program/RecentFileList.h"
#include "caddoc/CadDoc60Proxy.h"
#include "controls/msglog/DLedra60List.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Object.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/testing/SelectionContrast.h"
#include "postproc/IEdProfile.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <QLabel>
#include <set>

#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include <unistd.h>

using namespace mox::app;

namespace {

// The tests/data folder need not exist: the path is resolved by its text.
const std::string kSample =
    std::filesystem::path(MOX_TEST_DATA_DIR "/../../../../samples/Werkstueck.dxf").lexically_normal().string();

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHeadlessForTesting(true);
        for (const char* m : {"Ledra60.so", "Figura60.so", "Arbor60.so", "MoxIf60.so"})
            ASSERT_EQ(mox::com::registerModule(std::string(MOX_BIN_DIR) + "/" + m), mox::com::S_OK) << m;
    }
    void TearDown() override
    {
        MsgLog() = nullptr;
        SetHeadlessForTesting(std::nullopt);
    }

    std::unique_ptr<CMainFrame> start(const std::vector<std::string>& args)
    {
        commandLine_.Parse(args);
        auto frame = std::make_unique<CMainFrame>(commandLine_);
        EXPECT_TRUE(frame->Create());
        EXPECT_TRUE(frame->StartUpSequence());
        return frame;
    }
    // Types into the first rule's result in the profile editor, as a user
    // does: the profile then holds a change to save. A new profile that
    // nobody touched holds none.
    static void changeProfile(CMainFrame& frame)
    {
        CFormWork* work = frame.GetWorkView();
        work->ShowEditorPage();
        QApplication::processEvents();
        mox::com::IDispatch* editor = work->ProfileEditor().Dispatch();
        long rule = 0, section = 0;
        mox::com::invoke(editor, mox::postproc::IEdProfile::RuleIterate, &rule, &section, 0L);
        ASSERT_NE(rule, 0);
        ASSERT_EQ(mox::com::invoke(editor, mox::postproc::IEdProfile::Edit, rule, short(1), short(0)), mox::com::S_OK);
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : work->ProfileEditor().Widget()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        ASSERT_NE(edit, nullptr) << "no field opened";
        QTest::keyClicks(edit, "Macro=101");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static std::vector<int> menuCommands(CMainFrame& frame)
    {
        std::vector<int> ids;
        for (QMenu* m : frame.menuBar()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (int id = mox::ui::commandId(a))
                    ids.push_back(id);
        return ids;
    }

    mox::testing::ScopedRegistry registry_;
    CMox5CommandLineInfo commandLine_;
};

// Answers the modal windows that the hosted editor opens, as a user would:
// a message box by one of its buttons or by Escape, a save dialog by a path.
class ModalAnswers : public QObject {
public:
    ModalAnswers()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start();
    }

    // QMessageBox::Escape stands for the Escape key.
    QMessageBox::StandardButton button = QMessageBox::No;
    // Without a path a file dialog is cancelled.
    std::string path;
    std::vector<std::string> asked;
    // The name filters of every file dialog shown.
    std::vector<std::string> files;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked.push_back(box->windowTitle().toStdString());
            if (button == QMessageBox::Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (answered_ == dialog) {
                // Still open once its answer was taken (a box of its own
                // was refused): cancelled, so that the test goes on and
                // fails on what it sees instead of waiting for ever.
                if (!accepting_)
                    dialog->reject();
                return;
            }
            files.push_back(dialog->nameFilters().join(';').toStdString());
            if (path.empty()) {
                dialog->reject();
                return;
            }
            // Typed into the name field, as a user does: selectFile leaves the
            // field as it is while it has the focus (the window is active).
            // A user's typing also drops the row the dialog preselected (the
            // current file); without the focus, which a busy X server gives
            // late, the dialog keeps that row and would take it instead of
            // the typed name.
            for (auto* view : dialog->findChildren<QAbstractItemView*>())
                if (view->selectionModel())
                    view->selectionModel()->clearSelection();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromStdString(path));
            else
                dialog->selectFile(QString::fromStdString(path));
            // Accepted from the event loop, not inside this timer's slot: a
            // box the dialog opens while it accepts is answered by the next
            // ticks.
            answered_ = dialog;
            accepting_ = true;
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as its Save button
                    accepting_ = false;
                },
                Qt::QueuedConnection);
        }
    }
    QTimer timer_;
    QPointer<QFileDialog> answered_;
    bool accepting_ = false;
};

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

} // namespace

TEST_F(MainWindow, MenuIsTrimmedByTheCommandLine)
{
    const struct {
        std::vector<std::string> args;
        bool logView, translation;
    } cases[] = {
        {{"-NoNLS"}, false, false},
        {{"-NoNLS", "-Logfile=/tmp/mox5-test.log"}, true, false},
        {{"-NoNLS", "Diravodar"}, false, true},
    };
    for (const auto& c : cases) {
        commandLine_ = CMox5CommandLineInfo();
        auto frame = start(c.args);
        const auto ids = menuCommands(*frame);
        EXPECT_TRUE(contains(ids, ID_CONVERT));
        EXPECT_TRUE(contains(ids, ID_COMMAND_LINE));
        EXPECT_FALSE(contains(ids, ID_MULTIPLE_DOCUMENTS));
        EXPECT_FALSE(contains(ids, ID_GROUP_CODES));
        EXPECT_EQ(contains(ids, ID_LOG_VIEW), c.logView);
        EXPECT_EQ(contains(ids, ID_TRANSLATION), c.translation);
        frame->close();
    }
}

TEST_F(MainWindow, HostsTheMessageListAndTheDrawingControls)
{
    auto frame = start({"-NoNLS", kSample});
    ASSERT_NE(frame->GetWorkView(), nullptr);
    EXPECT_TRUE(frame->GetWorkView()->MessageList().IsCreated());
    EXPECT_EQ(frame->GetWorkView()->Page(), 0);
    // The drawing view shows the drawing: pixels of more than the background's colour.
    CHostedControl& view = frame->GetDrawingView()->Control();
    ASSERT_TRUE(view.IsCreated()) << view.Error();
    EXPECT_EQ(qobject_cast<QLabel*>(view.Widget()), nullptr);
    const QImage image = view.Widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QRgb background = image.pixel(image.width() - 1, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(drawn, 50);
    // The information control shows the drawing's tree: rows painted below
    // the drawing row (its layers and blocks, expanded).
    CHostedControl& info = frame->GetInfoView()->Control();
    ASSERT_TRUE(info.IsCreated()) << info.Error();
    frame->GetInfoView()->resize(300, 400); // the control fills its pane
    EXPECT_EQ(info.Widget()->size(), QSize(300, 400));
    const QImage tree = info.Widget()->grab().toImage();
    std::set<int> paintedRows;
    for (int y = 0; y < tree.height() - 40; ++y)
        for (int x = 0; x < tree.width(); ++x)
            if (qGray(tree.pixel(x, y)) < 100)
                paintedRows.insert(y / 15);
    EXPECT_GT(paintedRows.size(), 6u);
    // The status bar names context and profile.
    EXPECT_TRUE(frame->StatusPaneText(4).startsWith("K:"));
    EXPECT_TRUE(frame->StatusPaneText(5).startsWith("P:"));
    EXPECT_EQ(frame->windowTitle().toStdString(), "Mox5");
    frame->close();
}

TEST_F(MainWindow, LoadedDrawingsFillTheRecentFileMenu)
{
    namespace fs = std::filesystem;
    RecentFiles() = CRecentFileList();
    const fs::path gone = fs::temp_directory_path() / "mox5-recent-gone.dxf";
    fs::copy_file(kSample, gone, fs::copy_options::overwrite_existing);
    {
        auto frame = start({"-NoNLS", gone.string()});
        auto entry = [&](int id) {
            QAction* a = mox::ui::findCommand(frame->menuBar(), id);
            return a && a->isEnabled() ? a->text().toStdString() : std::string("<none>");
        };
        EXPECT_EQ(entry(ID_FILE_MRU_FILE1), "&1 " + gone.string());
        ASSERT_TRUE(frame->OnCommand(ID_FILE_OPEN)); // no dialog without a display
        frame->Document()->LoadDrawing(kSample);
        EXPECT_EQ(RecentFiles().Entries(), (std::vector<std::string>{kSample, gone.string()}));
        EXPECT_EQ(entry(ID_FILE_MRU_FILE1 + 1), "&2 " + gone.string());

        // A file that vanished leaves the list when it is chosen.
        fs::remove(gone);
        frame->OnCommand(ID_FILE_MRU_FILE1 + 1);
        EXPECT_EQ(RecentFiles().Entries(), (std::vector<std::string>{kSample}));
        EXPECT_EQ(entry(ID_FILE_MRU_FILE1 + 1), "<none>");
        frame->close();
    }
    // Stored under the program's key for the next start.
    ASSERT_TRUE(RecentFiles().WriteList());
    CRecentFileList next;
    next.ReadList();
    EXPECT_EQ(next.Entries(), RecentFiles().Entries());
    RecentFiles() = CRecentFileList();
}

TEST_F(MainWindow, BatchStartShowsOnlyTheWorkView)
{
    auto frame = start({"-NoNLS", "/Convert=1", "/nirgends/fehlt.dxf"});
    const PaneSizes panes = frame->CurrentPaneSizes();
    EXPECT_EQ(panes.info.width, 0);
    EXPECT_EQ(panes.view.height, 0);
    // The missing drawing is an error (level 3): nothing is converted.
    ASSERT_TRUE(frame->BatchResult());
    EXPECT_EQ(*frame->BatchResult(), 3);
    frame->close();
}

TEST_F(MainWindow, WorkViewPagesAndLogDoubleClick)
{
    auto frame = start({"-NoNLS", "-Convert=0"});
    CFormWork* work = frame->GetWorkView();
    EXPECT_EQ(work->Page(), 1); // "Convert=0" starts on the editor page
    work->ShowLogPage();
    work->OwnerLButtonDblClick(0, 1, 0, 0, 0); // no source: nothing changes
    EXPECT_EQ(work->Page(), 0);
    work->OwnerLButtonDblClick(0, 1, 4, 77, 1);
    EXPECT_EQ(work->Page(), 1);
    work->ConvertButton()->click(); // the log page comes first, also from the editor page
    EXPECT_EQ(work->Page(), 0);
    frame->close();
}

TEST_F(MainWindow, ClosingStoresTheLayoutUnlessMinimised)
{
    auto frame = start({"-NoNLS"});
    frame->setGeometry(40, 50, 900, 600);
    frame->close();
    frame.reset();
    CRegistryKey key("Software\\Dorvan\\Mox\\Settings\\FMAIN", mox::reg::HKEY_CURRENT_USER);
    CRegistryValue value;
    ASSERT_TRUE(key.ReadOrWriteDefault(value));
    EXPECT_STREQ(value.GetString(), "40,50,900,600");

    commandLine_ = CMox5CommandLineInfo();
    frame = start({"-NoNLS"});
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 900, 600));
    frame->showMinimized();
    EXPECT_EQ(frame->LastSizeType(), 1);
    frame->close();
    CRegistryValue kept;
    ASSERT_TRUE(key.ReadOrWriteDefault(kept));
    EXPECT_STREQ(kept.GetString(), "40,50,900,600");
}

TEST(WorkLayout, ButtonsAndPages)
{
    WorkLayout l = LayoutWorkControls(300, 200, 28, true);
    EXPECT_EQ(l.convert.left, 0);
    EXPECT_EQ(l.convert.right, 260);
    EXPECT_EQ(l.convert.top, 172);
    EXPECT_EQ(l.page.left, 260);
    EXPECT_EQ(l.pages.bottom, 172);
    // Narrower than the page button: it still stands at W - 40.
    l = LayoutWorkControls(25, 200, 28, true);
    EXPECT_EQ(l.page.left, -15);
    EXPECT_EQ(l.page.right, 25);
}

TEST(WorkLayout, PressedButtonDrawsTheThirdAndFourthColumns)
{
    // A 4-column strip: image columns black in the first half, white in the
    // second; masks black where the image draws.
    mox::ui::Bitmap strip(8, 2, false, mox::ui::rgb(255, 255, 255));
    for (int y = 0; y < 2; ++y) {
        strip.setPixel(0, y, mox::ui::rgb(0, 0, 0)); // image: pixel 0 drawn
        strip.setPixel(2, y, mox::ui::rgb(0, 0, 0)); // mask of it
        strip.setPixel(5, y, mox::ui::rgb(0, 0, 0)); // pressed image: pixel 1 drawn
        strip.setPixel(7, y, mox::ui::rgb(0, 0, 0)); // mask of it
    }
    for (bool pressed : {false, true}) {
        mox::ui::Bitmap target(2, 2, false, mox::ui::rgb(200, 200, 200));
        mox::ui::DeviceContext dc(&target);
        DrawBitmapCell(strip, dc, {0, 0, 2, 2}, pressed, {0, 0}, 0, 0, 1);
        EXPECT_EQ(target.pixel(pressed ? 1 : 0, 0), mox::ui::rgb(0, 0, 0));
        EXPECT_EQ(target.pixel(pressed ? 0 : 1, 0), mox::ui::rgb(200, 200, 200));
    }
}

// Closing with a modified profile asks "Hinweis:" (Yes/No/Cancel): Yes saves
// and closes, No closes, Cancel and Escape keep the window open with the
// profile as it was. A new profile nobody touched closes without a question.
TEST_F(MainWindow, ExitQuestionAnswers)
{
    namespace fs = std::filesystem;
    mox::testing::ScopedTempDir dir("mox-exit");
    const struct {
        const char* why;
        QMessageBox::StandardButton button;
        bool closes, saved;
    } cases[] = {
        {"Yes", QMessageBox::Yes, true, true},
        {"No", QMessageBox::No, true, false},
        {"Cancel", QMessageBox::Cancel, false, false},
        {"Escape", QMessageBox::Escape, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path path = dir / (std::string(c.why) + ".ini");
        ModalAnswers answers;
        answers.path = path.string();
        commandLine_ = CMox5CommandLineInfo();
        auto frame = start({"-NoNLS"});
        frame->OnCommand(ID_PROFILE_NEW);
        changeProfile(*frame);
        mox::com::IDispatch* editor = frame->GetWorkView()->ProfileEditor().Dispatch();
        long rule = 0, section = 0;
        mox::com::invoke(editor, mox::postproc::IEdProfile::RuleIterate, &rule, &section, 0L);
        ASSERT_NE(rule, 0);
        answers.asked.clear();
        answers.button = c.button;

        SetHeadlessForTesting(false); // someone is there to answer
        const bool closed = frame->close();
        SetHeadlessForTesting(true);

        EXPECT_EQ(answers.asked, std::vector<std::string>{"Hinweis:"});
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(frame->isVisible(), !c.closes);
        EXPECT_EQ(fs::exists(path), c.saved);
        if (!c.closes) {
            // The same profile, its first rule the same tree item, still
            // modified: the next close asks again, and No closes.
            long again = 0, againSection = 0;
            mox::com::invoke(editor, mox::postproc::IEdProfile::RuleIterate, &again, &againSection, 0L);
            EXPECT_EQ(again, rule);
            answers.button = QMessageBox::No;
            SetHeadlessForTesting(false);
            EXPECT_TRUE(frame->close());
            SetHeadlessForTesting(true);
            EXPECT_EQ(answers.asked.size(), 2u);
        }
    }

    // A new profile left as it came closes without a question.
    ModalAnswers answers;
    auto frame = start({"-NoNLS"});
    frame->OnCommand(ID_PROFILE_NEW);
    SetHeadlessForTesting(false);
    EXPECT_TRUE(frame->close());
    SetHeadlessForTesting(true);
    EXPECT_TRUE(answers.asked.empty());
}

// "Profil bei Programmstart " checks the entry in effect: "Keins" without a
// default profile, "Aktuell im Editor" while the editor holds the default,
// "Auswahl" for another default.
TEST_F(MainWindow, TheStartUpProfileEntryInEffectIsChecked)
{
    mox::testing::ScopedTempDir dir("mox-start-profile");
    ModalAnswers answers;
    answers.path = (dir / "Start.ini").string();
    auto frame = start({"-NoNLS"});
    auto checked = [&] {
        std::vector<int> ids;
        for (int id : {ID_DEFAULT_PROFILE_CURRENT, ID_DEFAULT_PROFILE_SELECT, ID_DEFAULT_PROFILE_NONE})
            if (QAction* a = mox::ui::findCommand(frame->menuBar(), id); a && a->isChecked())
                ids.push_back(id);
        return ids;
    };
    EXPECT_EQ(checked(), std::vector<int>{ID_DEFAULT_PROFILE_NONE});
    SetHeadlessForTesting(false); // someone is there to answer
    frame->OnCommand(ID_PROFILE_NEW);
    frame->OnCommand(ID_DEFAULT_PROFILE_CURRENT); // a profile without a file is saved first
    EXPECT_EQ(checked(), std::vector<int>{ID_DEFAULT_PROFILE_CURRENT});
    frame->OnCommand(ID_PROFILE_NEW);
    EXPECT_EQ(checked(), std::vector<int>{ID_DEFAULT_PROFILE_SELECT});
    frame->OnCommand(ID_DEFAULT_PROFILE_NONE);
    EXPECT_EQ(checked(), std::vector<int>{ID_DEFAULT_PROFILE_NONE});
    SetHeadlessForTesting(true);
    frame->close();
}

// A hovered menu entry shows the string-table text of its command's id in
// the status bar's message pane.
// The convert button shows the post-processor module's two pictures (the
// top two rows of its context icons: drawing, then machine program) left and
// right of its arrow, each drawn through its mask.
TEST_F(MainWindow, ConvertButtonShowsTheDrawingAndProgramPictures)
{
    const QImage icons(
        QString::fromStdString(std::filesystem::path(MOX_TEST_DATA_DIR "/../../../../postproc/res/ContextIcons.bmp")
                                   .lexically_normal()
                                   .string()));
    ASSERT_EQ(icons.width(), 4 * 28) << "the icon bitmap file cannot be read";
    auto frame = start({"-NoNLS"});
    QPushButton* button = frame->GetWorkView()->ConvertButton();
    button->resize(400, button->height());
    const QImage shot = button->grab().toImage();
    auto cellAt = [&](int cell, int left, int top) {
        const QRgb ground = shot.pixel(left + 27, top + 20);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 28; ++x) {
                const bool opaque = qGray(icons.pixel(28 + x, cell * 21 + y)) < 128;
                const QRgb want = opaque ? icons.pixel(x, cell * 21 + y) : ground;
                if ((shot.pixel(left + x, top + y) & 0xFFFFFF) != (want & 0xFFFFFF))
                    return false;
            }
        return true;
    };
    std::optional<QPoint> found[2];
    for (int cell = 0; cell < 2; ++cell)
        for (int y = 0; y + 21 <= shot.height() && !found[cell]; ++y)
            for (int x = 0; x + 28 <= shot.width() && !found[cell]; ++x)
                if (cellAt(cell, x, y))
                    found[cell] = QPoint(x, y);
    ASSERT_TRUE(found[0] && found[1]) << "cells found: " << bool(found[0]) << bool(found[1]);
    // Centred 25 pixels either side of the middle, as the arrow between them.
    EXPECT_EQ(found[1]->x() - found[0]->x(), 50);
    EXPECT_EQ(found[0]->y(), found[1]->y());
    EXPECT_NEAR((found[0]->x() + found[1]->x() + 28) / 2.0, shot.width() / 2.0, 1.0);
    frame->close();
}

TEST_F(MainWindow, HoveredMenuEntriesPromptInTheStatusBar)
{
    auto frame = start({"-NoNLS"});
    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {ID_CONVERT, "Konvertierung starten"},
        {ID_PROFILE_NEW, "Neues Konvertierungsprofil anlegen"},
        {ID_APP_EXIT, "Programm beenden"},
    };
    for (const auto& c : cases) {
        QAction* action = mox::ui::findCommand(frame->menuBar(), c.id);
        ASSERT_NE(action, nullptr) << c.id;
        QMenu* menu = nullptr;
        for (QMenu* m : frame->menuBar()->findChildren<QMenu*>())
            if (m->actions().contains(action))
                menu = m;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(action->statusTip().toStdString(), c.prompt);
        // Opened from the menu bar, as a user opens it.
        frame->menuBar()->setActiveAction(menu->menuAction());
        QTest::mouseMove(menu, menu->actionGeometry(action).center());
        EXPECT_EQ(frame->StatusPaneText(0).toStdString(), c.prompt);
        menu->hide();
    }
    frame->close();
}

// The bars between the panes are drawn where they are grabbed: the splitter's
// own handle, which takes the mouse, paints the raised bar across the whole
// window, light edge above (left), dark shadow below (right).
TEST_F(MainWindow, SplitterBarsAreDrawnWhereTheyAreGrabbed)
{
    auto frame = start({"-NoNLS", kSample});
    frame->resize(900, 600);
    QApplication::processEvents();
    auto colour = [](int index) {
        const mox::ui::ColorRef c = mox::ui::sysColor(index);
        return qRgb(mox::ui::redOf(c), mox::ui::greenOf(c), mox::ui::blueOf(c));
    };
    for (const char* name : {"InnerSplitter", "OuterSplitter"}) {
        SCOPED_TRACE(name);
        auto* splitter = frame->findChild<QSplitter*>(name);
        ASSERT_NE(splitter, nullptr);
        QSplitterHandle* handle = splitter->handle(1);
        ASSERT_NE(handle, nullptr);
        const bool across = splitter->orientation() == Qt::Vertical;
        const int thickness = across ? handle->height() : handle->width();
        const int length = across ? handle->width() : handle->height();
        EXPECT_GE(thickness, 5);
        const QImage bar = handle->grab().toImage();
        for (int along = 0; along < length; along += 37) {
            auto at = [&](int across_) { return across ? bar.pixel(along, across_) : bar.pixel(across_, along); };
            EXPECT_EQ(at(1), colour(mox::ui::COLOR_BTNHIGHLIGHT)) << along;
            EXPECT_EQ(at(thickness - 1), colour(mox::ui::COLOR_3DDKSHADOW)) << along;
        }
    }
    frame->close();
}

// Shrunk to 420 x 300 and enlarged again, every pane shows its content again,
// and the drawing view takes its share (two thirds, as in the first layout)
// of the new height.
TEST_F(MainWindow, PanesKeepTheirContentThroughShrinkingAndGrowing)
{
    auto frame = start({"-NoNLS", kSample});
    frame->resize(1000, 700);
    QApplication::processEvents();
    auto* outer = frame->findChild<QSplitter*>("OuterSplitter");
    ASSERT_NE(outer, nullptr);
    outer->setSizes({250, outer->width() - 250});
    QApplication::processEvents();
    // In steps, as a window manager resizes a window while its edge is dragged.
    auto resizeInSteps = [&](QSize to) {
        const QSize from = frame->size();
        for (int step = 1; step <= 20; ++step) {
            frame->resize(from + (to - from) * step / 20);
            QApplication::processEvents();
        }
    };
    resizeInSteps({420, 300});
    const PaneSizes small = frame->CurrentPaneSizes();
    resizeInSteps({1000, 700});
    const PaneSizes large = frame->CurrentPaneSizes();

    const int grown = (large.view.height + large.work.height) - (small.view.height + small.work.height);
    ASSERT_GT(grown, 300);
    EXPECT_GT(large.view.height - small.view.height, grown / 2) << "the drawing view takes its share";
    EXPECT_GT(large.info.width, 0);

    // The information control fills its pane and paints the drawing's tree.
    CHostedControl& info = frame->GetInfoView()->Control();
    ASSERT_TRUE(info.IsCreated());
    EXPECT_EQ(info.Widget()->size(), frame->GetInfoView()->size());
    EXPECT_TRUE(info.Widget()->isVisible());
    // As the window shows it: grabbed from the frame, not from the control.
    const QRect area(frame->GetInfoView()->mapTo(frame.get(), QPoint(0, 0)), frame->GetInfoView()->size());
    const QImage tree = frame->grab().toImage().copy(area);
    std::set<int> paintedRows;
    for (int y = 0; y < tree.height(); ++y)
        for (int x = 0; x < tree.width(); ++x)
            if (qGray(tree.pixel(x, y)) < 100)
                paintedRows.insert(y / 15);
    EXPECT_GT(paintedRows.size(), 4u);
    frame->close();
}

// A key that a menu entry shows runs that entry, whichever pane has the
// focus: Ctrl+Q the drawing's file dialog, Ctrl+P the profile's, Ctrl+N a new
// profile (which asks first about the modified one); Ctrl+O, which no menu
// shows, still opens a drawing.
TEST_F(MainWindow, MenuShortcutsDoWhatTheirEntriesDoInEveryPane)
{
    auto frame = start({"-NoNLS", kSample});
    frame->OnCommand(ID_PROFILE_NEW);
    auto* outer = frame->findChild<QSplitter*>("OuterSplitter");
    ASSERT_NE(outer, nullptr);
    outer->setSizes({200, outer->width() - 200});
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

    CFormWork* work = frame->GetWorkView();
    const struct {
        const char* pane;
        int page; // the work view's page to show first, -1 to keep
        QWidget* widget;
    } panes[] = {
        {"drawing view", -1, frame->GetDrawingView()->Control().Widget()},
        {"information tree", -1, frame->GetInfoView()->Control().Widget()},
        {"message list", 0, work->MessageList().Widget()},
        {"profile editor", 1, work->ProfileEditor().Widget()},
    };
    const struct {
        Qt::Key key;
        int id; // the menu entry that shows the key, 0 for none
        const char* shown;
        const char* box; // the message box's title asked, or empty
        const char* files; // a part of the file dialog's filter, or empty
    } keys[] = {
        {Qt::Key_Q, ID_CAD_FILES, "Strg+Q", "", "*.dxf"},
        {Qt::Key_P, ID_PROFILE_OPEN, "Strg+P", "", "*.ini"},
        {Qt::Key_N, ID_PROFILE_NEW, "Strg+N", "Hinweis:", ""},
        {Qt::Key_O, 0, "Strg+O", "", "*.dxf"},
    };
    for (const auto& k : keys)
        if (k.id) {
            QAction* entry = mox::ui::findCommand(frame->menuBar(), k.id);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->text().endsWith(QString("\t") + k.shown)) << entry->text().toStdString();
        }
    SetHeadlessForTesting(false); // someone is there to answer
    for (const auto& p : panes) {
        SCOPED_TRACE(p.pane);
        ASSERT_NE(p.widget, nullptr);
        for (const auto& k : keys) {
            SCOPED_TRACE(k.shown);
            // A changed profile: Ctrl+N asks before it goes.
            if (k.key == Qt::Key_N)
                changeProfile(*frame);
            // The window is active again after the dialog the last key opened.
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
            if (p.page == 0)
                work->ShowLogPage();
            else if (p.page == 1)
                work->ShowEditorPage();
            QWidget* target = p.widget;
            if (target->focusPolicy() == Qt::NoFocus)
                for (QWidget* child : p.widget->findChildren<QWidget*>())
                    if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
                        target = child;
                        break;
                    }
            target->setFocus();
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == p.widget || p.widget->isAncestorOf(focus))
                << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
            ModalAnswers answers;
            QTest::keyClick(focus, k.key, Qt::ControlModifier);
            QApplication::processEvents();
            if (*k.box)
                EXPECT_EQ(answers.asked, std::vector<std::string>{k.box});
            else
                EXPECT_TRUE(answers.asked.empty());
            if (*k.files) {
                ASSERT_EQ(answers.files.size(), 1u);
                EXPECT_NE(answers.files[0].find(k.files), std::string::npos) << answers.files[0];
            } else {
                EXPECT_TRUE(answers.files.empty());
            }
        }
    }
    SetHeadlessForTesting(true);
    frame->close();
}

// A selected row whose control has lost the focus keeps the button face and
// draws its text in the button text colour, readable (contrast at least
// 4.5:1) in the information tree, the message list and the profile editor.
TEST_F(MainWindow, UnfocusedSelectionsAreReadable)
{
    // The information tree's first row names the drawing: under a long name
    // its text reaches the column measured, wherever the checkout lies (under
    // a short one the measure ran into the row below, the angle's field).
    mox::testing::ScopedTempDir dir("mox-unfocused");
    const std::string drawing = (dir / "Werkstueck-mit-einem-langen-Namen.dxf").string();
    std::filesystem::copy_file(kSample, drawing);
    auto frame = start({"-NoNLS", drawing});
    frame->resize(1000, 700);
    frame->OnCommand(ID_PROFILE_NEW); // a profile with rows
    auto* outer = frame->findChild<QSplitter*>("OuterSplitter");
    ASSERT_NE(outer, nullptr);
    outer->setSizes({250, outer->width() - 250});
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    auto colour = [](int index) {
        const mox::ui::ColorRef c = mox::ui::sysColor(index);
        return qRgb(mox::ui::redOf(c), mox::ui::greenOf(c), mox::ui::blueOf(c));
    };
    const QRgb face = colour(mox::ui::COLOR_BTNFACE);
    CFormWork* work = frame->GetWorkView();
    const struct {
        const char* control;
        int page;
        QWidget* widget;
    } cases[] = {
        {"information tree", -1, frame->GetInfoView()->Control().Widget()},
        {"message list", 0, work->MessageList().Widget()},
        {"profile editor", 1, work->ProfileEditor().Widget()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_NE(c.widget, nullptr);
        if (c.page == 0)
            work->ShowLogPage();
        else if (c.page == 1)
            work->ShowEditorPage();
        QApplication::processEvents();
        // A click on the first row selects it and gives the control the focus.
        const QPoint at(60, 8);
        QWidget* target = c.widget->childAt(at) ? c.widget->childAt(at) : c.widget;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(c.widget, at));
        QApplication::processEvents();
        work->ConvertButton()->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(c.widget->isAncestorOf(QApplication::focusWidget()));
        const QImage image = c.widget->grab().toImage();
        // The row is found by a column on its right where the button face
        // runs from its top to its bottom: the text may reach there, and the
        // letters of the temporary folder's name differ from run to run, so
        // of the columns near the right edge the one whose first run of the
        // face is the tallest (no letter crosses it) is taken.
        const int probe = mox::testing::clearColumnOf(image, face, image.width() - 30, image.width() - 60);
        const std::optional<QRgb> text = mox::testing::textOnRowsOf(image, face, probe, 3, probe);
        ASSERT_TRUE(text) << "no selected row in the button face";
        EXPECT_GE(mox::testing::contrastRatio(*text, face), 4.5) << std::hex << *text;
    }
    frame->close();
}

// A drawing opened from the window (Datei > CAD-Quelldatei(en)...) logs what
// the unattended run logs, "Lade Datei: ..." and then "ok." or the reader's
// reason with its line, and the work view shows the message list, also when
// the profile editor was in front.
TEST_F(MainWindow, DrawingsOpenedFromTheWindowLogTheirLoad)
{
    namespace fs = std::filesystem;
    mox::testing::ScopedTempDir dir("mox-open");
    const std::string sample = mox::testing::readFile(kSample);
    const fs::path cut = dir / "kurz.dxf";
    std::ofstream(cut, std::ios::binary) << sample.substr(0, sample.size() / 2);
    const fs::path logFile = dir / "mox5.log";
    auto frame = start({"-NoNLS"});
    mox::com::invoke(MsgLog(), mox::msglog::IMsgLog::File, mox::com::Variant(logFile.string()), mox::com::Variant());
    const struct {
        std::string path;
        std::vector<std::string> logged; // in this order
    } cases[] = {
        {cut.string(),
         {"Lade Datei: " + cut.string() + " ...", "[" + cut.string() + "]", "kann nicht geladen werden da",
          "zu früh endet"}},
        {kSample, {"Lade Datei: " + kSample + " ...", "ok."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        frame->GetWorkView()->ShowEditorPage();
        const std::size_t before = mox::testing::readFile(logFile.string()).size();
        ModalAnswers answers;
        answers.path = c.path;
        frame->OnCommand(ID_CAD_FILES);
        ASSERT_EQ(answers.files.size(), 1u) << "the drawing's file dialog";
        const std::string logged = mox::testing::readFile(logFile.string()).substr(before);
        std::size_t at = 0;
        for (const std::string& text : c.logged) {
            at = logged.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << " in\n" << logged;
        }
        EXPECT_EQ(frame->GetWorkView()->Page(), 0) << "the message list is shown";
    }
    frame->close();
}

namespace {

// The texts of the message list's entries, read back through the message log
// from the real list control, oldest first.
std::vector<std::string> listedTexts()
{
    std::vector<std::string> texts;
    for (long i = 0;; ++i) {
        long record = 0;
        mox::com::invoke(MsgLog(), mox::msglog::IMsgLog::GetMsg60, i, &record);
        if (!record)
            return texts;
        short level = 0, character = 0;
        std::string text, marked;
        mox::com::invoke(MsgLog(), mox::msglog::IMsgLog::GetSplitted, record, &level, &text, &marked, &character);
        texts.push_back(text + marked);
    }
}

// The drawing view as painted now, and how many of its pixels differ from
// its background.
QImage drawingView(CMainFrame& frame)
{
    QApplication::processEvents();
    return frame.GetDrawingView()->Control().Widget()->grab().toImage();
}
int drawnPixels(const QImage& image)
{
    const QRgb background = image.pixel(image.width() - 1, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != background ? 1 : 0;
    return drawn;
}

} // namespace

// After a conversion the message list goes on taking what the window logs:
// a drawing that cannot be read (its reason, its count of the load's messages
// as the last line), a drawing that is gone (without the command line's
// text), a good drawing, and a profile that cannot be saved, which brings the
// list to the front and leaves the profile's name in the status bar as it
// was. The drawing shown before stays when the new one cannot be read.
TEST_F(MainWindow, AfterAConversionTheListShowsLoadsAndProfileErrors)
{
    namespace fs = std::filesystem;
    mox::testing::ScopedTempDir dir("mox-after-run");
    const fs::path drawing = dir / "Werkstueck.dxf";
    fs::copy_file(kSample, drawing);
    std::string damaged = mox::testing::readFile(kSample);
    const std::size_t number = damaged.find(" 10\n600.0\n", damaged.find("ENTITIES"));
    ASSERT_NE(number, std::string::npos);
    damaged.replace(number, 10, " 10\n3x7,0");
    const fs::path broken = dir / "Beschaedigt.dxf";
    std::ofstream(broken, std::ios::binary) << damaged;
    const std::string profile = (dir / "Werkstueck.ini").string();
    ASSERT_EQ(mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/mox-sample", "profile", profile}), 0);
    ASSERT_EQ(
        mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/mox-sample", "context", "Test", dir.str(), profile}), 0);

    auto frame = start({"-NoNLS", "/Profile=" + profile, "/Context=Test", drawing.string()});
    frame->resize(1000, 700);
    CFormWork* work = frame->GetWorkView();
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT));
    ASSERT_FALSE(listedTexts().empty());
    ASSERT_NE(listedTexts().back().find("Konvertierung erfolgreich"), std::string::npos) << listedTexts().back();
    ASSERT_GT(drawnPixels(drawingView(*frame)), 50);
    auto* document = dynamic_cast<CMox5Doc*>(frame->Document());
    ASSERT_NE(document, nullptr);
    const mox::caddoc::CadDoc60Proxy doc(document->Connection().CadDoc());
    auto loadedFile = [&] {
        std::string file;
        std::int32_t ok = 0;
        doc.GetDocumentNrFile(0, &file, &ok);
        return ok ? file : std::string("<none>");
    };
    // The messages the list took since `from`.
    auto newTexts = [](std::size_t from) {
        const std::vector<std::string> all = listedTexts();
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end());
    };

    QImage kept;
    // Through the drawing's file dialog, and as the open command and the
    // recent files load a drawing.
    for (const bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "a damaged drawing from the file dialog" : "a damaged drawing opened");
        work->ShowEditorPage();
        const std::size_t before = listedTexts().size();
        if (dialog) {
            ModalAnswers answers;
            answers.path = broken.string();
            frame->OnCommand(ID_CAD_FILES);
            ASSERT_EQ(answers.files.size(), 1u);
        } else {
            frame->OpenDrawing(broken.string());
        }
        const std::vector<std::string> load = newTexts(before);
        ASSERT_GE(load.size(), 3u) << ::testing::PrintToString(load);
        EXPECT_EQ(load.front(), "Lade Datei: " + broken.string() + " ...");
        EXPECT_NE(load[1].find("kann nicht geladen werden da"), std::string::npos) << load[1];
        EXPECT_EQ(load.back(), "1 Fehler; 0 Warnung(en)")
            << "the count closes the load: " << ::testing::PrintToString(load);
        EXPECT_EQ(work->Page(), 0);
        EXPECT_EQ(loadedFile(), drawing.string()) << "the drawing shown before stays";
        kept = drawingView(*frame);
        EXPECT_GT(drawnPixels(kept), 50);
    }
    {
        SCOPED_TRACE("a recent file that is gone");
        const std::string gone = (dir / "Weg.dxf").string();
        const std::size_t before = listedTexts().size();
        frame->OpenDrawing(gone);
        EXPECT_EQ(newTexts(before), std::vector<std::string>{"Zeichnung\n[" + gone + "]\nnicht gefunden"});
        EXPECT_EQ(loadedFile(), drawing.string());
    }
    {
        SCOPED_TRACE("a good drawing");
        const std::size_t before = listedTexts().size();
        ModalAnswers answers;
        answers.path = drawing.string();
        frame->OnCommand(ID_CAD_FILES);
        EXPECT_EQ(newTexts(before), (std::vector<std::string>{"Lade Datei: " + drawing.string() + " ...", "ok."}));
        EXPECT_EQ(loadedFile(), drawing.string());
        EXPECT_TRUE(drawingView(*frame) == kept) << "the kept drawing was shown as the drawing itself is";
    }

    // A place no profile can be written to, whoever runs the test: below a file.
    std::ofstream(dir / "Datei") << "x";
    std::vector<fs::path> unwritable = {dir / "Datei" / "Neu2.ini"};
    if (::geteuid() != 0) {
        fs::create_directory(dir / "Schreibgeschuetzt");
        fs::permissions(dir / "Schreibgeschuetzt", fs::perms::owner_read | fs::perms::owner_exec);
        unwritable.push_back(dir / "Schreibgeschuetzt" / "Neu2.ini");
    }
    mox::com::IDispatch* editor = work->ProfileEditor().Dispatch();
    for (const fs::path& target : unwritable) {
        SCOPED_TRACE(target.string());
        work->ShowEditorPage();
        const QString pane = frame->StatusPaneText(5);
        ASSERT_EQ(pane.toStdString(), "P:Werkstueck");
        const std::size_t before = listedTexts().size();
        ModalAnswers answers;
        answers.path = target.string();
        frame->OnCommand(ID_PROFILE_SAVE_AS);
        ASSERT_EQ(answers.files.size(), 1u) << "the profile's save dialog";
        EXPECT_FALSE(fs::exists(target));
        const std::vector<std::string> logged = newTexts(before);
        ASSERT_EQ(logged.size(), 1u) << ::testing::PrintToString(logged);
        EXPECT_EQ(logged[0].rfind("Fehler beim Dateizugriff:\nDatei [", 0), 0u) << logged[0];
        EXPECT_EQ(work->Page(), 0) << "the error is shown where the user is";
        EXPECT_EQ(frame->StatusPaneText(5), pane);
        std::string file;
        mox::com::invoke(editor, mox::postproc::IEdProfile::GetFile, &file);
        EXPECT_EQ(file, profile) << "the profile keeps its file";
    }
    std::error_code ignored; // the folder was made only when the test is not run by root
    fs::permissions(dir / "Schreibgeschuetzt", fs::perms::owner_all, ignored);
    frame->close();
}

namespace {

// Takes the message list's click events as any host of the control would.
// The window never puts an empty program over a good one: without a profile
// it refuses to convert, as the unattended start does, and a new profile
// without rules makes a program of neither a workpiece size nor a macro,
// which is not written. The former MPR file stays byte for byte.
TEST_F(MainWindow, NoEmptyProgramReplacesAGoodOne)
{
    namespace fs = std::filesystem;
    mox::testing::ScopedTempDir dir("mox-no-empty");
    const fs::path drawing = dir / "Werkstueck.dxf";
    fs::copy_file(kSample, drawing);
    const std::string profile = (dir / "Werkstueck.ini").string();
    ASSERT_EQ(mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/mox-sample", "profile", profile}), 0);
    ASSERT_EQ(
        mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/mox-sample", "context", "Test", dir.str(), profile}), 0);
    const fs::path mpr = dir / "mpr" / "Werkstueck.mpr";
    const std::string good = "[H\r\nVERSION=\"4.0\"\r\n!\r\n";
    fs::create_directories(mpr.parent_path());
    std::ofstream(mpr, std::ios::binary) << good;

    auto frame = start({"-NoNLS", "/Context=Test", drawing.string()});
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT));
    std::vector<std::string> texts = listedTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Kein Profil geladen: es wird nicht konvertiert");
    EXPECT_EQ(mox::testing::readFile(mpr), good);

    ASSERT_TRUE(frame->OnCommand(ID_PROFILE_NEW));
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT));
    texts = listedTexts();
    const std::string all = ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Es wird keine MPR-Datei geschrieben: das Programm hätte weder eine Werkstückgröße noch ein "
                        "einziges Makro"),
              texts.end())
        << all;
    EXPECT_NE(all.find("Die MPR-Datei [" + mpr.string() + "] vom "), std::string::npos) << all;
    EXPECT_EQ(all.find("Konvertierung erfolgreich"), std::string::npos) << all;
    EXPECT_EQ(mox::testing::readFile(mpr), good);
}

// Convert with no drawing is refused at once, as without a profile: one
// error that says so, and no run that goes through every pass to find it out.
TEST_F(MainWindow, ConvertWithoutADrawingIsRefusedAtOnce)
{
    mox::testing::ScopedTempDir dir("mox-no-drawing");
    const std::string profile = (dir / "Werkstueck.ini").string();
    ASSERT_EQ(mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/mox-sample", "profile", profile}), 0);
    auto frame = start({"-NoNLS", "/Profile=" + profile});
    ASSERT_TRUE(frame->OnCommand(ID_CONVERT));
    const std::vector<std::string> texts = listedTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Keine Zeichnung geladen: es wird nicht konvertiert");
    const std::string all = ::testing::PrintToString(texts);
    for (const char* absent : {"Konvertierung gestartet", "Durchlauf", "Kein DXF-Name", "Kein Profil geladen"})
        EXPECT_EQ(all.find(absent), std::string::npos) << absent << "\n" << all;
}

class ListClicks
    : public mox::com::Object<ListClicks, mox::com::Dispatch<ListClicks, mox::msglog::DLedra60ListEvents>> {
public:
    mox::com::HRESULT OwnerLButtonDblClick(long, short, short, long, long) { return mox::com::S_OK; }
    mox::com::HRESULT OwnerLButtonClick(long index, short, short, long, long, const std::string& text)
    {
        clicks.emplace_back(index, text);
        return mox::com::S_OK;
    }
    std::vector<std::pair<long, std::string>> clicks;
};

} // namespace

// A message raised for one drawing entity names its handle; a click on that
// message selects exactly that entity in the drawing document that the view
// and the information pane show, and a double click still opens the rule.
TEST_F(MainWindow, ClickOnAMessageNamingAnEntitySelectsIt)
{
    namespace fs = std::filesystem;
    using mox::caddoc::CadDoc60Proxy;
    mox::testing::ScopedTempDir dir("mox-entity-click");
    // saw.dxf (written by ezdxf, make_fixtures.py): the lines of layer
    // TWOPAIRS start at these points; a line has no group 40, so every one
    // of them gets its own "Datenquelle nicht zugreifbar" message.
    const std::string drawing =
        fs::path(MOX_TEST_DATA_DIR "/../../../conversion/tests/data/saw.dxf").lexically_normal();
    const std::set<std::pair<double, double>> starts = {{0, 50}, {20, 50}, {30, 10}, {70, 5}};
    {
        using namespace mox::postproc;
        ProfileTree tree;
        tree.NewProfile(nullptr);
        auto& piece = static_cast<CRule&>(*tree.WorkpieceRoot().children[0]);
        piece.SetSelectText("Layer.WST");
        piece.SetResultText("");
        ProfileNode& free = tree.PlaceSection(std::make_unique<CSection>(6, 100));
        tree.AppendChild(free, std::make_unique<CRule>("Line,Layer.TWOPAIRS", "Macro=139,P.XX=Grp40"));
        const auto bytes = ProfileFile::StoreTree(tree);
        std::ofstream(dir / "p.ini", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string profile = (dir / "p.ini").string();
    ASSERT_EQ(
        mox::testing::runProgram({std::string(MOX_BIN_DIR) + "/mox-sample", "context", "Test", dir.str(), profile}), 0);

    auto frame = start({"-NoNLS", "/Profile=" + profile, "/Context=Test", drawing});
    frame->resize(1000, 800);
    frame->show();
    auto* outer = frame->findChild<QSplitter*>("OuterSplitter");
    ASSERT_NE(outer, nullptr);
    outer->setSizes({300, outer->width() - 300}); // the information pane, hidden on a first start
    CFormWork* work = frame->GetWorkView();
    ASSERT_TRUE(work->MessageList().IsCreated());
    auto sink = ListClicks::create();
    std::uint32_t cookie = 0;
    ASSERT_EQ(
        mox::com::advise(work->MessageList().Unknown(), mox::msglog::DLedra60ListEvents::iid, sink->identity(), cookie),
        mox::com::S_OK);
    auto* document = dynamic_cast<CMox5Doc*>(frame->Document());
    ASSERT_NE(document, nullptr);
    const CadDoc60Proxy doc(document->Connection().CadDoc());

    ASSERT_TRUE(frame->OnCommand(ID_CONVERT));
    work->ShowLogPage();
    QApplication::processEvents();

    // The list shows its newest message: Home goes to the first, and clicks
    // down the list find the rows of the messages that name an entity.
    QWidget* list = work->MessageList().Widget();
    QWidget* inner = list->childAt(60, 8) ? list->childAt(60, 8) : list;
    QTest::keyClick(inner, Qt::Key_Home);
    auto clickAt = [&](int y, bool twice = false) {
        const QPoint at(60, y);
        QWidget* target = list->childAt(at) ? list->childAt(at) : list;
        if (twice)
            QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(list, at));
        else
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(list, at));
        QApplication::processEvents();
    };
    const std::string named = "Datenquelle nicht zugreifbar, Parameter [XX] wird NICHT erstellt ! (Entity ";
    std::map<long, int> rowOf; // handle named -> a y on its message
    long lastIndex = -1;
    // (Only as far as the last of them: a click on the partly shown bottom row scrolls.)
    for (int y = 3; y < list->height() - 3 && rowOf.size() < 4; y += 3) {
        clickAt(y);
        if (sink->clicks.empty() || sink->clicks.back().first == lastIndex)
            continue;
        lastIndex = sink->clicks.back().first;
        const std::string& text = sink->clicks.back().second;
        if (text.rfind(named, 0) == 0)
            rowOf.emplace(std::stol(text.substr(named.size())), y);
    }
    ASSERT_EQ(rowOf.size(), 4u) << "one message for each line of TWOPAIRS, each naming its own entity";

    auto infoPicture = [&] {
        QApplication::processEvents();
        return frame->GetInfoView()->Control().Widget()->grab().toImage();
    };
    std::set<std::pair<double, double>> selectedStarts;
    std::vector<QImage> infoPictures;
    // The rows painted below the selected-entities group (its red icon, the
    // last group of the tree), up to the pane's buttons at the bottom.
    auto selectedRowsShown = [](const QImage& image) {
        int group = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 48; ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60 && qBlue(image.pixel(x, y)) < 60)
                    group = y;
        if (group < 0)
            return -1;
        int bands = 0;
        bool inBand = false;
        for (int y = group + 4; y < image.height() - 50; ++y) {
            bool dark = false;
            for (int x = 48; x < image.width() - 24 && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 90;
            bands += dark && !inBand ? 1 : 0;
            inBand = dark;
        }
        return bands;
    };
    for (const auto& [handle, y] : rowOf) {
        SCOPED_TRACE(handle);
        clickAt(y);
        ASSERT_EQ(sink->clicks.back().second, named + std::to_string(handle) + ")");
        std::int32_t count = 0, found = 0, selected = 0, ok = 0;
        doc.GetSelectedEntities(&count);
        EXPECT_EQ(count, 1) << "exactly the entity named";
        doc.GetSelectedFirst(&found);
        ASSERT_EQ(found, 1);
        doc.GetSelectedHandle(&selected);
        EXPECT_EQ(selected, handle);
        mox::com::Variant x, yValue;
        doc.GetSelectedValue(&x, 10, &ok);
        ASSERT_EQ(ok, 1);
        doc.GetSelectedValue(&yValue, 20, &ok);
        ASSERT_EQ(ok, 1);
        double sx = 0, sy = 0;
        ASSERT_EQ(x.toDouble(sx), mox::com::S_OK);
        ASSERT_EQ(yValue.toDouble(sy), mox::com::S_OK);
        selectedStarts.emplace(sx, sy);
        infoPictures.push_back(infoPicture());
        EXPECT_EQ(selectedRowsShown(infoPictures.back()), 1) << "the information pane lists the one entity";
    }
    EXPECT_EQ(selectedStarts, starts) << "each message led to its own line of TWOPAIRS";

    // The double click opens the rule, as before.
    clickAt(rowOf.begin()->second, true);
    EXPECT_EQ(work->Page(), 1);
    mox::com::unadvise(work->MessageList().Unknown(), mox::msglog::DLedra60ListEvents::iid, cookie);
    frame->close();
}
