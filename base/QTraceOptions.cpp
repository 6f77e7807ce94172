/*
 * Answers a parser error by returning its code and ignoring the texts.
 */
#include "base/QTraceOptions.h"

std::int32_t CQTraceOptions::onError(std::int32_t code, const CQString& /*first*/, const CQString& /*second*/,
                                     const CQString& /*third*/)
{
    return code;
}
