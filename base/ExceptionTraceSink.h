#pragma once
// Where CQBase::writeTrace sends the records of an exception chain. The
// module's message service implements it: it picks the trace object of the
// channel (or the default trace object) and writes the record. With no sink
// installed, as with a trace object without channels, nothing is written.

#include "base/QString.h"

#include <cstdint>

namespace Quorin::CQException {

class IExceptionTraceSink {
public:
    virtual ~IExceptionTraceSink() = default;

    // One record; text is plain text and must never be used as a format.
    virtual void writeRecord(std::int32_t channel, std::int32_t level, const CQString& file,
                             std::int32_t line, const CQString& source, const CQString& text) = 0;
};

// Installs the module's sink (null: none, records are dropped) and returns
// the one installed before.
IExceptionTraceSink* setExceptionTraceSink(IExceptionTraceSink* sink);
// The installed sink, or null.
IExceptionTraceSink* exceptionTraceSink();

} // namespace Quorin::CQException
