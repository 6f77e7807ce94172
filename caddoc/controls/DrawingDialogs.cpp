/*
 * Hooks the dialog classes into the drawing document and the step viewer factory; the group code
 * and manage dialogs live only as long as the call that opens them.
 */
#include "caddoc/controls/DrawingDialogs.h"

#include "caddoc/controls/GroupCodesDlg.h"
#include "caddoc/controls/ManageDrawingsDlg.h"
#include "caddoc/controls/StepViewerDlg.h"
#include "caddoc/document/CadDoc60.h"

namespace mox::caddoc {

void installDrawingDialogs()
{
    CCadDoc60::Dialogs& dialogs = CCadDoc60::DrawingDialogs();
    dialogs.groupCodes = [](CCadDoc60& doc, long entityByEntity) {
        CGroupCodesDlg dialog(doc, entityByEntity);
        dialog.Run(nullptr);
    };
    dialogs.manageDrawings = [](CCadDoc60& doc, const std::string& start, long* changed) {
        CManageDrawingsDlg dialog(doc, start);
        const long n = dialog.Run(nullptr);
        // The count includes chosen files that then failed to load.
        if (changed)
            *changed = n;
    };
    stepViewerFactory() = &CStepViewerDlg::Open;
}

} // namespace mox::caddoc
