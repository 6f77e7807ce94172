#pragma once
// CNlsSupportObj: the class behind "Figura60.NlsSupport". Activate (1) runs the
// module's language protocol (language manager with its thread, the module's
// language library, the current resource module, the listener); Activate (0)
// undoes it. Failures are traced and swallowed; both members answer S_OK.

#include "caddoc/INlsSupport.h"
#include "platform/automation/Object.h"

namespace mox::caddoc {

class CNlsSupportObj : public com::Object<CNlsSupportObj, com::Dispatch<CNlsSupportObj, INlsSupport>> {
public:
    com::HRESULT Activate(long bYes);
    com::HRESULT GetLanguageModuleHandle(long* lphModule);

    // Whether the module's language support is active (module-wide).
    static bool IsActive();
};

} // namespace mox::caddoc
