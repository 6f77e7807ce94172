/*
 * Turns the manager's resource index 0 into a module handle and a library file name, and makes
 * both the module's current resources. The broadcast to the information controls comes after that
 * step, and it goes out even when the lookup fails or throws.
 */
#include "caddoc/NlsClient.h"

#include "base/Nls.h"
#include "base/NlsLanguage.h"
#include "base/NlsResource.h"
#include "caddoc/CadInfoLink.h"
#include "caddoc/ModuleResources.h"

namespace mox::caddoc {

CNlsClient& CNlsClient::instance()
{
    static CNlsClient client;
    return client;
}

bool adoptLanguageResources(Quorin::vCNls* nls)
{
    if (!nls)
        return false;
    Quorin::vCNlsText* text = nls->getResourceHandle(std::uint32_t(0));
    Quorin::HINSTANCE module = text ? nls->getModuleHandle(text) : nullptr;
    if (!module)
        return false;
    Quorin::vCNlsResource* library = text->getResource();
    const Quorin::vCNlsLanguage* language = library ? library->getNlsLanguage() : nullptr;
    // The file name is the library's name, its language and ".res" joined: "Texts" with "de" gives
    // "Textsde.res". Without a library it is empty.
    setCurrentResources(module, library ? library->getName() + (language ? language->getLanguage() : CQString()) + ".res"
                                        : std::string());
    return true;
}

void CNlsClient::updateLanguageChanged(Quorin::vCNls* nls)
{
    try {
        adoptLanguageResources(nls);
    } catch (...) {
        // A failed lookup leaves the previous texts in place.
    }
    broadcastInfoControls(0, 0);
}

} // namespace mox::caddoc
