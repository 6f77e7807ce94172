#pragma once
// ICadInfo60: the drawing information control's automation interface, as far
// as its clients call it.

#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

struct ICadInfo60 {
    static constexpr com::Guid iid{"{60509526-99A1-4F35-B9C1-BBC310782B25}"};
    enum : com::DispId { Window = -515, InstanceHandle = 1, Reset = 2 };
};

} // namespace mox::caddoc
