#pragma once
// CNlsClient: the module's listener on its language manager. After a language
// switch the module's texts come from the manager's first library again (it
// was reloaded for the new language), and every object registered in the
// module's instance table hears of it (broadcast 0, 0) to reload its texts.

#include "base/NlsListener.h"
#include "cad/InstanceTable.h"

namespace mox::postproc {

class CNlsClient : public Quorin::vCNlsListener {
public:
    // The one listener of the module; it lives as long as the module is loaded.
    static CNlsClient& Instance();

    void updateLanguageChanged(Quorin::vCNls* nls) override;
    // Failures to switch change nothing: the module keeps the texts it has.
    void indicateResourceCouldNotBeLoaded(Quorin::vCNls*, const ::CQString&, const ::CQString&,
                                          const ::CQString&) override
    {
    }
    void indicateInvalidVersion(Quorin::vCNls*, const ::CQString&, const ::CQString&,
                                const ::CQString&) override
    {
    }

    // Attaches the module's resources to the manager's first library, or
    // leaves the module's own ones when it has none loaded. Throws the
    // manager's ResourceNotFound when it holds no library at all.
    static void AttachFirstLibrary(Quorin::vCNls* nls);

    // The module's instance table, in which its editor controls register.
    static CInstanceTable& Instances();
};

} // namespace mox::postproc
