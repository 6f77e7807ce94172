/*
 * Builds dialogs from the module's resource templates and decides, from the Qt platform name
 * unless an override is set, whether anybody can answer a modal one.
 */
#include "caddoc/controls/DialogSupport.h"

#include "modkit/ModuleResources.h"

#include <QGuiApplication>

namespace mox::caddoc {

namespace {
std::optional<bool> g_canWait;
}

std::unique_ptr<ui::TemplateDialog> buildModuleDialog(int id, QWidget* parent, const ui::DialogBuildOptions& options)
{
    const auto bytes = kit::ModuleResources::Instance().LoadData(res::ResType::Dialog, id);
    if (!bytes)
        return nullptr;
    // Copied because parent replaces whatever parent the caller's options carry.
    ui::DialogBuildOptions o = options;
    o.parent = parent;
    return ui::buildDialog(*bytes, o);
}

bool canWaitForUser()
{
    if (g_canWait)
        return *g_canWait;
    const QString platform = QGuiApplication::platformName();
    // An empty name, as before an application object exists, counts as no display.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void setCanWaitForUserForTesting(std::optional<bool> can) { g_canWait = can; }

} // namespace mox::caddoc
