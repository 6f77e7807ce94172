/*
 * Keeps a list of drawings in step with the drawing document while the user adds, replaces, places
 * or closes them. Row 0 is the add entry; the other rows carry their drawing's number in their
 * text, which SelectRow parses into current_. The buttons and double clicks then act on current_,
 * where 0 means no drawing. placement_ holds the last values read from the document or the edits,
 * so that a replacement can inherit them. Create has to come first, since without its list the row
 * actions do nothing.
 */
#include "caddoc/controls/ManageDrawingsDlg.h"

#include "caddoc/DCadView60.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/controls/DialogSupport.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "modkit/ModuleResources.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowStyles.h"

#include <QLineEdit>
#include <QListWidget>

#include <cstdio>
#include <locale>
#include <sstream>

namespace mox::caddoc {

namespace {

std::string text(std::uint32_t id, const char* fallback)
{
    return kit::ModuleResources::Instance().LoadString(id).value_or(fallback);
}

constexpr int kEdits[4] = {IDC_MD_X, IDC_MD_Y, IDC_MD_Z, IDC_MD_ANGLE};

std::string formatNumber(double d)
{
    std::ostringstream out;
    // The classic locale writes a decimal point whatever the global locale is; ReadEdits parses
    // with the same one.
    out.imbue(std::locale::classic());
    out << d;
    return out.str();
}

} // namespace

CManageDrawingsDlg::CManageDrawingsDlg(CCadDoc60& document, std::string startDirectory)
    : document_(document), startDirectory_(std::move(startDirectory))
{}

CManageDrawingsDlg::~CManageDrawingsDlg() = default;

std::string CManageDrawingsDlg::RowText(long handle, const std::string& path)
{
    char number[32];
    // Number 42 with a.dxf gives "[00000042] a.dxf". A number above eight digits widens the field,
    // so the two parsers below look for the brackets instead of counting characters.
    std::snprintf(number, sizeof number, "[%08ld] ", handle);
    return number + path;
}

long CManageDrawingsDlg::HandleOfRow(const std::string& text)
{
    const std::size_t open = text.find('[');
    if (open == std::string::npos)
        return 0;
    // Base 10 is explicit so that leading zeros do not mean octal. Parsing stops at "]":
    // "[00000042] a.dxf" gives 42, and a text without digits after "[" gives 0.
    return std::strtol(text.c_str() + open + 1, nullptr, 10);
}

std::optional<std::string> CManageDrawingsDlg::FileOfRow(const std::string& text)
{
    const std::size_t close = text.find(']');
    // In "[00000042] a.dxf" the bracket is at 9 and the path starts at 11. The last test keeps
    // substr within the text: one that ends at "]" yields none, one that ends a character later
    // yields an empty path.
    if (close == std::string::npos || close < 2 || close + 2 > text.size())
        return std::nullopt;
    return text.substr(close + 2);
}

QListWidget* CManageDrawingsDlg::List() const
{
    return dialog_ ? qobject_cast<QListWidget*>(dialog_->control(IDC_MD_LIST)) : nullptr;
}

ui::TemplateDialog* CManageDrawingsDlg::Create(QWidget* parent)
{
    dialog_ = buildModuleDialog(IDD_MANAGE_DRAWINGS, parent);
    QListWidget* list = List();
    if (!list) {
        dialog_.reset();
        return nullptr;
    }
    list->addItem(QString::fromStdString(text(IDS_MD_ADD, "Zeichnung hinzufügen")));
    for (const auto& d : document_.Documents())
        list->addItem(QString::fromStdString(RowText(long(d->Number()), d->Path())));
    list->setFocus();
    // The selection handler is not connected yet, so the state that belongs to row 0 is set by
    // hand below.
    list->setCurrentRow(0);
    EnableEdits(false);
    current_ = 0;
    dialog_->setControlText(IDC_MD_REMOVE, text(IDS_MD_REMOVE, "Entfernen"));
    dialog_->setControlText(ui::IDCANCEL, text(IDS_MD_CLOSE, "Beenden"));
    // Only the user's changes of the selection: the program's own (deleting a
    // row) leave the current drawing as it is.
    QObject::connect(list, &QListWidget::currentRowChanged, dialog_.get(), [this](int row) {
        if (!updating_)
            SelectRow(row);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog_.get(),
                     [this, list](QListWidgetItem* item) { DoubleClickRow(list->row(item)); });
    dialog_->onCommand = [this](int id, int) {
        if (id == IDC_MD_APPLY)
            Apply();
        else if (id == IDC_MD_REMOVE)
            Remove();
        else
            return false;
        return true;
    };
    return dialog_.get();
}

long CManageDrawingsDlg::Run(QWidget* parent)
{
    if (Create(parent) && canWaitForUser())
        dialog_->exec();
    return changed_;
}

void CManageDrawingsDlg::EnableEdits(bool on)
{
    for (int id : {IDC_MD_X, IDC_MD_Y, IDC_MD_Z, IDC_MD_ANGLE, IDC_MD_APPLY, IDC_MD_REMOVE})
        if (QWidget* w = dialog_ ? dialog_->control(id) : nullptr)
            w->setEnabled(on);
}

void CManageDrawingsDlg::ShowPlacement()
{
    for (int i = 0; i < 4; ++i)
        if (dialog_)
            dialog_->setControlText(kEdits[i], formatNumber(placement_[std::size_t(i)]));
}

void CManageDrawingsDlg::ReadEdits()
{
    for (int i = 0; i < 4 && dialog_; ++i) {
        std::istringstream in(dialog_->controlText(kEdits[i]));
        in.imbue(std::locale::classic());
        double d = 0;
        if (in >> d)
            placement_[std::size_t(i)] = d; // an unreadable edit keeps its value
    }
}

// Changes only the texts of the edits; placement_ follows when Apply reads them back.
void CManageDrawingsDlg::SetEdits(const std::array<double, 4>& values)
{
    for (int i = 0; i < 4 && dialog_; ++i)
        dialog_->setControlText(kEdits[i], formatNumber(values[std::size_t(i)]));
}

std::vector<std::string> CManageDrawingsDlg::RowTexts() const
{
    std::vector<std::string> rows;
    if (QListWidget* list = List())
        for (int i = 0; i < list->count(); ++i)
            rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

void CManageDrawingsDlg::SelectRow(int row)
{
    QListWidget* list = List();
    if (!list || row < 0)
        return;
    if (row == 0) {
        EnableEdits(false);
        current_ = 0;
        return;
    }
    if (current_ == 0)
        EnableEdits(true);
    current_ = HandleOfRow(list->item(row)->text().toStdString());
    com::Variant value(std::vector<double>(4, 0.0));
    // With -1 the placement is fetched into value, with 1 it is applied. Unless at least four
    // doubles come back, placement_ stays as it was.
    document_.Align(current_, -1, &value);
    if (const auto* d = value.doubles(); d && d->size() >= 4)
        for (std::size_t i = 0; i < 4; ++i)
            placement_[i] = (*d)[i];
    ShowPlacement();
}

std::optional<std::string> CManageDrawingsDlg::ChooseFile(int titleId, const std::string& start)
{
    ui::FileDialogOptions options;
    options.title = text(std::uint32_t(titleId), "");
    options.directory = start.empty() ? "." : start;
    options.filter = "*.DXF|*.dxf||";
    std::optional<std::string> file = ui::dialogs().openFileName(dialog_.get(), options);
    // Counted on the choice itself, before any loading; a cancelled file dialog does not count.
    if (file)
        ++changed_;
    return file;
}

void CManageDrawingsDlg::DoubleClickRow(int row)
{
    QListWidget* list = List();
    if (!list || row < 0 || row >= list->count())
        return;
    // Without a current drawing there is nothing to replace, so a double click on a drawing row
    // adds as well.
    if (row == 0 || current_ == 0) {
        const std::optional<std::string> file = ChooseFile(IDS_MD_ADD, startDirectory_);
        if (!file)
            return;
        long h = -1; // a further drawing; none that is open is replaced
        document_.DocumentLoad(&h, *file);
        // DocumentLoad hands the new drawing's number back in h; 0 is taken as a failed load. The
        // new row is appended without being selected, so current_ does not change.
        if (h) {
            list->addItem(QString::fromStdString(RowText(h, *file)));
            document_.ViewPerform(1, kViewNormal);
        }
        return;
    }
    const std::optional<std::string> old = FileOfRow(list->item(row)->text().toStdString());
    if (!old)
        return;
    const std::optional<std::string> file = ChooseFile(IDS_MD_REPLACE, *old);
    if (!file)
        return;
    // Drops values typed but not applied: the edits show placement_ again, which is what the new
    // drawing gets.
    ShowPlacement();
    // Closed only after a file was chosen, so cancelling keeps the old drawing, but before the
    // load, so a failed load leaves neither.
    document_.DocumentClose(current_);
    document_.ViewPerform(0, kViewLocked);
    long h = -1;
    document_.DocumentLoad(&h, *file);
    if (h) {
        // The new drawing takes the place of the old one.
        com::Variant value(std::vector<double>(placement_.begin(), placement_.end()));
        document_.Align(h, 1, &value);
    }
    // The view control only notes a fit and repaints on kViewNormal with 1, so the fit has to be
    // requested first.
    document_.ViewPerform(0, kViewFit);
    document_.ViewPerform(1, kViewNormal);
    // setText leaves the selection alone, but takeItem and setCurrentRow can move it; the handler
    // would then run SelectRow and overwrite current_ and placement_.
    updating_ = true;
    if (h) {
        list->item(row)->setText(QString::fromStdString(RowText(h, *file)));
        current_ = h;
    } else {
        delete list->takeItem(row); // the old drawing is closed and nothing took its place
        current_ = 0;
        row = 0;
        EnableEdits(false);
    }
    list->setCurrentRow(row);
    updating_ = false;
    list->setFocus();
}

void CManageDrawingsDlg::Apply()
{
    if (!current_)
        return;
    ReadEdits();
    com::Variant value(std::vector<double>(placement_.begin(), placement_.end()));
    document_.Align(current_, 1, &value);
    document_.ViewPerform(0, kViewFit);
    document_.ViewPerform(1, kViewNormal);
}

void CManageDrawingsDlg::Remove()
{
    QListWidget* list = List();
    if (!current_ || !list)
        return;
    document_.DocumentClose(current_);
    document_.ViewPerform(1, kViewNormal);
    current_ = 0;
    // Row 0 is the add entry and has to stay, hence the test for a row above it. takeItem only
    // detaches the item, so it is deleted here.
    const int row = list->currentRow();
    updating_ = true;
    if (row > 0)
        delete list->takeItem(row);
    updating_ = false;
    list->setFocus();
}

} // namespace mox::caddoc
