/*
 * Ties the console to the channel's lifetime, handing consoleExisted to both the open and the
 * close call, and flushes after each record.
 */
#include "base/QTraceConsole.h"

#include "base/OsWrappers.h"

#include <cstdio>

CQTraceConsole::CQTraceConsole() { osOpenConsole(consoleExisted); }

CQTraceConsole::~CQTraceConsole() { osCloseConsole(consoleExisted); }

void CQTraceConsole::writeRecord(const CQString& record)
{
    // Written as bytes, never as a format.
    osWriteFile(record.data(), 1, record.size(), stdout);
    osFlushFile(stdout);
}
