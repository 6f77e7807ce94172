#pragma once
// What the module's dialogs share: building a dialog from the module's
// current resources, and whether anybody can answer one.

#include "platform/ui/TemplateDialog.h"

#include <memory>
#include <optional>

namespace mox::caddoc {

// The dialog `id` of the module's resources (its language library once
// attached); null when it is missing or damaged.
std::unique_ptr<ui::TemplateDialog> buildModuleDialog(int id, QWidget* parent,
                                                      const ui::DialogBuildOptions& options = {});

// False without a display (offscreen, minimal): nobody can press a button,
// so no dialog runs modally and no step waits. Tests may decide.
bool canWaitForUser();
void setCanWaitForUserForTesting(std::optional<bool> can);

} // namespace mox::caddoc
