/*
 * Wraps the log in a proxy for each call; the statistics are zeroed first, so without a log the
 * caller gets zeros along with false.
 */
#include "caddoc/document/DocLog.h"

#include "modkit/MsgLogProxy.h"

namespace mox::caddoc {

using msglog::MsgLogProxy;

void logStatisticReset(com::IDispatch* log)
{
    if (log)
        MsgLogProxy(log).StatisticReset();
}

bool logStatistics(com::IDispatch* log, short& level, long& errors, long& warnings)
{
    level = 0;
    errors = warnings = 0;
    return log && com::succeeded(MsgLogProxy(log).Statistics(&level, &errors, &warnings));
}

} // namespace mox::caddoc
