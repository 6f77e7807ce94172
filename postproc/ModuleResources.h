#pragma once
// The resources MoxIf60's texts, dialogs and combo entries come from: the
// module kit's (modkit/ModuleResources.h).

#include "modkit/ModuleResources.h"

namespace mox::postproc {

using ModuleResources = kit::ModuleResources;

} // namespace mox::postproc
