/*
 * Shows the program's options and its raw command line in a dialog, laid out either as an error
 * report or as plain information, depending on showError.
 */
#include "app/program/CommandLineDlg.h"

#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Ids.h"
#include "app/program/ProgramDialog.h"

#include <QLineEdit>
#include <QListWidget>

namespace mox::app {

CCommandLineDlg::CCommandLineDlg(QWidget* parent, const CMox5CommandLineInfo& commandLine, bool showError)
    : dialog_(BuildProgramDialog(IDD_COMMAND_LINE, parent))
{
    if (!dialog_)
        return;
    if (auto* list = qobject_cast<QListWidget*>(dialog_->control(IDC_CMDLINE_LIST))) {
        std::string name, value;
        // The loop ends at the first index GetListLine refuses. Name and value are joined as they
        // are, so a gap between them must be part of the strings.
        for (int i = 0; commandLine.GetListLine(i, name, value); ++i)
            list->addItem(QString::fromStdString(name + value));
    }
    dialog_->setControlText(IDC_CMDLINE_EDIT, commandLine.RawCommandLine());
    QWidget* edit = dialog_->control(IDC_CMDLINE_EDIT);
    QWidget* list = dialog_->control(IDC_CMDLINE_LIST);
    if (!showError && edit) {
        // Not an error report: the line greyed, moved to the list's left edge, without its label.
        QRect r = edit->geometry();
        // Only the left edge moves, so the field grows: from left 80 and width 200, a list at 10
        // makes it 270 wide.
        if (list)
            r.setLeft(list->geometry().left());
        edit->setGeometry(r);
        edit->setEnabled(false);
        if (QWidget* label = dialog_->control(IDC_CMDLINE_ERROR))
            label->hide();
    }
}

} // namespace mox::app
