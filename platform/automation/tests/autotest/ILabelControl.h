#pragma once
// The hosted control of the test module AutoTestControl: a label whose text
// is a property.

#include "platform/automation/Dispatch.h"

namespace mox::autotest {

inline constexpr com::Guid CLSID_LabelControl{"{9B1F2C64-0E57-4C1B-9D0A-6F3E2A8B5C71}"};
inline constexpr const char* kLabelControlProgId = "AutoTest.LabelCtrl.1";

struct DLabelControl {
    static constexpr com::Guid iid{"{2D8E4A17-7C35-4E0B-A1F9-5B6C3D2E8F40}"};
    enum : com::DispId { Caption = 1 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::propGet<&T::GetCaption>(Caption, "Caption"),
                                                        com::propPut<&T::PutCaption>(Caption, "Caption"));
};

} // namespace mox::autotest
