#pragma once
// INlsSupport of the CAD drawing module: switches the module's language
// support on and off and names its current resource module.

#include "caddoc/Figura60Ids.h"
#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

struct INlsSupport {
    static constexpr com::Guid iid{"{4F1516E5-8C11-43BD-9562-81A2D6CE1363}"};
    enum : com::DispId { Activate = 1, GetLanguageModuleHandle = 2 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Activate>(Activate, "Activate"),
        com::method<&T::GetLanguageModuleHandle>(GetLanguageModuleHandle, "GetLanguageModuleHandle"));
};

} // namespace mox::caddoc
