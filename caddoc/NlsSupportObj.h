#pragma once
// CNlsSupportObj: the class behind "Figura60.NlsSupport", the module kit's
// language support (modkit/NlsSupport.h); after a language switch every
// information control refreshes its texts.

#include "caddoc/INlsSupport.h"
#include "caddoc/document/CadInfoLink.h"

namespace mox::caddoc {

using CNlsSupportObj = kit::CNlsSupportObj<INlsSupport, &infoControlsLanguageChanged>;

} // namespace mox::caddoc
