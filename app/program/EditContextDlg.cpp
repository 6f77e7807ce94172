#include "app/program/EditContextDlg.h"

#include "app/program/FrameDocument.h"
#include "app/program/Mox5Ids.h"
#include "app/program/ProgramDialog.h"
#include "app/program/ServerIds.h"
#include "postproc/EdContextProxy.h"
#include "postproc/IEdContext.h"

namespace mox::app {

CEditContextDlg::CEditContextDlg(QWidget* parent, CFrameDocument* document)
    : document_(document), dialog_(BuildProgramDialog(IDD_EDIT_CONTEXT, parent))
{
    if (!dialog_)
        return;
    if (!control_.Create(kEdContextControl, dialog_.get(), 1, "EdContext", "MoxIF60.DLL"))
        return;
    // The control fills the dialog down to the button, with the button's margin around it.
    QWidget* button = dialog_->control(2);
    QRect area = dialog_->rect();
    if (button) {
        const int margin = area.right() - button->geometry().right();
        area = QRect(QPoint(margin, margin), QPoint(button->geometry().right(), button->geometry().top() - margin));
    }
    control_.Widget()->setGeometry(area);
    std::string name;
    if (document_)
        document_->GetContextName(name);
    postproc::EdContextProxy(control_.Dispatch()).Setup(name);
}

CEditContextDlg::~CEditContextDlg()
{
    // The context chosen in the editor is applied, also when nothing changed.
    std::string name;
    if (control_.IsCreated() && com::succeeded(postproc::EdContextProxy(control_.Dispatch()).GetName(&name))
        && document_)
        document_->SelectContext(name);
    control_.Release();
}

} // namespace mox::app
