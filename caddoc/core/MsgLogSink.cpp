/*
 * Forwards messages to the held log, choosing the call without text when the argument is null.
 */
#include "caddoc/core/MsgLogSink.h"

#include "modkit/MsgLogClient.h"

void CMsgLogSink::LogText(int level, int id, const char* argument)
{
    if (argument)
        mox::kit::LogText(log_, level, std::uint32_t(id), argument);
    else
        mox::kit::LogText(log_, level, std::uint32_t(id));
}
