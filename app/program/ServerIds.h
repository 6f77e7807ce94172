#pragma once
// What the main program calls of the server modules that are not in its own
// tree: class names of the hosted controls and plain objects, and the DISPIDs
// of the profile editor and context editor interfaces that the frame, the
// views and the dialogs use.

#include "platform/automation/Dispatch.h"

namespace mox::app {

// Hosted controls, created by class (the drawing view, the profile editor and
// the context editor by their registered names).
inline constexpr const char* kCadViewControl = "FIGURA60.CadView60Ctrl.1";
inline constexpr const char* kCadInfoControl = "{9C7A65CD-5E24-4BE5-8D8A-FB4EC6CF41D7}";
inline constexpr const char* kMsgListControl = "{25A1DC76-A956-47E3-A1B4-CDFB5D6CBCEB}";
inline constexpr const char* kEdProfileControl = "MoxIF60.EdProfile.1";
inline constexpr const char* kEdContextControl = "MoxIF60.EdContext.1";

inline constexpr const char* kMsgLogProgId = "Ledra60.MsgLog";
inline constexpr const char* kCadDocProgId = "Figura60.CadDoc60";
inline constexpr const char* kCadNlsProgId = "Figura60.NlsSupport";
inline constexpr const char* kMoxIfNlsProgId = "MoxIf60.NlsSupport";
inline constexpr const char* kMoxIfContextProgId = "MoxIf60.Context";
inline constexpr const char* kArborProgId = "ARBOR60.Arbor60Ctrl.1";

struct EdProfileIds {
    enum : com::DispId {
        Reset = 1, SaveProfile = 2, NewProfile = 4, SaveAsProfile = 5, SetCadDoc60 = 6, GetTitle = 12,
        GetFile = 13, LoadProfileDialog = 14, LoadProfile = 15, Setup = 16, SetDefaultProfile = 17, Edit = 19,
    };
};

struct EdContextIds {
    enum : com::DispId { Setup = 1, GetName = 2 };
};

struct CadViewIds {
    enum : com::DispId { SelectPoint = 1 };
};

struct CadViewEventIds {
    enum : com::DispId { BtnClick = 2 };
};

} // namespace mox::app
