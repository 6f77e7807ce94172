#include "base/ExceptionTraceSink.h"

#include <atomic>

namespace Quorin::CQException {

namespace {

std::atomic<IExceptionTraceSink*> installedSink{nullptr};

} // namespace

IExceptionTraceSink* setExceptionTraceSink(IExceptionTraceSink* sink)
{
    return installedSink.exchange(sink);
}

IExceptionTraceSink* exceptionTraceSink()
{
    return installedSink.load();
}

} // namespace Quorin::CQException
