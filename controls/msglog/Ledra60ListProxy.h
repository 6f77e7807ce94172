#pragma once
// Ledra60ListProxy: typed calls to the message-list control, one member per line of DLedra60List's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "controls/msglog/DLedra60List.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <string>

namespace mox::msglog {

class Ledra60ListProxy : public com::Proxy<Ledra60ListProxy, DLedra60List> {
public:
    using Proxy::Proxy;
    com::HRESULT AddMessage(short nType, const std::string& szMessage, short nMarkLine, short nMarkChar, long hSource,
                            long lSource, std::int32_t* result) const
    {
        return call<&Ledra60ListProxy::AddMessage>(nType, szMessage, nMarkLine, nMarkChar, hSource, lSource, result);
    }
    com::HRESULT DelMessage(long lIndex, std::int32_t* result) const
    {
        return call<&Ledra60ListProxy::DelMessage>(lIndex, result);
    }
    com::HRESULT DelContent() const { return call<&Ledra60ListProxy::DelContent>(); }
    com::HRESULT GetMessage(long lIndex, std::int32_t* result) const
    {
        return call<&Ledra60ListProxy::GetMessage>(lIndex, result);
    }
    com::HRESULT GetSelectedMessage(std::int32_t* result) const
    {
        return call<&Ledra60ListProxy::GetSelectedMessage>(result);
    }
    com::HRESULT AboutBox() const { return call<&Ledra60ListProxy::AboutBox>(); }
};

} // namespace mox::msglog
