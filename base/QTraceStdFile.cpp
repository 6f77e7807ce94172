/*
 * Redirects standard output as soon as a file name is set and writes records through that same
 * stream. open does nothing while a stream is held, so a change of file has to go through close
 * first.
 */
#include "base/QTraceStdFile.h"

#include "base/OsWrappers.h"

#include <cerrno>
#include <cstring>

void CQTraceStdFile::setFileName(const CQString& name)
{
    close();
    fileName = name;
    open();
}

void CQTraceStdFile::open()
{
    if (fileName.empty() || stream != nullptr)
        return;
    stream = osRedirectStdout(fileName.c_str(), "a+b");
    if (stream == nullptr)
        reportFailure("cannot open the standard-output file \"" + fileName + "\": " + std::strerror(errno));
    else
        clearFailure();
}

void CQTraceStdFile::close()
{
    if (stream != nullptr)
        osRestoreStdout(stream);
}

void CQTraceStdFile::writeRecord(const CQString& record)
{
    if ((flags & FlagMakeDirectories) != 0) {
        makeDirectories(fileName);
        // The directory may have been missing when the name was set.
        open();
    }
    if (stream != nullptr) {
        osWriteFile(record.data(), 1, record.size(), stream);
        osFlushFile(stream);
    }
    // Standard output is given back before the rename and redirected again afterwards. If the
    // rename failed, "a+b" continues at the end of the old file.
    if (stream != nullptr && needsBackup()) {
        close();
        moveToBackup();
        open();
    }
}
