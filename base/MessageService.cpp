/*
 * Turns exceptions' requests into finished texts and sends their reports to trace objects by
 * channel, through one service that is built on first use. Two small adapters stand between the
 * exceptions and the service and fetch it anew for each request. The service formats with a
 * private language manager, whose language code it copies from the module's manager during
 * construction and again on each language notification. Failures while a text is looked up or
 * formatted end as a replacement text in the out parameter.
 */
#include "base/MessageService.h"

#include "base/Nls.h"
#include "base/NlsThrow.h"
#include "base/QSemaphoreLock.h"

#include "base/ExceptionTextSource.h"
#include "base/ExceptionTraceSink.h"
#include "base/QTrace.h"

#include <array>
#include <atomic>
#include <new>
#include <stdexcept>

namespace Quorin {

namespace {

// Null until a service has been constructed. Atomic, so that Instance() can return an existing
// service without taking the creation lock.
std::atomic<CQMessageService*> s_instance{nullptr};

CQSemaphore& creationLock()
{
    // Allocated once and not deleted, so the lock still works for an exception raised while the
    // module's statics are being destroyed.
    static CQSemaphore* lock = new CQSemaphore;
    return *lock;
}

// Passes the exceptions' requests to the service, creating it on the first one.
class MessageServiceTextSource : public CQException::IExceptionTextSource {
public:
    CQString readText(const CQString& component, std::int32_t textId, const std::vector<CQString>& parameters) override
    {
        CQString out;
        // With the flag true the text argument is not read, so an empty one is passed; formatText
        // does the reverse and leaves component and id empty.
        return service().getExceptionText(out, true, component, textId, CQString(), parameters);
    }
    CQString formatText(const CQString& text, const std::vector<CQString>& parameters) override
    {
        CQString out;
        return service().getExceptionText(out, false, CQString(), 0, text, parameters);
    }

private:
    static CQMessageService& service()
    {
        CQMessageService* s = CQMessageService::Instance();
        if (s == nullptr)
            throw std::runtime_error("no message service");
        return *s;
    }
};

// Writes exception reports to the service's trace object of their channel,
// else to the default trace object.
class MessageServiceTraceSink : public CQException::IExceptionTraceSink {
public:
    void writeRecord(std::int32_t channel, std::int32_t level, const CQString& file, std::int32_t line,
                     const CQString& source, const CQString& text) override
    {
        // A missing service, an unknown channel and a switched-off one all end in the default
        // trace, so the report is still written.
        CQMessageService* service = CQMessageService::Instance();
        if (CQTrace* trace = service != nullptr ? service->traceForChannel(channel) : nullptr)
            trace->write(level, file.c_str(), line, source.c_str(), text.c_str());
        else
            CQException::writeToDefaultTrace(level, file, line, source, text);
    }
};

// Copies the module's language code into own. getLanguage throws while the module has no language
// yet; own then keeps its code, and both callers swallow the exception. Mode 1 is the one that
// requestLanguage acts on.
void setOwnLanguage(vCNls* own)
{
    CQString code;
    vCNls::Instance(true)->getLanguage(code);
    own->requestLanguage(code, 1, CQString());
}

} // namespace

CQMessageService* CQMessageService::Instance()
{
    if (CQMessageService* s = s_instance.load())
        return s;
    try {
        CQSemaphoreLock guard(creationLock());
        // Checked again under the lock, since another thread may have stored a service while this
        // one waited.
        if (s_instance.load() == nullptr)
            s_instance.store(new CQMessageService());
    } catch (...) {}
    // Null after a failed attempt; the next call tries again.
    return s_instance.load();
}

void CQMessageService::installAsExceptionTextSource()
{
    // Static storage, never destroyed (an exception may ask for its text
    // while the module ends), and no heap block that would be left without
    // an owner when the module is unloaded.
    alignas(MessageServiceTextSource) static unsigned char storage[sizeof(MessageServiceTextSource)];
    // Built on the first call; later calls, one for each new module manager, enter the same object
    // again. The service itself is not created here.
    static MessageServiceTextSource* source = new (storage) MessageServiceTextSource;
    CQException::setExceptionTextSource(source);
}

void CQMessageService::installAsExceptionTraceSink()
{
    // Never destroyed, for the same reasons as the text source.
    alignas(MessageServiceTraceSink) static unsigned char storage[sizeof(MessageServiceTraceSink)];
    static MessageServiceTraceSink* sink = new (storage) MessageServiceTraceSink;
    CQException::setExceptionTraceSink(sink);
}

void CQMessageService::followNewManager(vCNls* manager)
{
    // While the service is being constructed it is not stored yet and
    // registers itself.
    if (CQMessageService* s = s_instance.load())
        manager->registerListener(s);
}

// Each step may fail; the service then stays as far as it got.
CQMessageService::CQMessageService()
{
    try {
        m_nls = std::make_unique<vCNls>();
        // Registered before the language is read: if the module has no language yet, the next step
        // throws, but the service already listens and gets the code when the first addResource
        // sets one.
        vCNls::Instance(true)->registerListener(this);
        setOwnLanguage(m_nls.get());
    } catch (...) {}
}

CQMessageService::~CQMessageService() { CQTrace::releaseDefault(); }

void CQMessageService::setTrace(std::int32_t channel, CQTrace* trace, bool enabled)
{
    if (channel < 0)
        return;
    const auto index = static_cast<std::size_t>(channel);
    if (index >= m_traces.size()) {
        // Both tables grow to the same length, with new slots null and off. Channel 5 on empty
        // tables makes six slots, and 0 to 4 still report to the default trace.
        m_traces.resize(index + 1, nullptr);
        m_traceSwitches.resize(index + 1, false);
    }
    m_traces[index] = trace;
    m_traceSwitches[index] = enabled;
}

CQTrace* CQMessageService::traceForChannel(std::int32_t channel) const
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= m_traces.size()
        || !m_traceSwitches[static_cast<std::size_t>(channel)])
        return nullptr;
    return m_traces[static_cast<std::size_t>(channel)];
}

void CQMessageService::updateLanguageChanged(vCNls* /*nls*/)
{
    try {
        if (m_nls)
            setOwnLanguage(m_nls.get());
    } catch (...) {}
}

CQString& CQMessageService::getExceptionText(CQString& out, bool resourceText, const CQString& component,
                                             std::int32_t code, const CQString& text,
                                             const std::vector<CQString>& parameters)
{
    try {
        // Unused slots stay empty strings and surplus parameters are dropped: two parameters fill
        // p[0] and p[1], while p[2] to p[9] go out empty.
        std::array<CQString, vCNlsText::MaxParameters> p;
        for (std::size_t i = 0; i < p.size() && i < parameters.size(); ++i)
            p[i] = parameters[i];
        if (!m_nls)
            throw std::runtime_error("no language manager");
        if (resourceText)
            m_nls->readNlsText(out, findComponent(component), static_cast<std::uint32_t>(code), p[0], p[1], p[2], p[3],
                               p[4], p[5], p[6], p[7], p[8], p[9]);
        else
            m_nls->readNlsText(out, text, 0, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
    } catch (const vCNlsException::BaseException& e) {
        out = e.getErrorString();
    } catch (...) {
        out = UnknownErrorText;
    }
    return out;
}

CQString& CQMessageService::getText(CQString& out, const CQString& component, std::int32_t textId)
{
    try {
        if (!m_nls)
            throw std::runtime_error("no language manager");
        // Without parameters this picks the raw overload, so placeholders stay in the text.
        m_nls->readNlsText(out, findComponent(component), static_cast<std::uint32_t>(textId));
    } catch (const vCNlsException::BaseException& e) {
        out = e.getErrorString();
    } catch (...) {
        out = UnknownErrorText;
    }
    return out;
}

vCNlsText* CQMessageService::findComponent(const CQString& component) const
{
    for (const Component& c : m_components)
        if (c.name == component)
            return c.texts;
    return nullptr;
}

} // namespace Quorin
