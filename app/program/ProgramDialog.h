#pragma once
// A dialog of the program built from its template in the current resources
// (the language library, or the program's own with "NoNLS").

#include "platform/ui/TemplateDialog.h"

#include <memory>
#include <string>

namespace mox::app {

// Null when the template is missing or does not parse (the reason in error).
std::unique_ptr<ui::TemplateDialog> BuildProgramDialog(int templateId, QWidget* parent, std::string* error = nullptr,
                                                       ui::DialogBuildOptions options = {});

} // namespace mox::app
