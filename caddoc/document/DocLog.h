#pragma once
// The message-log statistics around loading a drawing (IMsgLog held as a
// borrowed IDispatch; a null log does nothing). Messages themselves go
// through the module kit's log client (modkit/MsgLogClient.h).

#include "modkit/MsgLogClient.h"
#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

using kit::LogError;
using kit::LogMarked;
using kit::LogResource;
using kit::LogText;

void logStatisticReset(com::IDispatch* log);
// Highest level, errors and warnings since the last reset; false without a log.
bool logStatistics(com::IDispatch* log, short& level, long& errors, long& warnings);

} // namespace mox::caddoc
