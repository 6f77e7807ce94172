#pragma once
// INlsSupport of the CAD drawing module: switches the module's language
// support on and off and names its current resource module. Members as in
// every module (modkit/NlsSupport.h); the interface identifier is the
// module's own.

#include "modkit/NlsSupport.h"

namespace mox::caddoc {

struct INlsSupport : kit::NlsSupportMembers {
    static constexpr com::Guid iid{"{4F1516E5-8C11-43BD-9562-81A2D6CE1363}"};
};

} // namespace mox::caddoc
