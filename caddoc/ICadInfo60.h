/*
 * Maps three members of the information control to DISPIDs and to the functions of a class T,
 * which CadInfo60Proxy mirrors on the client side.
 */
#pragma once
// ICadInfo60: the drawing information control's automation interface, and
// its event interface _ICadInfo60Events (no members).

#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

struct ICadInfo60 {
    static constexpr com::Guid iid{"{60509526-99A1-4F35-B9C1-BBC310782B25}"};
    // Window is negative because Automation reserves negative DISPIDs for standard members; the
    // control's own members count up from 1.
    enum : com::DispId { Window = -515, InstanceHandle = 1, Reset = 2 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::propGet<&T::GetWindow>(Window, "Window"),
                                                        com::propGet<&T::GetInstanceHandle>(InstanceHandle,
                                                                                            "InstanceHandle"),
                                                        com::method<&T::Reset>(Reset, "Reset"));
};

struct ICadInfo60Events {
    static constexpr com::Guid iid{"{3D8E2A61-5B0C-4F7A-9E14-C2A7B90D6E58}"};
};

} // namespace mox::caddoc
