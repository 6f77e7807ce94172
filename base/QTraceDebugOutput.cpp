/*
 * Writes each record's bytes unchanged to standard error and flushes at once.
 */
#include "base/QTraceDebugOutput.h"

#include "base/OsWrappers.h"

#include <cstdio>

void CQTraceDebugOutput::writeRecord(const CQString& record)
{
    osWriteFile(record.data(), 1, record.size(), stderr);
    osFlushFile(stderr);
}
