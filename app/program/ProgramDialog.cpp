/*
 * Builds a program dialog by finding its template in the module's resources and handing the bytes
 * to the toolkit-side builder, which fills in error itself.
 */
#include "app/program/ProgramDialog.h"

#include "app/program/Mox5Resources.h"

namespace mox::app {

std::unique_ptr<ui::TemplateDialog> BuildProgramDialog(int templateId, QWidget* parent, std::string* error,
                                                       ui::DialogBuildOptions options)
{
    constexpr std::uint16_t RT_DIALOG = 5;
    const auto data =
        ModuleResources::Instance().LoadData(res::ResId(RT_DIALOG), res::ResId(static_cast<std::uint16_t>(templateId)));
    if (!data) {
        if (error)
            *error = "dialog template " + std::to_string(templateId) + " is missing";
        return nullptr;
    }
    // The parent argument replaces whatever parent the caller's options carried.
    options.parent = parent;
    return ui::buildDialog(*data, options, error);
}

} // namespace mox::app
