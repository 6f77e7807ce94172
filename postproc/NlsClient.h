#pragma once
// CNlsClient: what a language switch means to MoxIf60 beyond its texts
// (which the module kit switches): every object registered in the module's
// instance table hears of it (broadcast 0, 0) and reloads its texts.

#include "cad/InstanceTable.h"

namespace mox::postproc {

class CNlsClient {
public:
    // The module's instance table, in which its editor controls register.
    static CInstanceTable& Instances();
    // Called by the language support after a switch, on the activating thread.
    static void LanguageChanged();
};

} // namespace mox::postproc
