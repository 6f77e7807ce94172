/*
 * Shows the command line's log file in a list and refills that list on demand. The constructor
 * wires the reset button and the resize handling and then loads the file once; a reset empties the
 * file through the message log before the list is read again. The command line object is only
 * referenced and must outlive the viewer.
 */
#include "app/program/LogViewDlg.h"

#include "app/program/Mox5App.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Ids.h"
#include "app/program/ProgramDialog.h"
#include "modkit/IMsgLog.h"
#include "modkit/MsgLogProxy.h"

#include <QEvent>
#include <QListWidget>

namespace mox::app {
namespace {

// Keeps the list and the two buttons in place when the dialog is resized.
class ResizeFilter : public QObject {
public:
    ResizeFilter(QObject* parent, std::function<void()> onResize) : QObject(parent), onResize_(std::move(onResize)) {}
    // Returns false so that the dialog still receives the resize event itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            onResize_();
        return false;
    }

private:
    std::function<void()> onResize_;
};

} // namespace

CLogViewDlg::CLogViewDlg(QWidget* parent, const CMox5CommandLineInfo& commandLine)
    : commandLine_(commandLine), dialog_(BuildProgramDialog(IDD_LOG_VIEW, parent))
{
    // Without a dialog nothing is wired; Dialog() then returns null and Lines() an empty list.
    if (!dialog_)
        return;
    dialog_->setSizeGripEnabled(true);
    // This handler and the resize filter capture this, so the viewer must stay at its address
    // while the dialog lives.
    dialog_->onCommand = [this](int id, int) {
        if (id != IDC_LOGVIEW_RESET)
            return false;
        msglog::MsgLogProxy(MsgLog()).FileReset();
        Reload();
        return true;
    };
    dialog_->installEventFilter(new ResizeFilter(dialog_.get(), [this] { Layout(); }));
    Reload();
}

// Joins pieces of at most 99 characters until one ends in a line end: a line of 250 characters
// arrives as 99, 99 and 52 plus the line end. An empty line returns true with empty text, so
// callers must test the result, not the text.
bool CLogViewDlg::ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    char piece[100];
    bool any = false;
    while (std::fgets(piece, sizeof piece, file)) {
        any = true;
        std::string text(piece);
        const bool ends = !text.empty() && (text.back() == '\n' || text.back() == '\r');
        if (!ends) {
            line += text;
            continue;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        line += text;
        return true;
    }
    // True here means that the file ended after text without a line end; false means that nothing
    // was left to read.
    return any;
}

void CLogViewDlg::Reload()
{
    auto* list = qobject_cast<QListWidget*>(dialog_->control(IDC_LOGVIEW_LIST));
    if (!list)
        return;
    list->clear();
    // Every message is in the file as it is logged; asked for its
    // statistics, the log writes anything left and tells a failed write.
    short level = 0;
    long errors = 0, warnings = 0;
    msglog::MsgLogProxy(MsgLog()).RunStatistics(&level, &errors, &warnings);
    std::string path;
    commandLine_.GetValueText(CMox5CommandLineInfo::Logfile, path);
    // The "e" closes the descriptor when another program is executed. If the file cannot be
    // opened, the list stays empty and the title unchanged.
    if (std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "re")) {
        dialog_->setWindowTitle(QString::fromStdString(path));
        std::string line;
        while (ReadLine(file, line))
            list->addItem(QString::fromStdString(line));
        std::fclose(file);
    }
    list->update();
}

std::vector<std::string> CLogViewDlg::Lines() const
{
    std::vector<std::string> lines;
    if (auto* list = dialog_ ? qobject_cast<QListWidget*>(dialog_->control(IDC_LOGVIEW_LIST)) : nullptr)
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// The list takes all but a bottom strip as high as the close button. In a 400 x 300 dialog with
// two buttons of 80 x 25, the list is 400 x 275, close sits at 320,275 and reset at 240,275.
void CLogViewDlg::Layout()
{
    QWidget* list = dialog_->control(IDC_LOGVIEW_LIST);
    QWidget* close = dialog_->control(2);
    QWidget* reset = dialog_->control(IDC_LOGVIEW_RESET);
    if (!list || !close || !reset)
        return;
    const int w = dialog_->width(), h = dialog_->height();
    list->setGeometry(0, 0, w, h - close->height());
    close->move(w - close->width(), h - close->height());
    reset->move(w - close->width() - reset->width(), h - reset->height());
}

} // namespace mox::app
