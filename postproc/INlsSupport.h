#pragma once
// INlsSupport: how the main program switches the module's texts to its
// language library (Activate 1 at start-up, 0 at shut-down) and finds the
// resources the module's texts and bitmaps come from.

#include "platform/automation/Dispatch.h"

namespace mox::postproc {

struct INlsSupport {
    static constexpr com::Guid iid{"{542126ED-1F6F-41F5-8EE5-AD8235B28743}"};
    enum : com::DispId { Activate = 1, GetLanguageModuleHandle = 2 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Activate>(Activate, "Activate"),
        com::method<&T::GetLanguageModuleHandle>(GetLanguageModuleHandle, "GetLanguageModuleHandle"));
};

} // namespace mox::postproc
