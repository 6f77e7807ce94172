#pragma once
// Events: an object exposes an event interface (by its GUID) through a
// connection point; hosts Advise a sink (an IDispatch) and get a cookie,
// Unadvise with it. Firing calls every sink's Invoke synchronously with the
// event's DISPID and parameters; by-reference parameters let a sink write
// back into the firing object's storage during the call.
//
// Source side:
//   class CArbor60 : public com::Object<CArbor60, com::Dispatch<CArbor60, DArbor60>,
//                                       com::ConnectionPointContainer> {
//       com::ConnectionPoint& events_ = addConnectionPoint(DArbor60Events::iid);
//       ... events_.fire(DArbor60Events::InplaceEditScrollField, lData, lId, lDirection,
//                        com::Variant::byRef(&field), com::Variant::byRef(&ok));
//   };
// Host side:
//   std::uint32_t cookie = 0;
//   com::advise(control, DArbor60Events::iid, sink, cookie);   // sink: an IDispatch with the event table
//   ...
//   com::unadvise(control, DArbor60Events::iid, cookie);

#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace mox::com {

struct IConnectionPoint : IUnknown {
    static constexpr Guid iid{"{FDA26AC8-C46C-45C2-9B69-9906A4CE4302}"};
    using Parent = IUnknown;

    virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
    // The sink must answer IDispatch; *cookie (never 0) names the connection.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that names no connection.
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr Guid iid{"{26E48794-9C45-4B9D-AE4A-B30BCBBAA35F}"};
    using Parent = IUnknown;

    // CONNECT_E_NOCONNECTION when the object has no such event interface.
    virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// The connection point of one event interface; owned by its container.
class ConnectionPoint : public Object<ConnectionPoint, IConnectionPoint> {
public:
    explicit ConnectionPoint(const Guid& eventIid) : iid_(eventIid) {}

    HRESULT GetConnectionInterface(Guid* iid) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;

    // Calls event `id` on every sink, in the order they were advised. A sink
    // that does not know the event (DISP_E_MEMBERNOTFOUND) is passed over;
    // the first other failure is returned after every sink was called.
    HRESULT fire(DispId id, std::span<Variant> args);
    template <class... A>
    HRESULT fire(DispId id, A&&... args)
    {
        std::array<Variant, sizeof...(A)> v{Variant(std::forward<A>(args))...};
        return fire(id, std::span<Variant>(v));
    }
    std::size_t sinkCount() const { return sinks_.size(); }

private:
    Guid iid_;
    std::map<std::uint32_t, ComPtr<IDispatch>> sinks_;
    std::uint32_t nextCookie_ = 0;
};

// Implements IConnectionPointContainer; the derived object adds one
// connection point per event interface it fires.
class ConnectionPointContainer : public IConnectionPointContainer {
public:
    using Interface = IConnectionPointContainer;

    HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) override;

protected:
    ConnectionPoint& addConnectionPoint(const Guid& eventIid);
    ~ConnectionPointContainer() = default;

private:
    std::vector<ComPtr<ConnectionPoint>> points_;
};

// Host helpers: find the object's connection point for `eventIid` and (un)advise the sink.
HRESULT advise(IUnknown* source, const Guid& eventIid, IUnknown* sink, std::uint32_t& cookie);
HRESULT unadvise(IUnknown* source, const Guid& eventIid, std::uint32_t cookie);

} // namespace mox::com
