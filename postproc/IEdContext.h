#pragma once
// IEdContext: the context editor control (hosted by CLSID, class
// "MoxIF60.EdContext"). It lists the named contexts, creates, deletes and
// edits them and marks the default context.
//
//   Setup(BSTR name or null)       selects the entry of that name (case ignored), entry 0 when none;
//                                  null does nothing
//   GetName(BSTR*)                 name of the shown context; empty text for "Default Verhalten"
//   GetStatusDialogActivation(long*)  on-state of the status-dialog setting of the shown context
//   EditMode (property, long)      1: the settings list is shown and enabled; 0: hidden.
//                                  Get answers 1 with S_FALSE and put answers S_FALSE while the
//                                  control's window does not exist yet.

#include "platform/automation/Dispatch.h"

namespace mox::postproc {

struct IEdContext {
    static constexpr com::Guid iid{"{025E21EF-3EE5-4337-B527-1E5E2F047C38}"};
    enum : com::DispId { Setup = 1, GetName = 2, GetStatusDialogActivation = 3, EditMode = 4 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Setup>(Setup, "Setup"), com::method<&T::GetName>(GetName, "GetName"),
        com::method<&T::GetStatusDialogActivation>(GetStatusDialogActivation, "GetStatusDialogActivation"),
        com::propGet<&T::GetEditMode>(EditMode, "EditMode"), com::propPut<&T::PutEditMode>(EditMode, "EditMode"));
};

} // namespace mox::postproc
