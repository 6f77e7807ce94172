#include "modkit/NlsSupport.h"

#include "base/Nls.h"
#include "base/NlsException.h"
#include "base/NlsLanguage.h"
#include "base/NlsListener.h"
#include "base/NlsResource.h"
#include "base/ui/NlsRequestDispatch.h"
#include "platform/automation/ObjectMap.h"

#include <atomic>
#include <filesystem>

namespace mox::kit {

namespace {

// Attaches the manager's first library to the module's resources, or the
// module's own ones when it has none loaded.
void attachFirstLibrary(Quorin::vCNls* nls)
{
    Quorin::vCNlsText* first = nls ? nls->getResourceHandle(std::uint32_t(0)) : nullptr;
    Quorin::HINSTANCE module = first ? nls->getModuleHandle(first) : nullptr;
    Quorin::vCNlsResource* library = first ? first->getResource() : nullptr;
    if (!module || !library) {
        ModuleResources::Instance().DetachLibrary();
        return;
    }
    const Quorin::vCNlsLanguage* language = library->getNlsLanguage();
    ModuleResources::Instance().AttachLibrary(
        module, library->getName() + (language ? language->getLanguage() : ::CQString()) + ".res");
}

// The module's one listener on its language manager.
class NlsClient : public Quorin::vCNlsListener {
public:
    LanguageChangedFn changed = nullptr;

    void updateLanguageChanged(Quorin::vCNls* nls) override
    {
        try {
            attachFirstLibrary(nls);
        } catch (...) {
            // No library left: the module's own texts, never freed data.
            ModuleResources::Instance().DetachLibrary();
        }
        if (changed)
            changed();
    }
    // Failures to switch change nothing: the module keeps the texts it has.
    void indicateResourceCouldNotBeLoaded(Quorin::vCNls*, const ::CQString&, const ::CQString&,
                                          const ::CQString&) override
    {}
    void indicateInvalidVersion(Quorin::vCNls*, const ::CQString&, const ::CQString&, const ::CQString&) override {}
};

NlsClient gClient;
// Between Activate (1) and (0); on the activating thread.
std::atomic<bool> gActive{false};

void activate(LanguageChangedFn changed)
{
    // Active (and locked) before anything can fail, so that Activate (0) undoes what was done.
    gActive = true;
    com::moduleLock();
    // The reload and every listener run on the activating (user-interface) thread.
    Quorin::dispatchLanguageRequestsToThisThread();
    Quorin::vCNls* nls = Quorin::vCNls::Instance(true);
    ModuleResources& resources = ModuleResources::Instance();
    std::filesystem::path base(resources.ModulePath());
    base.replace_extension();
    // The module's own resources: the version the library must match, and the texts without one.
    Quorin::HINSTANCE own = resources.OwnResources();
    nls->addResource(base.string(), own);
    attachFirstLibrary(nls);
    gClient.changed = changed;
    nls->registerListener(&gClient);
}

void deactivate()
{
    // Texts come from the module again before the library goes away with the manager.
    ModuleResources::Instance().DetachLibrary();
    if (Quorin::vCNls* nls = Quorin::vCNls::Instance(false))
        nls->unregisterListener(&gClient);
    Quorin::stopDispatchingLanguageRequests();
    Quorin::vCNls::releaseInstance();
    gActive = false;
    com::moduleUnlock();
}

} // namespace

void activateLanguage(bool on, LanguageChangedFn changed)
{
    try {
        if (on && !gActive)
            activate(changed);
        else if (!on && gActive)
            deactivate();
    } catch (const Quorin::vCNlsException::BaseException& e) {
        e.writeTrace(0);
    } catch (...) {}
}

bool languageActive() { return gActive; }

} // namespace mox::kit
