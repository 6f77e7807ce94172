/*
 * Narrows level and id to the log client's types; a null argument picks the overload without one.
 */
#include "caddoc/MsgLogSink.h"

#include "caddoc/msglogclient/MsgLogClient.h"

void CMsgLogSink::LogText(int level, int id, const char* argument)
{
    if (argument) mox::caddoc::LogText(log_, short(level), std::uint32_t(id), argument);
    else mox::caddoc::LogText(log_, short(level), std::uint32_t(id));
}
