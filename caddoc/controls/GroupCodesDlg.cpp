/*
 * Walks the selected entities of each loaded drawing, reads their groups again from the drawing
 * file and turns them into text rows for a list box. Create collects the rows before it builds the
 * dialog, so they exist even when the dialog cannot be built. One reader serves all drawings and
 * is reset after each entity it has read.
 */
#include "caddoc/controls/GroupCodesDlg.h"

#include "cad/DxfReader.h"
#include "cad/EntityAttributes.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/controls/DialogSupport.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "caddoc/document/DocLog.h"
#include "modkit/ModuleResources.h"
#include "platform/ui/TemplateDialog.h"

#include <QListWidget>

#include <cstdio>
#include <unordered_set>

namespace mox::caddoc {

namespace {

// No entity has this many groups; a file changed under the stored positions
// could otherwise be listed to its end.
constexpr int kMaxGroups = 100000;

} // namespace

CGroupCodesDlg::CGroupCodesDlg(CCadDoc60& document, long entityByEntity)
    : document_(document), entityByEntity_(entityByEntity)
{}

CGroupCodesDlg::~CGroupCodesDlg() = default;

std::vector<std::string> CGroupCodesDlg::ReadRows(const CCadDoc60& document, com::IDispatch* log)
{
    std::vector<std::string> rows;
    CDxfReader reader;
    for (const auto& d : document.Documents()) {
        CWalkState state;
        if (!d->StartIteration(state, true))
            continue;
        std::unordered_set<const CEntityAttributes*> seen;
        // Limits the log to one message per drawing, however many of its entities fail.
        bool reported = false;
        do {
            const auto* view = dynamic_cast<const CEntityView*>(state.entity);
            // Skips entities without a file position and those already met in this walk. In a
            // do-while, continue still evaluates the condition, so a skipped entity moves the walk
            // on.
            if (!view || view->FilePosition() <= 0 || !seen.insert(state.entity).second)
                continue;
            reader.SetPath(d->Path().c_str());
            int code = 0;
            const char* text = reader.ReadGroupAt(view->FilePosition(), &code);
            if (!text) {
                // The file is gone, unreadable or no longer holds an entity there.
                if (!reported)
                    LogText(log, 2, IDS_GC_REREAD, d->Path().c_str());
                reported = true;
                continue;
            }
            // The first group is already in text. Each later call passes the same position and
            // relies on the reader to go on to the next group until it returns null.
            for (int n = 0; text && n < kMaxGroups; ++n) {
                char row[32];
                // The code is padded to five columns: 10 becomes "10", three spaces and a tab.
                std::snprintf(row, sizeof row, "%-5d\t", code);
                rows.push_back(row + std::string(text));
                text = reader.ReadGroupAt(view->FilePosition(), &code);
            }
            reader.Reset();
        } while (d->NextInIteration(state, true));
    }
    return rows;
}

ui::TemplateDialog* CGroupCodesDlg::Create(QWidget* parent)
{
    rows_ = ReadRows(document_, document_.MsgLog());
    dialog_ = buildModuleDialog(IDD_GROUP_CODES, parent);
    if (!dialog_)
        return nullptr;
    // A template without the list still gives a dialog, just without rows.
    if (auto* list = qobject_cast<QListWidget*>(dialog_->control(IDC_GC_LIST))) {
        list->setFont(QFont(QStringLiteral("Monospace")));
        for (const std::string& r : rows_)
            list->addItem(QString::fromStdString(r));
    }
    return dialog_.get();
}

void CGroupCodesDlg::Run(QWidget* parent)
{
    if (Create(parent) && canWaitForUser())
        dialog_->exec();
}

} // namespace mox::caddoc
