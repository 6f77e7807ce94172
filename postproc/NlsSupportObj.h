#pragma once
// CNlsSupportObj: the automation class NlsSupport ("MoxIF60.NlsSupport"), the
// module kit's language support (modkit/NlsSupport.h); after a language
// switch every object registered in the module's instance table hears of it.

#include "postproc/INlsSupport.h"
#include "postproc/NlsClient.h"

namespace mox::postproc {

using CNlsSupportObj = kit::CNlsSupportObj<INlsSupport, &CNlsClient::LanguageChanged>;

} // namespace mox::postproc
