/*
 * Drives three dialogs through their real controls: the log view, the command line box and the
 * context editor. The log view is tested in two layers, first its line reader on bytes in memory,
 * then the dialog on a file named by a parsed command line. The command line box is built from a
 * parsed command line too, once as plain information and once as an error report. The context
 * editor needs its control's module registered before the dialog is built, and its layout is
 * measured after the dialog has been shown.
 */
#include "app/program/CommandLineDlg.h"
#include "app/program/EditContextDlg.h"
#include "app/program/LogViewDlg.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "platform/automation/Creation.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/WindowStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cstdio>
#include <fstream>

using namespace mox::app;

namespace {

// Runs the dialog's line reader over bytes in memory, as if they were a log file, until it reports
// that no line is left. The stream reads straight from the string's buffer, so the string must
// live until fclose; the mode "r" keeps the const_cast from leading to a write.
std::vector<std::string> readAll(const std::string& bytes)
{
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    std::vector<std::string> lines;
    std::string line;
    while (CLogViewDlg::ReadLine(f, line))
        lines.push_back(line);
    std::fclose(f);
    return lines;
}

} // namespace

TEST(LogView, ReadLineCases)
{
    // 250 characters exceed twice 99, so a reader working in pieces of that size would have to
    // join three of them: 99, 99 and 52.
    const std::string longLine(250, 'x');
    const struct {
        const char* why;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF endings go", "eins\r\nzwei\r\n", {"eins", "zwei"}},
        {"a line longer than 99 characters stays one line", longLine + "\n", {longLine}},
        {"a last line without a line end is read too", "eins\nletzte", {"eins", "letzte"}},
        {"empty lines stay", "\n\nx\n", {"", "", "x"}},
        {"an empty file has no line", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(readAll(c.bytes), c.lines);
    }
}

TEST(LogView, ShowsTheLogFileOrNothing)
{
    mox::testing::ScopedTempDir dir("mox-logview");
    const std::string path = (dir / "Mox.log").string();
    // Both kinds of line end reach the dialog in one file: the first line ends in CR LF, the last
    // has no end at all.
    std::ofstream(path) << "[12:00:00] Bereit\r\nZeile ohne Ende";
    CMox5CommandLineInfo withLog;
    withLog.Parse({"-Logfile=" + path});
    CLogViewDlg dlg(nullptr, withLog);
    ASSERT_NE(dlg.Dialog(), nullptr);
    EXPECT_EQ(dlg.Lines(), (std::vector<std::string>{"[12:00:00] Bereit", "Zeile ohne Ende"}));
    EXPECT_EQ(dlg.Dialog()->windowTitle().toStdString(), path);

    // Without a log file option the dialog must still be created, with an empty list and not as a
    // failure.
    CMox5CommandLineInfo without;
    without.Parse({});
    CLogViewDlg empty(nullptr, without);
    ASSERT_NE(empty.Dialog(), nullptr);
    EXPECT_TRUE(empty.Lines().empty());
}

TEST(CommandLineDialog, ListsOptionsAndShowsTheLineAsErrorOnlyOnFailure)
{
    // The label "Dateiname=" of row 0 comes through this loader, here from the program's
    // resources. It is shared by the class and therefore cleared at the end.
    CMox5CommandLineInfo::SetTextLoader([](std::uint32_t id) { return ModuleResources::Instance().LoadString(id); });
    CMox5CommandLineInfo info;
    info.Parse({"/tmp/Teil 1.dxf", "-Convert=1"});
    for (bool error : {false, true}) {
        CCommandLineDlg dlg(nullptr, info, error);
        ASSERT_NE(dlg.Dialog(), nullptr);
        auto* list = qobject_cast<QListWidget*>(dlg.Dialog()->control(IDC_CMDLINE_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 8);
        EXPECT_EQ(list->item(0)->text().toStdString(), "Dateiname=/tmp/Teil 1.dxf");
        EXPECT_EQ(list->item(5)->text().toStdString(), "-Convert=1");
        EXPECT_EQ(list->item(6)->text().toStdString(), "-NoNLS : false");
        // The argument with a blank is put in quotes, so that it can be told from two arguments;
        // "-Convert=1" needs none.
        EXPECT_EQ(dlg.Dialog()->controlText(IDC_CMDLINE_EDIT), "\"/tmp/Teil 1.dxf\" -Convert=1");
        // The two controls follow the error flag in opposite senses: on an error the edit is
        // enabled and the message no longer hidden, otherwise the edit is disabled and the message
        // hidden.
        EXPECT_EQ(dlg.Dialog()->control(IDC_CMDLINE_EDIT)->isEnabled(), error);
        EXPECT_EQ(dlg.Dialog()->control(IDC_CMDLINE_ERROR)->isHidden(), !error);
    }
    CMox5CommandLineInfo::SetTextLoader(nullptr);
}

// The edit-context dialog: the control fills the dialog down to the button
// with the button's margin around it, the editor's list fills the rest of the
// control's width and height, and Escape in the list or the combo box closes
// the dialog.
TEST(EditContextDialog, ListFillsTheControlAndEscapeCloses)
{
    mox::testing::ScopedRegistry registry;
    ASSERT_EQ(mox::com::registerModule(std::string(MOX_BIN_DIR) + "/MoxIf60.so"), mox::com::S_OK);
    // Escape closes the dialog, so each focus target gets a new one.
    for (bool inCombo : {false, true}) {
        SCOPED_TRACE(inCombo ? "combo box" : "list");
        CEditContextDlg dlg(nullptr, nullptr);
        ASSERT_NE(dlg.Dialog(), nullptr);
        dlg.Dialog()->show();
        // Pending show and layout events must be handled first, or the geometry below could be
        // that of a dialog not yet laid out.
        QApplication::processEvents();
        QWidget* control = dlg.Control().Widget();
        // The control's classes live in its module: found by the class name.
        QWidget* list = nullptr;
        for (QWidget* w : control->findChildren<QWidget*>())
            if (QByteArray(w->metaObject()->className()) == "mox::ui::OwnerDrawListBox")
                list = w;
        auto* combo = control->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(combo, nullptr);
        const QRect button = dlg.Dialog()->control(2)->geometry();
        // QRect::right() is the last column inside the rectangle, hence the - 1: in a dialog 300
        // wide with a button ending at column 289 the margin is 10. The expected rectangle is
        // built from two such inclusive corners.
        const int margin = dlg.Dialog()->width() - 1 - button.right();
        EXPECT_EQ(control->geometry(), QRect(QPoint(margin, margin), QPoint(button.right(), button.top() - margin)));
        EXPECT_EQ(list->geometry().right(), control->width() - 1);
        EXPECT_EQ(list->geometry().bottom(), control->height() - 1);
        EXPECT_EQ(combo->geometry().right(), control->width() - 1);
        // In the combo box the key goes to the inner line edit, which takes the typing; it exists
        // only in an editable combo box, so the pointer is checked before use.
        QWidget* target = inCombo ? static_cast<QWidget*>(combo->lineEdit()) : list;
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dlg.Dialog()->isVisible());
        EXPECT_EQ(dlg.Dialog()->result(), mox::ui::IDCANCEL);
    }
}

TEST(CommandLineDialog, OpensShowingTheStartOfALongLine)
{
    CMox5CommandLineInfo info;
    info.Parse({"/home/anwender/Zeichnungen/Kunde/Auftrag 4711/Werkstueck.dxf",
                "-Profile=/home/anwender/Profile/Standard/Konvertierung.ini", "-Context=Beispiel", "-Convert=1"});
    for (bool error : {false, true}) {
        CCommandLineDlg dlg(nullptr, info, error);
        ASSERT_NE(dlg.Dialog(), nullptr);
        dlg.Dialog()->show();
        auto* edit = qobject_cast<QLineEdit*>(dlg.Dialog()->control(IDC_CMDLINE_EDIT));
        ASSERT_NE(edit, nullptr);
        // A precondition of the test: a line that fits would show its start wherever the caret
        // stood, and the checks below would prove nothing.
        ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width()); // longer than the edit
        dlg.Dialog()->grab(); // a paint scrolls the edit to its caret
        // The line shows from its first character: the caret stands before it at the left edge.
        EXPECT_EQ(edit->cursorPosition(), 0);
        // Position 0 alone does not tell where the caret is drawn. Its rectangle must lie within
        // the first 8 pixels, which leaves room for the edit's frame and margin.
        EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8);
    }
}
