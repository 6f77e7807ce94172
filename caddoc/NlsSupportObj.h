#pragma once
// CNlsSupportObj: the class behind "Figura60.NlsSupport", the module kit's
// language support (modkit/NlsSupport.h); after a language switch every
// information control refreshes its texts.

#include "caddoc/INlsSupport.h"
#include "caddoc/document/CadInfoLink.h"
#include "modkit/NlsSupportProxy.h"

namespace mox::caddoc {

using CNlsSupportObj = kit::CNlsSupportObj<INlsSupport, &infoControlsLanguageChanged>;
// Clients call through kit::NlsSupportProxy: its members travel as this class's do.
static_assert(com::proxyMatches<INlsSupport, CNlsSupportObj, kit::NlsSupportProxy>);

} // namespace mox::caddoc
