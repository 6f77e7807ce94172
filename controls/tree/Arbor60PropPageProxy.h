#pragma once
// Arbor60PropPageProxy: typed calls to the tree control's property page, one member per line of DArbor60PropPage's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "controls/tree/DArbor60.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::tree {

class Arbor60PropPageProxy : public com::Proxy<Arbor60PropPageProxy, DArbor60PropPage> {
public:
    using Proxy::Proxy;
    com::HRESULT SetObject(com::IDispatch* control) const { return call<&Arbor60PropPageProxy::SetObject>(control); }
    com::HRESULT Apply() const { return call<&Arbor60PropPageProxy::Apply>(); }
};

} // namespace mox::tree
