#pragma once
// Where CQBase::writeTrace sends the records of an exception chain. The
// module's message service implements it: it picks the trace object of the
// channel (or the default trace object) and writes the record. With no sink
// installed the records go to the module's default trace object, which writes
// nothing until channels are configured.

#include "base/QString.h"

#include <cstdint>

namespace Quorin::CQException {

class IExceptionTraceSink {
public:
    virtual ~IExceptionTraceSink() = default;

    // One record; text is plain text and must never be used as a format.
    virtual void writeRecord(std::int32_t channel, std::int32_t level, const CQString& file, std::int32_t line,
                             const CQString& source, const CQString& text) = 0;
};

// Installs the module's sink (null: back to the default trace object) and
// returns the one installed before.
IExceptionTraceSink* setExceptionTraceSink(IExceptionTraceSink* sink);
// The installed sink, or the one that writes to the default trace object;
// never null.
IExceptionTraceSink& exceptionTraceSink();
// Writes one record to the module's default trace object (CQTrace::trace),
// the text handed over as a copy, never as a format.
void writeToDefaultTrace(std::int32_t level, const CQString& file, std::int32_t line, const CQString& source,
                         const CQString& text);

} // namespace Quorin::CQException
