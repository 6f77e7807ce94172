#pragma once
// CNlsSupportObj: the automation class NlsSupport ("MoxIF60.NlsSupport"), the
// module kit's language support (modkit/NlsSupport.h); after a language
// switch every object registered in the module's instance table hears of it.

#include "modkit/NlsSupportProxy.h"
#include "postproc/INlsSupport.h"
#include "postproc/NlsClient.h"

namespace mox::postproc {

using CNlsSupportObj = kit::CNlsSupportObj<INlsSupport, &CNlsClient::LanguageChanged>;
// Clients call through kit::NlsSupportProxy: its members travel as this class's do.
static_assert(com::proxyMatches<INlsSupport, CNlsSupportObj, kit::NlsSupportProxy>);

} // namespace mox::postproc
