#include "base/ExceptionTextSource.h"

#include "base/NlsException.h"

#include <atomic>

namespace Quorin::CQException {

namespace {

// Answers while no message service is installed: no language resource holds
// any text, and texts keep their placeholders.
class FallbackTextSource : public IExceptionTextSource {
public:
    CQString readText(const CQString&, std::int32_t, const std::vector<CQString>&) override
    {
        throw vCNlsException::ResourceNotFound(1, "there is no resource available", __FILE__, __LINE__,
                                               "IExceptionTextSource::readText 1");
    }
    CQString formatText(const CQString& text, const std::vector<CQString>&) override { return text; }
};

std::atomic<IExceptionTextSource*> installedSource{nullptr};

} // namespace

IExceptionTextSource* setExceptionTextSource(IExceptionTextSource* source) { return installedSource.exchange(source); }

IExceptionTextSource& exceptionTextSource()
{
    static FallbackTextSource fallback;
    IExceptionTextSource* source = installedSource.load();
    return source != nullptr ? *source : fallback;
}

} // namespace Quorin::CQException
