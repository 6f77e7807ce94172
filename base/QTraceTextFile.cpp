/*
 * Appends records to the channel's own file or, with std2text, to the lent stream. The lent path
 * returns before the dim test, the failure reports and the backup, which concern the own file
 * alone.
 */
#include "base/QTraceTextFile.h"

#include "base/OsWrappers.h"

#include <cerrno>
#include <cstring>

CQTraceTextFile::~CQTraceTextFile() { osCloseFile(stream); }

void CQTraceTextFile::writeRecord(const CQString& record)
{
    if ((flags & FlagMakeDirectories) != 0)
        makeDirectories(fileName);
    if (std2text) {
        osWriteFile(record.data(), 1, record.size(), lentStream);
        osFlushFile(lentStream);
        return;
    }
    if (dim != 1 && dim != 2)
        return;
    if (stream == nullptr || (flags & FlagKeepOpen) == 0) {
        osCloseFile(stream);
        stream = osOpenFile(fileName.c_str(), "a+b");
        if (stream == nullptr) {
            reportFailure("cannot open the trace file \"" + fileName + "\": " + std::strerror(errno));
            return;
        }
    }
    if (osWriteFile(record.data(), 1, record.size(), stream) != record.size())
        reportFailure("cannot write the trace file \"" + fileName + "\"");
    else
        clearFailure();
    if ((flags & FlagKeepOpen) != 0)
        osFlushFile(stream);
    else
        osCloseFile(stream);
    // Checked after the write, so the record that passes the limit stays whole in the file that
    // becomes the backup.
    if (needsBackup()) {
        osCloseFile(stream);
        moveToBackup();
    }
}
