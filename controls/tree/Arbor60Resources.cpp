/*
 * Fetches the control's resources by number and runs its about box. Lookups start from this
 * module's own path, so they do not depend on which program hosts the control.
 */
#include "controls/tree/Arbor60Resources.h"

#include "modkit/ModuleTexts.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/system/OwnModule.h"
#include "platform/ui/TemplateDialog.h"

namespace mox::tree {

std::optional<std::vector<std::uint8_t>> loadArbor60Resource(res::ResType type, std::uint16_t id)
{
    return kit::loadModuleResource(sys::OwnModulePath(), static_cast<std::uint16_t>(type), id);
}

std::optional<std::string> loadArbor60String(std::uint16_t id)
{
    return kit::loadModuleString(sys::OwnModulePath(), id);
}

// Shows nothing, and reports nothing, when the dialog is missing or cannot be built; otherwise
// returns only after the box is closed.
void showAboutBox(QWidget* parent)
{
    const auto bytes = loadArbor60Resource(res::ResType::Dialog, IDD_ABOUTBOX_ARBOR60);
    if (!bytes)
        return;
    ui::DialogBuildOptions options;
    options.parent = parent;
    auto dialog = ui::buildDialog(*bytes, options);
    if (dialog)
        dialog->exec();
}

} // namespace mox::tree
