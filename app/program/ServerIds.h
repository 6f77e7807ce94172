#pragma once
// The classes of the server modules that the main program hosts or creates.
// The members it calls come from the modules' interface headers.

#include "caddoc/Figura60Ids.h"
#include "controls/msglog/DLedra60List.h"
#include "postproc/MoxIf60Classes.h"

#include <string>

namespace mox::app {

// Hosted controls, created by class identifier.
inline const std::string kCadViewControl = caddoc::CLSID_CadView60Ctrl.toString();
inline const std::string kCadInfoControl = caddoc::CLSID_CadInfo60Ctrl.toString();
inline const std::string kMsgListControl = msglog::CLSID_Ledra60List.toString();
inline const std::string kEdProfileControl = postproc::kEdProfileClass.clsid.toString();
inline const std::string kEdContextControl = postproc::kEdContextClass.clsid.toString();

inline constexpr const char* kMsgLogProgId = "Ledra60.MsgLog";
inline constexpr const char* kCadDocProgId = "Figura60.CadDoc60";
inline constexpr const char* kCadNlsProgId = "Figura60.NlsSupport";
inline constexpr const char* kMoxIfNlsProgId = "MoxIf60.NlsSupport";
inline constexpr const char* kMoxIfContextProgId = "MoxIf60.Context";
inline constexpr const char* kArborProgId = "ARBOR60.Arbor60Ctrl.1";

} // namespace mox::app
