#pragma once
// CadInfo60Proxy: typed calls to the information control, one member per line of ICadInfo60's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "caddoc/ICadInfo60.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::caddoc {

class CadInfo60Proxy : public com::Proxy<CadInfo60Proxy, ICadInfo60> {
public:
    using Proxy::Proxy;
    com::HRESULT GetWindow(std::int32_t* pVal) const { return call<&CadInfo60Proxy::GetWindow>(pVal); }
    com::HRESULT GetInstanceHandle(std::int32_t* pVal) const { return call<&CadInfo60Proxy::GetInstanceHandle>(pVal); }
    com::HRESULT Reset() const { return call<&CadInfo60Proxy::Reset>(); }
};

} // namespace mox::caddoc
