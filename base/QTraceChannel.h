#pragma once
// One output of a trace object. The trace object creates channels by kind
// bit, hands them its settings and passes every record to output; the channel
// builds the record's text (formatRecord) and writes it (writeRecord).
//
// A plain-text record is: the timestamp (info bit 1, only at the start of a
// line) and ": "; four blanks per nesting depth; the text; CR LF; then, when
// info has any bit other than 1 and 0x80, a detail line with the process and
// thread id, the level, the source, the source file name and the line. A text
// without a line feed leaves its line open (unless flags bit 1 is set), and
// the next record continues it.
//
// Channels are used only by their trace object under the module's trace lock
// and hold no lock of their own.

#include "base/QString.h"

#include <cstdint>
#include <ctime>

// What a record says about its moment and its writer, and where the trace
// writer reports its own failures (it never throws and has no other way to
// tell). The built-in one reads the clock and the system's ids and writes
// failures to standard error; tests install their own.
class CQTraceEnvironment {
public:
    virtual ~CQTraceEnvironment() = default;
    // Local date and time of now.
    virtual std::tm localTime() const;
    // Seconds since 1970-01-01 UTC.
    virtual std::int64_t now() const;
    virtual std::uint32_t processId() const;
    virtual std::uint32_t threadId() const;
    virtual void reportError(const CQString& reason);
};

// Installs the module's environment (null: the built-in one) and returns the
// one installed before; the built-in one is returned as null.
CQTraceEnvironment* setTraceEnvironment(CQTraceEnvironment* environment);
CQTraceEnvironment& traceEnvironment();

class CQTraceChannel {
public:
    // Channel kinds, the bits of a channel mask.
    enum Kind : std::uint32_t {
        KindTextFile = 0x1,
        KindXmlFile = 0x2,
        KindDebugOutput = 0x4,
        KindStdFile = 0x8,
        KindConsole = 0x10,
        KindCallback = 0x20,
    };
    // Record-detail bits (info).
    enum Detail : std::int32_t {
        DetailTime = 0x1,
        DetailProcessId = 0x2,
        DetailThreadId = 0x4,
        DetailLevel = 0x8,
        DetailSource = 0x10,
        DetailFile = 0x20,
        DetailLine = 0x40,
        DetailNesting = 0x80,
    };
    // File-handling bits (flags).
    enum Flag : std::uint32_t {
        FlagEndLine = 0x1,
        FlagKeepOpen = 0x2,
        FlagMakeDirectories = 0x4,
    };

    CQTraceChannel() = default;
    virtual ~CQTraceChannel() = default;
    CQTraceChannel(const CQTraceChannel&) = delete;
    CQTraceChannel& operator=(const CQTraceChannel&) = delete;

    // Kept; used the next time the channel opens its file.
    virtual void setFileName(const CQString& name) { fileName = name; }
    virtual void setStd2Text(bool on) { std2text = on; }
    // Appends the record's text to out. Null file, source or text count as none.
    virtual void formatRecord(std::int32_t level, const char* file, std::int32_t line, const char* source,
                              const char* text, CQString& out);
    virtual void writeRecord(const CQString& record) = 0;

    void setKind(std::uint32_t value) { kind = value; }
    std::uint32_t getKind() const { return kind; }
    void setDim(std::int32_t value) { dim = value; }
    void setInfo(std::int32_t value) { info = value; }
    void setSize(std::int32_t value) { size = value; }
    void setFlags(std::uint32_t value) { flags = value; }
    std::int32_t getDepth() const { return depth; }
    const CQString& getFileName() const { return fileName; }

    // Formats the record and writes it.
    void output(std::int32_t level, const char* file, std::int32_t line, const char* source, const char* text);

    // The part of a source file name after its last "\" or "/".
    static CQString baseName(const CQString& file);
    // Nesting rules: a level with bit 2 and without bit 4 opens a level, one
    // with bit 4 closes one; -1 (every bit) does neither.
    static bool opensLevel(std::int32_t level) { return level != -1 && (level & 2) != 0 && (level & 4) == 0; }
    static bool closesLevel(std::int32_t level) { return level != -1 && (level & 4) != 0; }

protected:
    // Creates the missing directories of path (flags bit 4); failures are ignored.
    static void makeDirectories(const CQString& path);
    // With dim 2: the file has grown beyond size and must become a backup.
    bool needsBackup() const;
    // Moves the file (its stream already closed) to its name plus ".bak",
    // replacing an older backup; the next record starts a new file.
    void moveToBackup() const;
    // Reports a failure on the trace's error path, once until it changes or
    // a record is written again (a lost file would otherwise report per record).
    void reportFailure(const CQString& reason);
    void clearFailure() { lastFailure.clear(); }

    std::int32_t info = 0;
    std::int32_t size = 1000000;
    bool std2text = false;
    std::int32_t dim = 2;
    std::uint32_t kind = KindTextFile;
    CQString fileName;
    bool atLineStart = true;
    std::int32_t depth = 0;
    std::uint32_t flags = 0;

private:
    CQString lastFailure;
};
