#pragma once
// NlsSupportProxy: typed calls to a module's language support (the members of every module's INlsSupport), one member per line of NlsSupportMembers's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "modkit/NlsSupport.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::kit {

class NlsSupportProxy : public com::Proxy<NlsSupportProxy, NlsSupportMembers> {
public:
    using Proxy::Proxy;
    com::HRESULT Activate(long bYes) const { return call<&NlsSupportProxy::Activate>(bYes); }
    com::HRESULT GetLanguageModuleHandle(com::LongRef lphModule) const
    {
        return call<&NlsSupportProxy::GetLanguageModuleHandle>(lphModule);
    }
};

} // namespace mox::kit
