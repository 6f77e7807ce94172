#pragma once
// The two failures that loading and storing a profile report: the file could
// not be reached (message 163) or its bytes are no profile archive (message 164).
// Cause numbers are those that the messages show the user.

#include <stdexcept>
#include <string>

namespace mox::postproc {

class ArchiveError : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 8
    };

    ArchiveError(Cause cause, const std::string& description) : std::runtime_error(description), m_cause(cause) {}

    Cause cause() const { return m_cause; }
    const std::string& fileName() const { return m_fileName; }
    void setFileName(const std::string& name) { m_fileName = name; }

private:
    Cause m_cause;
    std::string m_fileName;
};

class FileError : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14
    };

    // Cause and description from an errno value.
    FileError(int osError, const std::string& fileName);
    // A refusal of the system's own, with its cause and description.
    FileError(int osError, Cause cause, const std::string& description, const std::string& fileName)
        : std::runtime_error(description), m_cause(cause), m_osError(osError), m_fileName(fileName), m_systemText(false)
    {}

    Cause cause() const { return m_cause; }
    int osError() const { return m_osError; }
    const std::string& fileName() const { return m_fileName; }
    // The description is the system's text of osError(): a user text says
    // the reason in the module's language instead (kit::systemReason).
    bool systemText() const { return m_systemText; }

private:
    Cause m_cause;
    int m_osError;
    std::string m_fileName;
    bool m_systemText;
};

} // namespace mox::postproc
