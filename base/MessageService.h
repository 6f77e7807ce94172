#pragma once
// CQMessageService: the module's service behind the exception texts. It puts
// an exception's parameters into its text, or finds the text by the
// exception's code in a component's language library, in the language of the
// module's language manager, which it follows as a listener. One per module,
// created on first use and never destroyed. It serves the exceptions as their
// text source once the module's language manager exists. It also keeps the
// module's trace objects by channel number: exception reports for a channel
// go to its trace object, or to the default trace object when the channel
// has none or is switched off.

#include "base/NlsListener.h"
#include "base/NlsText.h"

#include <cstdint>
#include <memory>
#include <vector>

class CQTrace;

namespace Quorin {

class vCNls;

class CQMessageService : public vCNlsListener {
public:
    static constexpr const char* UnknownErrorText = "Unknown error received";

    // Null when the service cannot be made.
    static CQMessageService* Instance();
    // Makes the service the text source of the module's exceptions (done by
    // the language manager when the module's manager is created).
    static void installAsExceptionTextSource();
    // Registers the service, when it exists, with a module manager created
    // after it (one released and created again, e.g. by a second activation),
    // so that its texts keep following the module's language.
    static void followNewManager(vCNls* manager);
    // Makes the service the sink of the module's exception reports (done
    // together with the text source).
    static void installAsExceptionTraceSink();

    void updateLanguageChanged(vCNls* nls) override;

    // The exception's text with up to its first ten parameters put in; with
    // the resource-text flag, the text of id code in the component's library.
    // A failing lookup gives the language exception's error string, anything
    // else UnknownErrorText. Never throws.
    CQString& getExceptionText(CQString& out, bool resourceText, const CQString& component, std::int32_t code,
                               const CQString& text, const std::vector<CQString>& parameters);
    CQString& getText(CQString& out, const CQString& component, std::int32_t textId);
    vCNlsText* findComponent(const CQString& component) const;

    // The private manager that formats the texts (follows the module's language).
    vCNls* languageManager() const { return m_nls.get(); }

    // Enters a trace object (not owned; null clears the entry) for a channel
    // number and switches the channel on or off.
    void setTrace(std::int32_t channel, CQTrace* trace, bool enabled);
    // The trace object of the channel, or null for a negative channel, one
    // beyond the table or one switched off.
    CQTrace* traceForChannel(std::int32_t channel) const;

private:
    CQMessageService();
    ~CQMessageService() override;

    struct Component {
        CQString name;
        vCNlsText* texts; // a handle of the private manager
    };
    std::vector<Component> m_components;
    std::vector<CQTrace*> m_traces;
    std::vector<bool> m_traceSwitches;
    std::unique_ptr<vCNls> m_nls;
};

} // namespace Quorin
