// The checker's dialog under the offscreen platform: the rows in their
// colours, the details of a selected row, re-registration by double click
// (not on the main program's line) and the log page.

#include "install/checker/CheckerDlg.h"
#include "install/checker/CheckPage.h"
#include "install/checker/CheckerIds.h"
#include "base/ui/NlsQtTranslations.h"
#include "install/checker/tests/CheckerFixture.h"

#include "platform/system/Administrator.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

using namespace checker_testing;

// Answers the dialogs instead of a user and records what was asked.
class ScriptedDialogs : public mox::ui::DialogProvider {
public:
    int messageBox(QWidget*, const std::string& text, const std::string& caption, unsigned) override
    {
        boxes.push_back(caption + "|" + text);
        return 1; // OK
    }
    std::optional<std::string> openFileName(QWidget*, const mox::ui::FileDialogOptions& options) override
    {
        openDirectories.push_back(options.directory);
        return openAnswer;
    }
    std::optional<std::string> saveFileName(QWidget*, const mox::ui::FileDialogOptions&) override { return saveAnswer; }
    std::vector<std::string> boxes;
    std::vector<std::string> openDirectories;
    std::optional<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
};

class CheckerDialog : public RegisteredModules {
protected:
    void SetUp() override
    {
        RegisteredModules::SetUp();
        mox::ui::setDialogProvider(&dialogs);
    }
    void TearDown() override { mox::ui::setDialogProvider(nullptr); }
    ScriptedDialogs dialogs;
};

int countColour(const QImage& image, const QRect& area, QColor colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

QRect rowRect(mox::ui::OwnerDrawListBox* list, int index)
{
    const mox::ui::Rect r = list->itemRect(index);
    return QRect(r.left, r.top, r.width(), r.bottom - r.top);
}

void doubleClick(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
}

TEST_F(CheckerDialog, ShowsRowsInTheirColoursAndTheUsersKind)
{
    CCheckerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Dialog()->show();
    EXPECT_EQ(dlg.Dialog()->windowTitle(), "DrMox");
    EXPECT_FALSE(dlg.Dialog()->windowIcon().isNull()) << "icon 128 of the checker's resources";
    EXPECT_EQ(dlg.Dialog()->controlText(IDC_USER_KIND), mox::sys::isAdministrator() ? "Administrator" : "User");
    EXPECT_EQ(dlg.Dialog()->controlText(IDC_STATUS), "");
    ASSERT_EQ(dlg.Tabs()->count(), 2);
    EXPECT_EQ(dlg.Tabs()->tabText(0), QString::fromUtf8("Installation prüfen"));
    EXPECT_FALSE(dlg.LogList()->isVisible());

    CCheckPage* page = dlg.CheckPage();
    ASSERT_NE(page, nullptr);
    mox::ui::OwnerDrawListBox* list = page->ComponentList();
    ASSERT_EQ(list->count(), 6);
    const QImage image = list->grab().toImage();
    const QColor green(0, 128, 0);
    const QColor red(255, 0, 0);
    for (int i = 0; i < 6; ++i) {
        const QRect row = rowRect(list, i);
        ASSERT_FALSE(row.isEmpty()) << i;
        const bool inRange = page->Model().Rows()[std::size_t(i)].IsInRange();
        EXPECT_EQ(countColour(image, row, green) > 0, inRange) << "row " << i;
        EXPECT_EQ(countColour(image, row, red) > 0, !inRange) << "row " << i;
    }
    EXPECT_FALSE(page->Model().Rows()[2].IsInRange()) << "the outside control is missing";
    // The found versions start after the three other columns.
    const auto& x = page->Columns().x;
    EXPECT_LT(x[0], x[1]);
    EXPECT_LT(x[1], x[2]);
    EXPECT_LT(x[2], x[3]);

    // No selection: no details; the outside control's details once selected.
    EXPECT_EQ(page->DetailList()->count(), 0);
    list->setCurrentIndex(2);
    page->ShowDetails();
    ASSERT_EQ(page->DetailList()->count(), 4);
    EXPECT_EQ(page->DetailList()->item(1)->text().toStdString(), "Pfad/Datei nicht gefunden ...");
}

TEST_F(CheckerDialog, ShowsARunningMainProgram)
{
    // A process whose program file is named like the main program.
    const std::string program = (dir / "Mox5Probe").string();
    std::filesystem::copy_file("/bin/sleep", program);
    std::string seconds = "30";
    std::string path = program;
    char* argv[] = {path.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    CCheckerDlg dlg;
    const bool created = dlg.Create();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(created);
    EXPECT_EQ(dlg.Dialog()->controlText(IDC_MOX5_STATE), "läuft ...");
}

TEST_F(CheckerDialog, DoubleClickRegistersAModuleButNotOnTheMainProgramsLine)
{
    CCheckerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Dialog()->show();
    mox::ui::OwnerDrawListBox* list = dlg.CheckPage()->ComponentList();

    doubleClick(list, rowRect(list, 0).center());
    EXPECT_TRUE(dialogs.openDirectories.empty());
    EXPECT_TRUE(dialogs.boxes.empty());

    // Ledra60 unregistered meanwhile: registered again, the list refilled.
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", "-u", module("Ledra60")}), 0);
    dialogs.openAnswer = module("Ledra60");
    doubleClick(list, rowRect(list, 5).center());
    ASSERT_EQ(dialogs.openDirectories.size(), 1u);
    EXPECT_EQ(dialogs.openDirectories[0], kBin);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], "DllRegisterServer|" + module("Ledra60") + "\nSuccesfull registered");
    EXPECT_TRUE(dlg.CheckPage()->Model().Rows()[5].Marks() & CComponentRow::LocatedByProgId);

    // Cancelled: nothing loaded, nothing shown.
    dialogs.openAnswer.reset();
    doubleClick(list, rowRect(list, 4).center());
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

// The header labels stand over their columns, as they are placed from the
// same widths: each label's text starts in the pixel column where the texts
// of its column start in the rows.
TEST_F(CheckerDialog, HeadersStandOverTheirColumns)
{
    CCheckerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Dialog()->show();
    QApplication::processEvents();
    CCheckPage* page = dlg.CheckPage();
    mox::ui::OwnerDrawListBox* list = page->ComponentList();
    auto* form = qobject_cast<mox::ui::TemplateDialog*>(list->parentWidget());
    ASSERT_NE(form, nullptr);
    const QImage image = form->grab().toImage();
    // The leftmost pixel column with ink in the area (page coordinates).
    auto leftmostInk = [&](const QRect& area) {
        for (int x = std::max(area.left(), 0); x <= area.right() && x < image.width(); ++x)
            for (int y = std::max(area.top(), 0); y <= area.bottom() && y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 160)
                    return x;
        return -1;
    };
    const auto& x = page->Columns().x;
    // The rows in page coordinates: the client area inside the list's border.
    const QPoint client(list->clientOrigin().x, list->clientOrigin().y);
    const QRect rows(list->mapTo(form, client), QSize(list->clientRect().width(), rowRect(list, 5).bottom() + 1));
    const std::uint16_t headers[4] = {IDC_HEADER_NAME, IDC_HEADER_MIN, IDC_HEADER_MAX, IDC_HEADER_FOUND};
    int checked = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QWidget* header = form->control(headers[i]);
        ASSERT_NE(header, nullptr);
        const int end = i < 3 ? x[i + 1] : rows.width();
        const int column = leftmostInk(QRect(rows.left() + x[i], rows.top(), end - x[i], rows.height()));
        if (column < 0)
            continue; // no row fills the column (no maximum is set)
        EXPECT_NEAR(leftmostInk(header->geometry()), column, 1);
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

// The component list has a border in its template, as the detail list has:
// both draw the sunken edge of the three-dimensional look around their rows.
TEST_F(CheckerDialog, TheComponentListDrawsItsTemplatesBorder)
{
    CCheckerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Dialog()->show();
    QApplication::processEvents();
    mox::ui::OwnerDrawListBox* list = dlg.CheckPage()->ComponentList();
    ASSERT_GE(list->count(), 1);
    const QImage image = list->grab().toImage();
    const int w = image.width(), h = image.height();
    auto sys = [](int index) {
        const mox::ui::ColorRef c = mox::ui::sysColor(index);
        return QColor(mox::ui::redOf(c), mox::ui::greenOf(c), mox::ui::blueOf(c));
    };
    // Outer ring: shadow above and left, highlight below and right; inner ring:
    // dark shadow above and left, light below and right.
    const struct {
        QRect line;
        QColor colour;
    } edges[] = {
        {QRect(0, 0, w - 1, 1), sys(mox::ui::COLOR_BTNSHADOW)},
        {QRect(0, 0, 1, h - 1), sys(mox::ui::COLOR_BTNSHADOW)},
        {QRect(0, h - 1, w, 1), sys(mox::ui::COLOR_BTNHIGHLIGHT)},
        {QRect(w - 1, 0, 1, h), sys(mox::ui::COLOR_BTNHIGHLIGHT)},
        {QRect(1, 1, w - 3, 1), sys(mox::ui::COLOR_3DDKSHADOW)},
        {QRect(1, 1, 1, h - 3), sys(mox::ui::COLOR_3DDKSHADOW)},
    };
    for (const auto& edge : edges) {
        SCOPED_TRACE(QString("%1,%2 %3x%4")
                         .arg(edge.line.x())
                         .arg(edge.line.y())
                         .arg(edge.line.width())
                         .arg(edge.line.height())
                         .toStdString());
        EXPECT_EQ(countColour(image, edge.line, edge.colour), edge.line.width() * edge.line.height());
    }
    // The rows start inside the border; a click on a row, in window coordinates, still selects it.
    EXPECT_EQ(list->clientOrigin().x, 2);
    list->setCurrentIndex(-1);
    doubleClick(list, rowRect(list, 0).center() + QPoint(2, 2));
    EXPECT_EQ(list->currentIndex(), 0);
}

// The re-registration's file dialog (Qt's own under this platform) shows its
// detail columns whole: every size, type and date fits its column, none is
// cut to "15....KiB".
TEST_F(CheckerDialog, TheReRegistrationFileDialogShowsItsDetailsWhole)
{
    mox::ui::setDialogProvider(nullptr); // the real dialogs
    CCheckerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Dialog()->show();
    mox::ui::OwnerDrawListBox* list = dlg.CheckPage()->ComponentList();

    bool inspected = false;
    int rows = -1, stable = 0, ticks = 0;
    std::string cut;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || inspected)
            return;
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree || !tree->model())
            return;
        // The folder is read in the background: wait until its rows stay.
        const int now = tree->model()->rowCount(tree->rootIndex());
        stable = now == rows ? stable + 1 : 0;
        rows = now;
        if ((rows == 0 || stable < 5) && ++ticks < 200)
            return;
        EXPECT_TRUE(tree->isVisible()) << "the detail view";
        const QAbstractItemView* view = tree; // the width its rows need is public here
        for (int column = 1; column < tree->header()->count(); ++column)
            if (!tree->isColumnHidden(column) && view->sizeHintForColumn(column) > tree->columnWidth(column))
                cut += " column " + std::to_string(column) + ": " + std::to_string(view->sizeHintForColumn(column))
                       + " > " + std::to_string(tree->columnWidth(column));
        inspected = true;
        dialog->reject();
    });
    timer.start();
    doubleClick(list, rowRect(list, 5).center());
    timer.stop();
    ASSERT_TRUE(inspected);
    EXPECT_GT(rows, 3) << "the delivered modules";
    EXPECT_TRUE(cut.empty()) << cut;
}

// The program's file dialogs speak the language of the language setting, as
// the main program's do: the log's save dialog and the re-registration's
// open dialog, German for "DEU", English for "ENU".
TEST_F(CheckerDialog, FileDialogsSpeakTheLanguageSetting)
{
    mox::ui::setDialogProvider(nullptr); // the real dialogs
    const struct {
        const char* language;
        const char* lookIn;
        const char* cancel;
    } cases[] = {{"DEU", "Suchen in:", "Abbrechen"}, {"ENU", "Look in:", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", c.language));
        SetUpCheckerApplication();
        CCheckerDlg dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.Dialog()->show();
        std::vector<std::string> shown;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
            shown.push_back((lookIn ? lookIn->text() : QString("?")).toStdString() + "|"
                            + (cancel ? cancel->text() : QString("?")).toStdString());
            dialog->reject();
        });
        timer.start();
        doubleClick(dlg.CheckPage()->ComponentList(), rowRect(dlg.CheckPage()->ComponentList(), 5).center());
        dlg.ShowPage(1);
        auto* logPage = qobject_cast<mox::ui::TemplateDialog*>(dlg.Page());
        ASSERT_NE(logPage, nullptr);
        auto* save = qobject_cast<QPushButton*>(logPage->control(IDC_LOG_SAVE));
        ASSERT_NE(save, nullptr);
        save->click();
        timer.stop();
        const std::string expected = std::string(c.lookIn) + "|" + c.cancel;
        EXPECT_EQ(shown, (std::vector<std::string>{expected, expected})) << "the open and the save dialog";
    }
    Quorin::installQtTranslations("");
}

TEST(CheckerModulesFolder, TheFolderTheReRegistrationOpensAtHoldsNoTestModule)
{
    // The double click's file dialog starts in the modules' folder: only
    // delivered modules may lie there; the test modules lie with the tests.
    for (const auto& entry : std::filesystem::directory_iterator(kBin)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind("AutoTest", 0), 0u) << name;
        EXPECT_NE(name.rfind("ResTest", 0), 0u) << name;
    }
    for (const char* name : {"AutoTest.so", "AutoTestNoExports.so", "AutoTestControl.so"})
        EXPECT_TRUE(std::filesystem::exists(std::string(MOX_TEST_BIN_DIR) + "/" + name)) << name;
}

TEST_F(CheckerDialog, LogPageResetsAndSavesItsLines)
{
    CCheckerDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Dialog()->show();
    dlg.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(dlg.CheckPage(), nullptr);
    EXPECT_TRUE(dlg.LogList()->isVisible());
    EXPECT_EQ(dlg.LogList()->count(), 0) << "the checker adds no lines itself";

    auto button = [&](const char* text) {
        for (QPushButton* b : dlg.Page()->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_NE(button("Speichern"), nullptr);
    // Both buttons show beside the log list: a click at their centre reaches them.
    QApplication::processEvents();
    for (const char* text : {"Zurücksetzen", "Speichern"}) {
        QPushButton* b = button(text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_TRUE(b->isVisible()) << text;
        const QPoint centre = b->mapTo(dlg.Dialog(), b->rect().center());
        EXPECT_EQ(dlg.Dialog()->childAt(centre), b) << text << " lies under the log list";
    }
    dlg.LogList()->addItem("erste %s Zeile");
    dlg.LogList()->addItem("zweite");
    const std::string saved = (dir / "log.txt").string();
    dialogs.saveAnswer = saved;
    button("Speichern")->click();
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "erste %s Zeile\nzweite\n");

    button("Zurücksetzen")->click();
    EXPECT_EQ(dlg.LogList()->count(), 0);

    // A file that cannot be written is reported.
    dialogs.saveAnswer = (dir / "missing" / "log.txt").string();
    button("Speichern")->click();
    EXPECT_EQ(dialogs.boxes.size(), 1u);

    dlg.Tabs()->setCurrentIndex(0);
    ASSERT_NE(dlg.CheckPage(), nullptr);
    EXPECT_FALSE(dlg.LogList()->isVisible());
}

} // namespace
