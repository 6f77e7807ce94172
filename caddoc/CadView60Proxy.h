#pragma once
// CadView60Proxy: typed calls to the drawing view control, one member per line of DCadView60's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "caddoc/DCadView60.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::caddoc {

class CadView60Proxy : public com::Proxy<CadView60Proxy, DCadView60> {
public:
    using Proxy::Proxy;
    com::HRESULT GetColorBackground(std::int32_t* pVal) const
    {
        return call<&CadView60Proxy::GetColorBackground>(pVal);
    }
    com::HRESULT PutColorBackground(long newVal) const { return call<&CadView60Proxy::PutColorBackground>(newVal); }
    com::HRESULT GetColorZeropoint(std::int32_t* pVal) const { return call<&CadView60Proxy::GetColorZeropoint>(pVal); }
    com::HRESULT PutColorZeropoint(long newVal) const { return call<&CadView60Proxy::PutColorZeropoint>(newVal); }
    com::HRESULT SelectPoint(short nX, short nY) const { return call<&CadView60Proxy::SelectPoint>(nX, nY); }
    com::HRESULT SelectPointInDocuments(com::Variant* lpvarDocuments, short nX, short nY) const
    {
        return call<&CadView60Proxy::SelectPointInDocuments>(lpvarDocuments, nX, nY);
    }
    com::HRESULT SetCadDoc60(long hCadDoc60) const { return call<&CadView60Proxy::SetCadDoc60>(hCadDoc60); }
    com::HRESULT Perform(short nCmd, short nStatus) const { return call<&CadView60Proxy::Perform>(nCmd, nStatus); }
    com::HRESULT ActivateGrip(long hItemOn, long hItemOff, short nOnOffMode, std::int32_t* pVal) const
    {
        return call<&CadView60Proxy::ActivateGrip>(hItemOn, hItemOff, nOnOffMode, pVal);
    }
    com::HRESULT AboutBox() const { return call<&CadView60Proxy::AboutBox>(); }
};

} // namespace mox::caddoc
