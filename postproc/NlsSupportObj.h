#pragma once
// CNlsSupportObj: the automation class NlsSupport ("MoxIF60.NlsSupport").
// Activate(1) creates the module's language manager with its language
// thread, loads the language library MoxIf60<language>.res beside the module
// and makes it the source of the module's texts; Activate(0) goes back to the
// module's own texts and releases the manager. Failures are traced and
// ignored: both members always return S_OK.

#include "platform/automation/Object.h"
#include "postproc/INlsSupport.h"

namespace mox::postproc {

class CNlsSupportObj : public com::Object<CNlsSupportObj, com::Dispatch<CNlsSupportObj, INlsSupport>> {
public:
    com::HRESULT Activate(long bYes);
    com::HRESULT GetLanguageModuleHandle(long* lplHandle);
};

} // namespace mox::postproc
