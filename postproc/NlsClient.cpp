/*
 * Creates the module's instance table on first use and broadcasts language switches through it.
 */
#include "postproc/NlsClient.h"

namespace mox::postproc {

CInstanceTable& CNlsClient::Instances()
{
    static CInstanceTable table;
    return table;
}

void CNlsClient::LanguageChanged() { Instances().broadcast(0, 0); }

} // namespace mox::postproc
