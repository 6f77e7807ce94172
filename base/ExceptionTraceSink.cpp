#include "base/ExceptionTraceSink.h"

#include <atomic>

namespace Quorin::CQException {

namespace {

std::atomic<IExceptionTraceSink*> installedSink{nullptr};

} // namespace

void setExceptionTraceSink(IExceptionTraceSink* sink)
{
    installedSink.store(sink);
}

IExceptionTraceSink* exceptionTraceSink()
{
    return installedSink.load();
}

} // namespace Quorin::CQException
