#include "translate/WriteDlg.h"

#include "translate/CopyFileContents.h"
#include "translate/LibraryInUse.h"
#include "translate/ModuleRow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QVBoxLayout>

namespace mox::translate {

int CWriteDlg::WriteModule(CModuleRow& module, bool toOther)
{
    if (!module.IsPaired())
        return kWriteOk;
    lines_.push_back(module.LibraryPath());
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
    lines_.back() = module.LibraryPath() + " " + WriteResultText(result);
    return result;
}

void CWriteDlg::Run()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return; // nobody could press OK
    QDialog dialog(owner_);
    dialog.setWindowTitle(QString::fromUtf8("Resource DLL('s) schreiben ..."));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (const std::string& line : lines_)
        list->addItem(QString::fromStdString(line));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(420, 180);
    dialog.exec();
}

} // namespace mox::translate
