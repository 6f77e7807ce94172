#include "modkit/DialogPropPage.h"

#include "modkit/ModuleTexts.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResId.h"
#include "platform/system/OwnModule.h"
#include "platform/ui/TemplateDialog.h"

namespace mox::kit {

QWidget* buildModuleDialogPage(std::uint16_t dialogId, QWidget* parent)
{
    const auto data =
        loadModuleResource(sys::OwnModulePath(), static_cast<std::uint16_t>(res::ResType::Dialog), dialogId);
    if (!data)
        return nullptr;
    const std::optional<ui::DialogTemplate> page = ui::parseDialogTemplate(*data);
    if (!page)
        return nullptr;
    ui::DialogBuildOptions options;
    options.parent = parent;
    auto* dialog = new ui::TemplateDialog(*page, options);
    // A page lives inside its host's frame, not as a window of its own.
    dialog->setWindowFlags(Qt::Widget);
    return dialog;
}

} // namespace mox::kit
