// The test module: one class, Probe, exercising in and out parameters of
// every kind and an event with a by-reference parameter.

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Object.h"
#include "platform/automation/ObjectMap.h"
#include "platform/automation/tests/autotest/IProbe.h"

#include <string>

namespace mox::autotest {

class CProbe : public com::Object<CProbe, com::Dispatch<CProbe, IProbe>, com::ConnectionPointContainer> {
public:
    // sum = a + b
    com::HRESULT Add(long a, long b, long* sum)
    {
        if (!sum)
            return com::E_POINTER;
        *sum = a + b;
        return com::S_OK;
    }
    // Multiplies an array of doubles in place; anything else is refused.
    com::HRESULT Scale(double factor, com::Variant* values)
    {
        const auto* v = values ? values->doubles() : nullptr;
        if (!v)
            return com::E_INVALIDARG;
        std::vector<double> scaled = *v;
        for (double& d : scaled)
            d *= factor;
        *values = com::Variant(std::move(scaled));
        return com::S_OK;
    }
    com::HRESULT Greet(const std::string& who, std::string* greeting)
    {
        if (greeting)
            *greeting = "Hallo " + who;
        return com::S_OK;
    }
    com::HRESULT GetName(std::string* name)
    {
        *name = name_;
        return com::S_OK;
    }
    com::HRESULT PutName(const std::string& name)
    {
        name_ = name;
        return com::S_OK;
    }
    // Fires Changed(value, &answer) to every sink; sinks may change the answer.
    com::HRESULT Fire(long value, long* answer)
    {
        std::int32_t a = 0;
        com::HRESULT h = events_.fire(IProbeEvents::Changed, value, com::Variant::byRef(&a));
        if (answer)
            *answer = a;
        return h;
    }
    com::HRESULT GetCount(long* count)
    {
        *count = static_cast<long>(events_.sinkCount());
        return com::S_OK;
    }

private:
    std::string name_;
    com::ConnectionPoint& events_ = addConnectionPoint(IProbeEvents::iid);
};

const com::ClassEntry kClasses[] = {
    {CLSID_Probe, kProbeProgId, kProbeViProgId, "Probe Class", com::creator<CProbe>},
};

} // namespace mox::autotest

MOX_MODULE_EXPORTS(mox::autotest::kClasses)
