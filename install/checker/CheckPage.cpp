/*
 * Shows the component rows of a CCheckModel in an owner-drawn list, with a second list for the
 * details of the current row. Create builds the dialog, hooks the list's callbacks and then calls
 * FillComponentList, which refills the model, sets the columns and ends in ShowDetails. A double
 * click leads to Reregister, which fills everything again once a registration function has been
 * called. List position and row index in the model are the same number throughout.
 */
#include "install/checker/CheckPage.h"

#include "install/checker/CheckerIds.h"
#include "install/checker/CheckerResources.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/ListTabStops.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/TemplateDialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

CCheckPage::CCheckPage(QWidget* parent) : QWidget(parent) {}

CCheckPage* CCheckPage::Create(QWidget* parent)
{
    auto* page = new CCheckPage(parent);
    std::unique_ptr<mox::ui::TemplateDialog> dialog = BuildCheckerDialog(IDD_CHECK_PAGE, page);
    if (!dialog) {
        delete page;
        return nullptr;
    }
    dialog->setWindowFlags(Qt::Widget);
    // The page is the dialog's parent and deletes it, so the unique_ptr has to let go. A later
    // failure needs only to delete page.
    page->m_page = dialog.release();
    page->m_list = qobject_cast<mox::ui::OwnerDrawListBox*>(page->m_page->control(IDC_COMPONENTS));
    page->m_details = qobject_cast<QListWidget*>(page->m_page->control(IDC_DETAILS));
    if (!page->m_list || !page->m_details) {
        delete page;
        return nullptr;
    }
    page->resize(page->m_page->size());
    page->m_page->move(0, 0);

    page->m_list->drawItem = [page](mox::ui::DeviceContext& dc, const mox::ui::ListDrawItem& item) {
        const auto& rows = page->m_model.Rows();
        if (item.index >= 0 && item.index < int(rows.size()))
            rows[std::size_t(item.index)].Draw(dc, item.rect, page->m_columns, item.focused || item.selected);
    };
    page->m_list->onSelectionChange = [page](int) { page->ShowDetails(); };
    page->m_list->onDoubleClick = [page](int index) { page->Reregister(index); };
    page->FillComponentList();
    return page;
}

void CCheckPage::FillComponentList()
{
    m_list->clear();
    const std::uint16_t headers[4] = {IDC_HEADER_NAME, IDC_HEADER_MIN, IDC_HEADER_MAX, IDC_HEADER_FOUND};
    const std::uint32_t texts[4] = {IDS_HEADER_NAME, IDS_HEADER_MIN, IDS_HEADER_MAX, IDS_HEADER_FOUND};
    const QFontMetrics metrics(m_list->font());
    auto width = [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
    int widths[4];
    for (int i = 0; i < 4; ++i) {
        const std::string text = CheckerText(texts[i]);
        m_page->setControlText(headers[i], text);
        widths[i] = width(text);
    }
    m_model.Fill();
    for (std::size_t i = 0; i < m_model.Rows().size(); ++i)
        m_list->addItem(std::uint32_t(i));
    // Layout needs the rows of the fresh Fill and the header widths, so it comes after both;
    // drawItem reads m_columns at the next paint.
    m_columns = m_model.Layout(width, widths);
    // The headers side by side from the left edge of the list's rows (inside its border).
    const int left = m_list->geometry().left() + m_list->clientOrigin().x;
    for (int i = 0; i < 4; ++i) {
        QWidget* header = m_page->control(headers[i]);
        if (!header)
            continue;
        // Taking off the 4 pixel gap makes a header end where its column does: with starts at 0
        // and 104 the first is 100 wide. The last one reaches at least the list's width: start 192
        // in a 400 pixel list gives 208.
        const int next = i < 3 ? m_columns.x[i + 1] - 4 : std::max(m_columns.x[3] + widths[3], m_list->width());
        header->setGeometry(left + m_columns.x[i], header->y(), std::max(next - m_columns.x[i], 1), header->height());
    }
    m_list->update();
    ShowDetails();
}

void CCheckPage::ShowDetails()
{
    m_details->clear();
    // One tab stop behind the widest label.
    const QFontMetrics metrics(m_details->font());
    int stop = 0;
    for (std::uint32_t id : {IDS_PATH, IDS_BUILT, IDS_FILE_VERSION, IDS_FILE_DESCRIPTION, IDS_COPYRIGHT,
                             IDS_PRODUCT_NAME, IDS_PRODUCT_VERSION}) {
        const std::string text = CheckerText(id);
        // Only the label before the tab counts; a text without a tab gives npos and is measured
        // whole.
        stop = std::max(stop, metrics.horizontalAdvance(QString::fromStdString(text.substr(0, text.find('\t')))));
    }
    mox::ui::setListTabStopPixels(m_details, stop + 8);
    for (const std::string& line : m_model.Details(m_list->currentIndex()))
        m_details->addItem(QString::fromStdString(line));
}

void CCheckPage::Reregister(int index)
{
    if (index <= 0 || index >= int(m_model.Rows().size()))
        return; // the main program's line registers nothing
    mox::ui::FileDialogOptions options;
    options.filter = "Modules (*.so)|*.so||";
    std::error_code ec;
    const std::filesystem::path path = m_model.Rows()[std::size_t(index)].FilePath();
    // The error_code form keeps a failed check from throwing; the dialog then opens without a set
    // directory. The module chosen there need not be the row's own.
    if (std::filesystem::exists(path, ec))
        options.directory = path.parent_path().string();
    const std::optional<std::string> chosen = mox::ui::dialogs().openFileName(this, options);
    if (!chosen || chosen->empty())
        return;
    const CCheckModel::Registration r = CCheckModel::Register(*chosen);
    mox::ui::dialogs().messageBox(this, r.text, r.caption, mox::ui::MB_OK);
    if (r.called)
        FillComponentList();
}
