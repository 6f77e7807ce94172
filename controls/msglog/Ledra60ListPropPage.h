#pragma once
// The message-list control's property page: a placeholder without
// properties, its dialog 200 built from the module's language library.

#include "modkit/DialogPropPage.h"

namespace mox::msglog {

using CLedra60ListPropPage = kit::CDialogPropPage<200>;

} // namespace mox::msglog
