#include "translate/WriteDlg.h"

#include "platform/ui/TemplateDialog.h"
#include "translate/CopyFileContents.h"
#include "translate/Glossa60Ids.h"
#include "translate/LibraryInUse.h"
#include "translate/ModuleRow.h"
#include "translate/ToolResources.h"

#include <QGuiApplication>
#include <QListWidget>

namespace mox::translate {

namespace {

bool hasDisplay() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

} // namespace

CWriteDlg::CWriteDlg(QWidget* owner, const CToolResources* resources) : owner_(owner)
{
    if (!resources)
        return;
    ui::DialogBuildOptions options;
    options.parent = owner;
    dialog_ = resources->BuildDialog(IDD_WRITE, options);
    if (!dialog_)
        return;
    list_ = qobject_cast<QListWidget*>(dialog_->control(IDC_WRITE_LIST));
    // Shown over the main dialog while the modules are written; input only in Run.
    if (hasDisplay())
        dialog_->show();
}

CWriteDlg::~CWriteDlg() = default;

void CWriteDlg::SetLastLine(const std::string& line)
{
    lines_.back() = line;
    if (list_ && list_->count() > 0)
        list_->item(list_->count() - 1)->setText(QString::fromStdString(line));
}

int CWriteDlg::WriteModule(CModuleRow& module, bool toOther)
{
    if (!module.IsPaired())
        return kWriteOk;
    lines_.push_back(module.LibraryPath());
    if (list_)
        list_->addItem(QString::fromStdString(module.LibraryPath()));
    int result = kWriteOk;
    if (!toOther) {
        result = module.WriteResources(module.LibraryPath());
    } else {
        // Into another library: an existing file that no module of this
        // process uses; the previous library is copied there first, and only
        // a successful copy moves the pairing.
        const std::string chosen = module.ChooseLibrary(false, {}, owner_);
        if (chosen.empty() || IsLoadedInProcess(chosen))
            result = kWriteUpdate; // no update begun: nothing can be written
        else if (CopyFileContents(module.LibraryPath(), chosen, owner_) != 0)
            result = kWriteOpen;
        else
            result = module.WriteResources(chosen);
        if (result != kWriteUpdate && result != kWriteOpen)
            module.SetLibraryPath(chosen); // the rows and their translations stay
    }
    SetLastLine(module.LibraryPath() + " " + WriteResultText(result));
    return result;
}

void CWriteDlg::Run()
{
    if (dialog_ && hasDisplay())
        dialog_->exec();
}

} // namespace mox::translate
