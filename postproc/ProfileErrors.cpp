/*
 * Turns an errno value into a FileError by sorting it into one of the cause numbers, while the raw
 * number is kept beside it.
 */
#include "postproc/ProfileErrors.h"

#include <cerrno>
#include <cstring>

namespace mox::postproc {
namespace {

FileError::Cause causeOf(int e)
{
    switch (e) {
    case ENOENT:
        return FileError::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileError::badPath;
    case EMFILE:
    case ENFILE:
        return FileError::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return FileError::accessDenied;
    case EBADF:
        return FileError::invalidFile;
    case ENOSPC:
    case EDQUOT:
    // Only errno-built errors come here; the size limit on reading passes EFBIG with its own
    // cause, invalidFile.
    case EFBIG:
        return FileError::diskFull;
    case EIO:
        return FileError::hardIO;
    case EAGAIN:
        return FileError::lockViolation;
    // Zero also ends here, giving generic, not none.
    default:
        return FileError::generic;
    }
}

} // namespace

// The true flag makes LogFileError word the reason from osError() instead of what().
FileError::FileError(int osError, const std::string& fileName)
    : std::runtime_error(std::strerror(osError)), m_cause(causeOf(osError)), m_osError(osError), m_fileName(fileName),
      m_systemText(true)
{}

} // namespace mox::postproc
