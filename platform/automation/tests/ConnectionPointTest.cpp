/*
 * Checks the event path from a source object to the sinks advised on it. Source fires an event
 * whose last two arguments refer to the caller's variables; an advised sink gets it through its
 * dispatch table and writes its answer through those references, so a test reads the outcome in
 * its own locals. advise gives out a cookie, and unadvise needs that cookie to end the connection.
 * The last test puts a plain struct in the place of a COM sink by means of EventConnection.
 */
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/EventSink.h"

#include <functional>

#include <gtest/gtest.h>

using namespace mox::com;

namespace {

// An event interface shaped like a tree control's: a by-reference field and flag the host writes.
struct IScrollEvents {
    static constexpr Guid iid{"{F060E18B-EF1C-4321-939F-A89EDE284568}"};
    // KeyDown has an id but no line in the table below, so a sink of this interface has no member
    // for it; the test of unhandled events relies on that.
    enum : DispId { ScrollField = 9, KeyDown = 12 };
    template <class T>
    static constexpr auto table = dispatchTable<T>(method<&T::ScrollField>(ScrollField, "ScrollField"));
};

// Only the id is used: Source adds no connection point for it, so advising on it has to fail.
struct IOther {
    static constexpr Guid iid{"{F2621490-A669-4422-9441-70B624B55946}"};
};

class Source : public Object<Source, ConnectionPointContainer> {
public:
    ConnectionPoint& events = addConnectionPoint(IScrollEvents::iid);

    // Fires ScrollField as a control does: the record fields live here, the host writes them.
    HRESULT scroll(long direction, std::int32_t& field, std::int32_t& ok)
    {
        // The arguments stand in the order of Sink::ScrollField, which refuses other values than
        // 100 and 7. The references are to 32-bit integers, the automation long, although the
        // member takes long*.
        return events.fire(IScrollEvents::ScrollField, 100L, 7L, direction, Variant::byRef(&field),
                           Variant::byRef(&ok));
    }
};

class Sink : public Object<Sink, Dispatch<Sink, IScrollEvents>> {
public:
    int calls = 0;
    // Factor on the direction; different steps show in the sum which sinks have run.
    long step = 1;
    // Run inside ScrollField after the values are written, so a test can change connections in
    // mid-event. Tested before the call, since calling an empty std::function throws.
    std::function<void()> during;
    HRESULT ScrollField(long lData, long lId, long lDirection, long* lplField, long* lpbOk)
    {
        // Counted before the arguments are checked, so calls == 0 proves that the dispatcher never
        // reached the member.
        ++calls;
        if (lData != 100 || lId != 7)
            return E_INVALIDARG;
        *lplField += lDirection * step;
        *lpbOk = 1;
        if (during)
            during();
        return S_OK;
    }
};

class ConnectionPointTest : public ::testing::Test {
protected:
    ComPtr<Source> source = Source::create();
    ComPtr<Sink> sink = Sink::create();
    ComPtr<Sink> second = Sink::create();
};

TEST_F(ConnectionPointTest, AdvisedSinksAreCalledInTurnAndWriteThroughReferences)
{
    std::uint32_t c1 = 0, c2 = 0;
    ASSERT_EQ(advise(source->identity(), IScrollEvents::iid, sink->identity(), c1), S_OK);
    second->step = 10;
    ASSERT_EQ(advise(source->identity(), IScrollEvents::iid, second->identity(), c2), S_OK);
    EXPECT_NE(c1, 0u);
    EXPECT_NE(c1, c2);

    std::int32_t field = 3, ok = 0;
    // The first sink makes 3 + 1 * 1 = 4, the second 4 + 1 * 10 = 14.
    EXPECT_EQ(source->scroll(+1, field, ok), S_OK);
    EXPECT_EQ(field, 14); // each sink saw the value the one before wrote
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(second->calls, 1);

    EXPECT_EQ(unadvise(source->identity(), IScrollEvents::iid, c1), S_OK);
    // Only the second sink is left: 14 - 1 * 10 = 4.
    EXPECT_EQ(source->scroll(-1, field, ok), S_OK);
    EXPECT_EQ(field, 4);
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(unadvise(source->identity(), IScrollEvents::iid, c1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(unadvise(source->identity(), IScrollEvents::iid, 0), CONNECT_E_NOCONNECTION);
}

TEST_F(ConnectionPointTest, FiringWithoutSinksDoesNothing)
{
    std::int32_t field = 3, ok = 0;
    // No sink means no failure, so S_OK does not tell a source that anyone answered.
    EXPECT_EQ(source->scroll(+1, field, ok), S_OK);
    EXPECT_EQ(field, 3);
    EXPECT_EQ(source->events.sinkCount(), 0u);
}

TEST_F(ConnectionPointTest, SinkMayUnadviseWhileCalled)
{
    std::uint32_t c1 = 0, c2 = 0;
    advise(source->identity(), IScrollEvents::iid, sink->identity(), c1);
    advise(source->identity(), IScrollEvents::iid, second->identity(), c2);
    // The first sink drops both connections and its own last outside reference.
    sink->during = [&] {
        // Both connections go while fire is still busy with the first sink; a loop over the live
        // list would miss the second one.
        unadvise(source->identity(), IScrollEvents::iid, c1);
        unadvise(source->identity(), IScrollEvents::iid, c2);
    };
    std::int32_t field = 0, ok = 0;
    EXPECT_EQ(source->scroll(+1, field, ok), S_OK);
    EXPECT_EQ(second->calls, 1); // this event still reaches every sink advised when it was fired
    EXPECT_EQ(source->events.sinkCount(), 0u);
    EXPECT_EQ(source->scroll(+1, field, ok), S_OK);
    EXPECT_EQ(sink->calls, 1);
}

TEST_F(ConnectionPointTest, RefusesUnknownInterfacesAndSinksWithoutIDispatch)
{
    // Starts at a value other than 0, so the check below shows that a refused advise clears it.
    std::uint32_t cookie = 5;
    EXPECT_EQ(advise(source->identity(), IOther::iid, sink->identity(), cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cookie, 0u);
    // Source has no Dispatch base to receive events through. Here the connection point exists and
    // the sink is refused; above, the point itself was missing.
    ComPtr<Source> notASink = Source::create();
    EXPECT_EQ(advise(source->identity(), IScrollEvents::iid, notASink->identity(), cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(advise(source->identity(), IScrollEvents::iid, nullptr, cookie), E_POINTER);
    // An object without connection points.
    EXPECT_EQ(advise(sink->identity(), IScrollEvents::iid, sink->identity(), cookie), E_NOINTERFACE);
}

TEST_F(ConnectionPointTest, EventsTheSinkDoesNotHandleAreSkippedAndFailuresReported)
{
    std::uint32_t cookie = 0;
    advise(source->identity(), IScrollEvents::iid, sink->identity(), cookie);
    EXPECT_EQ(source->events.fire(IScrollEvents::KeyDown, 1, 2, 3), S_OK);
    // Wrong parameters reach the sink's dispatcher, which refuses them; the source learns of it.
    EXPECT_EQ(source->events.fire(IScrollEvents::ScrollField, 1), DISP_E_BADPARAMCOUNT);
    // The count is right, but 2 and 3 are plain values where the member takes long*.
    EXPECT_EQ(source->events.fire(IScrollEvents::ScrollField, 100, 7, 1, 2, 3), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(sink->calls, 0);
}

TEST_F(ConnectionPointTest, ConnectionPointKeepsSinksAlive)
{
    std::uint32_t cookie = 0;
    // Holds no reference: after sink.reset() only the connection keeps the object alive, so raw
    // may be read until unadvise and not after it.
    Sink* raw = sink.get();
    advise(source->identity(), IScrollEvents::iid, sink->identity(), cookie);
    sink.reset();
    std::int32_t field = 0, ok = 0;
    EXPECT_EQ(source->scroll(+1, field, ok), S_OK);
    EXPECT_EQ(raw->calls, 1);
    EXPECT_EQ(unadvise(source->identity(), IScrollEvents::iid, cookie), S_OK);
}

// A host that takes the events in its own members, not in a COM object.
struct Host {
    long field = 0;
    HRESULT ScrollField(long, long, long lDirection, long* lplField, long* lpbOk)
    {
        // Answers with its own running total and ignores what the caller's field held.
        field += lDirection;
        *lplField = field;
        *lpbOk = 1;
        return S_OK;
    }
};

TEST_F(ConnectionPointTest, EventConnectionBindsTheHostsMembersUntilItEnds)
{
    Host host;
    std::int32_t field = 0, ok = 0;
    {
        // Leaving the block ends the connection, so the event fired afterwards leaves host.field
        // at 5, not 10.
        EventConnection<Host, IScrollEvents> connection;
        ASSERT_EQ(connection.connect(source->identity(), host), S_OK);
        EXPECT_TRUE(connection.connected());
        EXPECT_EQ(source->scroll(+5, field, ok), S_OK);
        EXPECT_EQ(field, 5);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(source->events.sinkCount(), 1u);
    }
    EXPECT_EQ(source->events.sinkCount(), 0u);
    EXPECT_EQ(source->scroll(+5, field, ok), S_OK);
    EXPECT_EQ(host.field, 5);

    EventConnection<Host, IScrollEvents> refused;
    EXPECT_EQ(refused.connect(sink->identity(), host), E_NOINTERFACE);
    EXPECT_FALSE(refused.connected());
}

} // namespace
