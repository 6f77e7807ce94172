#include "caddoc/document/DocLog.h"

#include "modkit/IMsgLog.h"
#include "platform/automation/DispatchDriver.h"

namespace mox::caddoc {

using msglog::IMsgLog;

void logStatisticReset(com::IDispatch* log)
{
    if (log)
        com::invoke(log, IMsgLog::StatisticReset);
}

bool logStatistics(com::IDispatch* log, short& level, long& errors, long& warnings)
{
    level = 0;
    errors = warnings = 0;
    return log && com::succeeded(com::invoke(log, IMsgLog::Statistics, &level, &errors, &warnings));
}

} // namespace mox::caddoc
