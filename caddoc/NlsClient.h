#pragma once
// CNlsClient: the module's language listener. After a language switch (called
// by the language manager on the thread that owns it, the user-interface
// thread) the language library of index 0 becomes the module's current
// resource module and every information control is told to refresh its texts.

#include "base/NlsListener.h"

namespace mox::caddoc {

class CNlsClient : public Quorin::vCNlsListener {
public:
    void updateLanguageChanged(Quorin::vCNls* nls) override;

    // The module-wide listener.
    static CNlsClient& instance();
};

// Takes the module handle of the manager's resource index 0 as the current
// resource module; false when the manager has none.
bool adoptLanguageResources(Quorin::vCNls* nls);

} // namespace mox::caddoc
