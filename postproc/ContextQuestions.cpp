/*
 * Answers the settings' questions with the UI layer's dialogs and holds the one pointer to the
 * implementation in use for the whole process. Install switches that pointer and Current follows
 * it, so installed questions must outlive their use.
 */
#include "postproc/ContextQuestions.h"

#include "platform/ui/CommonDialogs.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/SettingChoiceDlg.h"

#include <QApplication>

namespace mox::postproc {
namespace {

class UiQuestions : public IContextQuestions {
public:
    bool CanAsk() override
    {
        // The cast gives null both without an application object and for a plain QCoreApplication,
        // which cannot show widgets.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        // Qt's offscreen and minimal platforms run a full QApplication that nobody sees, so a
        // dialog there would wait forever.
        const QString platform = QGuiApplication::platformName();
        return platform != "offscreen" && platform != "minimal";
    }
    std::optional<std::string> BrowseFolder(QWidget* parent, const std::string& title,
                                            const std::string& start) override
    {
        return ui::dialogs().browseForFolder(parent, title, start);
    }
    std::optional<std::string> OpenProfile(QWidget* parent, const std::string& start) override
    {
        ui::FileDialogOptions o;
        o.fileName = start;
        o.filter = ModuleResources::Instance().LoadString(IDS_PROFILE_FILTER).value_or("") + " (*.ini)|*.ini||";
        o.mustExist = true;
        return ui::dialogs().openFileName(parent, o);
    }
    std::optional<int> AskChoice(QWidget* parent, const CContextSetting& setting, bool allowCancel) override
    {
        CSettingChoiceDlg dlg(parent, setting, allowCancel);
        return dlg.DoModal();
    }
};

UiQuestions g_ui;
IContextQuestions* g_current = &g_ui;

} // namespace

IContextQuestions& IContextQuestions::Current() { return *g_current; }

void IContextQuestions::Install(IContextQuestions* questions) { g_current = questions ? questions : &g_ui; }

} // namespace mox::postproc
