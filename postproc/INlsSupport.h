#pragma once
// INlsSupport of MoxIf60: how the main program switches the module's texts to
// its language library (Activate 1 at start-up, 0 at shut-down) and finds the
// resources the module's texts and bitmaps come from. Members as in every
// module (modkit/NlsSupport.h); the interface identifier is the module's own.

#include "modkit/NlsSupport.h"

namespace mox::postproc {

struct INlsSupport : kit::NlsSupportMembers {
    static constexpr com::Guid iid{"{542126ED-1F6F-41F5-8EE5-AD8235B28743}"};
};

} // namespace mox::postproc
