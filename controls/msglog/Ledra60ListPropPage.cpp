/*
 * Builds the property page's widget from a dialog template in the module's resources, and keeps it
 * for later calls. The first successful CreateWidget makes the dialog; later ones only move it to
 * the new parent while it still exists.
 */
#include "controls/msglog/Ledra60ListPropPage.h"

#include "modkit/ModuleTexts.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResId.h"
#include "platform/ui/TemplateDialog.h"

namespace mox::msglog {

namespace {
constexpr std::uint16_t kPageDialog = 200;
}

CLedra60ListPropPage::~CLedra60ListPropPage() { delete m_page.data(); }

QWidget* CLedra60ListPropPage::CreateWidget(QWidget* parent)
{
    if (m_page) {
        m_page->setParent(parent);
        return m_page.data();
    }
    const auto data =
        kit::loadModuleResource(res::ownModulePath(), static_cast<std::uint16_t>(res::ResType::Dialog), kPageDialog);
    // Nothing is stored when the resource is missing or can't be parsed, so the next call tries
    // the load again.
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
    m_page = dialog;
    return dialog;
}

} // namespace mox::msglog
