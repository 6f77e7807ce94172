/*
 * Splits the delivery of a record in two: formatRecord copies its fields into members, and
 * writeRecord passes those members to the registered function. The two calls must come as a pair,
 * in that order.
 */
#include "base/QTraceCallback.h"

void CQTraceCallback::formatRecord(std::int32_t recordLevel, const char* file, std::int32_t recordLine,
                                   const char* recordSource, const char* recordText, CQString& /*out*/)
{
    level = recordLevel;
    line = recordLine;
    source = recordSource != nullptr ? recordSource : "";
    text = recordText != nullptr ? recordText : "";
    recordFile = baseName(file != nullptr ? CQString(file) + ' ' : CQString(" "));
    CQTraceEnvironment& environment = traceEnvironment();
    threadId = environment.threadId();
    processId = environment.processId();
    time = static_cast<std::uint32_t>(environment.now());
    // Raised before the function is called and lowered after it, so from depth 0 a level 2 record
    // and its closing level 4 record both report depth 1.
    if ((info & DetailNesting) != 0 && opensLevel(level))
        ++depth;
}

void CQTraceCallback::writeRecord(const CQString& /*record*/)
{
    if (callback != nullptr) {
        try {
            callback(level, recordFile, line, source, text, threadId, processId, time, depth);
        } catch (...) {}
    }
    if ((info & DetailNesting) != 0 && closesLevel(level))
        --depth;
}
