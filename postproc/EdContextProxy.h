#pragma once
// EdContextProxy: typed calls to the context editor, one member per line of IEdContext's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "platform/automation/Proxy.h"
#include "postproc/IEdContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::postproc {

class EdContextProxy : public com::Proxy<EdContextProxy, IEdContext> {
public:
    using Proxy::Proxy;
    com::HRESULT Setup(std::optional<std::string> bstrCurrent) const
    {
        return call<&EdContextProxy::Setup>(bstrCurrent);
    }
    com::HRESULT GetName(std::string* lpbstrCurrent) const { return call<&EdContextProxy::GetName>(lpbstrCurrent); }
    com::HRESULT GetStatusDialogActivation(com::LongRef lpbOn) const
    {
        return call<&EdContextProxy::GetStatusDialogActivation>(lpbOn);
    }
    com::HRESULT GetEditMode(std::int32_t* pVal) const { return call<&EdContextProxy::GetEditMode>(pVal); }
    com::HRESULT PutEditMode(long newVal) const { return call<&EdContextProxy::PutEditMode>(newVal); }
};

} // namespace mox::postproc
