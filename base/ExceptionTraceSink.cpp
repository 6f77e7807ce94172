/*
 * Keeps one pointer to the sink that takes exception trace records, swapped and read atomically so
 * that no lock is needed. While it is null, a stateless fallback passes each record to the default
 * trace object and drops its channel number.
 */
#include "base/ExceptionTraceSink.h"

#include "base/QTrace.h"

#include <atomic>
#include <cstring>

namespace Quorin::CQException {

namespace {

class DefaultTraceSink : public IExceptionTraceSink {
public:
    void writeRecord(std::int32_t, std::int32_t level, const CQString& file, std::int32_t line, const CQString& source,
                     const CQString& text) override
    {
        writeToDefaultTrace(level, file, line, source, text);
    }
};

std::atomic<IExceptionTraceSink*> installedSink{nullptr};

} // namespace

IExceptionTraceSink* setExceptionTraceSink(IExceptionTraceSink* sink) { return installedSink.exchange(sink); }

IExceptionTraceSink& exceptionTraceSink()
{
    static DefaultTraceSink fallback;
    // Read once into a local, so an exchange to null by another thread cannot fall between the
    // test and the dereference.
    IExceptionTraceSink* sink = installedSink.load();
    return sink != nullptr ? *sink : fallback;
}

void writeToDefaultTrace(std::int32_t level, const CQString& file, std::int32_t line, const CQString& source,
                         const CQString& text)
{
    // CQTrace::trace frees the copy.
    CQTrace::trace(level, file.c_str(), line, source.c_str(), ::strdup(text.c_str()));
}

} // namespace Quorin::CQException
