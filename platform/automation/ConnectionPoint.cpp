/*
 * Connects event sources with their sinks. A source's container holds one connection point per
 * event interface; a host finds it by GUID through advise, which stores the sink under a new
 * cookie, and gives that cookie to unadvise later. fire then calls the stored sinks one after
 * another on the caller's thread.
 */
#include "platform/automation/ConnectionPoint.h"

namespace mox::com {

HRESULT ConnectionPoint::GetConnectionInterface(Guid* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    // putVoid stores the pointer unchecked, so a sink that answers iid_ must return an IDispatch,
    // as the Dispatch base does.
    ComPtr<IDispatch> d;
    // The sink may answer the event interface itself or plain IDispatch.
    if (failed(sink->QueryInterface(iid_, d.putVoid())) && failed(sink->QueryInterface(IDispatch::iid, d.putVoid())))
        return CONNECT_E_CANNOTCONNECT;
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped, as are cookies still in use.
    // Until then cookies rise, so the map's order is the order of advising.
    do {
        ++nextCookie_;
    } while (nextCookie_ == 0 || sinks_.count(nextCookie_));
    sinks_.emplace(nextCookie_, std::move(d));
    *cookie = nextCookie_;
    return S_OK;
}

// A second call with the same cookie erases nothing and gives CONNECT_E_NOCONNECTION.
HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) { return sinks_.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION; }

HRESULT ConnectionPoint::fire(DispId id, std::span<Variant> args)
{
    // A sink may unadvise (itself or others) while it is called: walk a copy
    // that keeps every sink alive until the event has been delivered.
    std::vector<ComPtr<IDispatch>> sinks;
    sinks.reserve(sinks_.size());
    for (const auto& [cookie, sink] : sinks_)
        sinks.push_back(sink);
    HRESULT result = S_OK;
    // A sink removed during the walk still gets this event; one added waits for the next. All
    // share args, so a later sink sees what an earlier one wrote.
    for (const auto& sink : sinks) {
        HRESULT h = sink->Invoke(id, DISPATCH_METHOD, args, nullptr);
        if (failed(h) && h != DISP_E_MEMBERNOTFOUND && result == S_OK)
            result = h;
    }
    return result;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(const Guid& iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    for (const auto& p : points_) {
        Guid g;
        p->GetConnectionInterface(&g);
        if (g == iid) {
            *point = ComPtr<IConnectionPoint>(p.get()).detach();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

ConnectionPoint& ConnectionPointContainer::addConnectionPoint(const Guid& eventIid)
{
    // The returned reference is to the object, not to the vector's slot, so adding further points
    // leaves it valid.
    points_.push_back(ConnectionPoint::create(eventIid));
    return *points_.back();
}

namespace {

HRESULT findPoint(IUnknown* source, const Guid& eventIid, ComPtr<IConnectionPoint>& point)
{
    if (!source)
        return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT h = source->QueryInterface(IConnectionPointContainer::iid, container.putVoid());
    if (failed(h))
        return h;
    return container->FindConnectionPoint(eventIid, point.put());
}

} // namespace

HRESULT advise(IUnknown* source, const Guid& eventIid, IUnknown* sink, std::uint32_t& cookie)
{
    cookie = 0;
    ComPtr<IConnectionPoint> point;
    HRESULT h = findPoint(source, eventIid, point);
    return failed(h) ? h : point->Advise(sink, &cookie);
}

HRESULT unadvise(IUnknown* source, const Guid& eventIid, std::uint32_t cookie)
{
    ComPtr<IConnectionPoint> point;
    HRESULT h = findPoint(source, eventIid, point);
    return failed(h) ? h : point->Unadvise(cookie);
}

} // namespace mox::com
