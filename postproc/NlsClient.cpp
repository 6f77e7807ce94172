#include "postproc/NlsClient.h"

#include "base/Nls.h"
#include "base/NlsLanguage.h"
#include "base/NlsResource.h"
#include "postproc/ModuleResources.h"

namespace mox::postproc {

CNlsClient& CNlsClient::Instance()
{
    static CNlsClient client;
    return client;
}

void CNlsClient::AttachFirstLibrary(Quorin::vCNls* nls)
{
    Quorin::vCNlsText* first = nls->getResourceHandle(std::uint32_t(0));
    Quorin::vCNlsResource* library = first->getResource();
    Quorin::HINSTANCE module = nls->getModuleHandle(first);
    if (!module || !library) {
        ModuleResources::Instance().DetachLibrary();
        return;
    }
    const Quorin::vCNlsLanguage* language = library->getNlsLanguage();
    ModuleResources::Instance().AttachLibrary(
        module, library->getName() + (language ? language->getLanguage() : ::CQString()) + ".res");
}

CInstanceTable& CNlsClient::Instances()
{
    static CInstanceTable table;
    return table;
}

void CNlsClient::updateLanguageChanged(Quorin::vCNls* nls)
{
    try {
        AttachFirstLibrary(nls);
    } catch (...) {
        // No library left: the module's own texts.
        ModuleResources::Instance().DetachLibrary();
    }
    Instances().broadcast(0, 0);
}

} // namespace mox::postproc
