#pragma once
// Receiving events in a host without writing a sink class: the event
// interface's table is bound to the host's own member functions.
//
//   class CEdProfile {                       // hosts a tree control
//       HRESULT OwnerSelectChanged(long lpAr60SC);
//       ...
//       com::EventConnection<CEdProfile, DArbor60Events> treeEvents_;
//   };
//   treeEvents_.connect(tree.get(), *this);  // advises; the destructor (or disconnect) unadvises
//
// The event interface's table is written against the sink class T
// (`com::method<&T::OwnerSelectChanged>(...)`); here T is the host, which
// needs a member for every event of the table.

#include "platform/automation/ConnectionPoint.h"

namespace mox::com {

// An IDispatch that hands the events of interface Desc to a Host object.
template <class Host, class Desc>
class EventSink : public Object<EventSink<Host, Desc>, IDispatch> {
public:
    explicit EventSink(Host& host) : host_(&host) {}

    HRESULT GetIDsOfNames(std::string_view name, DispId* id) override
    {
        return idOfName(Desc::template table<Host>, name, id);
    }
    HRESULT Invoke(DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        // The source may still hold the sink after the host is gone.
        if (!host_)
            return E_UNEXPECTED;
        return invokeTable(Desc::template table<Host>, memberKeys<Desc::template table<Host>>, *host_, id, flags, args,
                           result);
    }
    void detach() { host_ = nullptr; }

private:
    Host* host_;
};

// One advised connection from a source's event interface Desc to a host; ends on destruction.
template <class Host, class Desc>
class EventConnection {
public:
    EventConnection() = default;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    ~EventConnection() { disconnect(); }

    // Advises a sink for `host` on `source` (after ending a previous connection).
    HRESULT connect(IUnknown* source, Host& host)
    {
        disconnect();
        auto sink = EventSink<Host, Desc>::create(host);
        std::uint32_t cookie = 0;
        HRESULT h = advise(source, Desc::iid, sink->identity(), cookie);
        if (failed(h)) {
            sink->detach();
            return h;
        }
        source_ = source;
        sink_ = sink;
        cookie_ = cookie;
        return S_OK;
    }
    void disconnect()
    {
        if (!sink_)
            return;
        unadvise(source_.get(), Desc::iid, cookie_);
        sink_->detach();
        sink_.reset();
        source_.reset();
        cookie_ = 0;
    }
    bool connected() const { return sink_ != nullptr; }

private:
    ComPtr<IUnknown> source_; // kept so that unadvising always reaches it
    ComPtr<EventSink<Host, Desc>> sink_;
    std::uint32_t cookie_ = 0;
};

} // namespace mox::com
