/*
 * Turns a trace call into text and hands it to the writer of the concrete channel. output calls
 * the virtual formatRecord and then writeRecord on the same string, so a derived channel may
 * replace either step. Between records the channel remembers whether its line is still open and
 * how deep it is nested, so a record's text depends on the ones before it. Clock, ids and failure
 * reports go through a replaceable environment.
 */
#include "base/QTraceChannel.h"

#include "base/OsWrappers.h"
#include "base/SafeFormat.h"

#include <atomic>
#include <cstdio>

namespace {

class BuiltInEnvironment : public CQTraceEnvironment {};

std::atomic<CQTraceEnvironment*> installedEnvironment{nullptr};

// A piece that fails to format is left out, and the rest of the record is still built.
void appendFormatted(CQString& out, std::string_view fmt, std::initializer_list<CSafeFormat::Arg> args)
{
    if (std::optional<CQString> piece = CSafeFormat::format(fmt, args))
        out += *piece;
}

void appendIndent(CQString& out, std::int32_t depth)
{
    for (std::int32_t i = 0; i < depth; ++i)
        out += "    ";
}

} // namespace

std::tm CQTraceEnvironment::localTime() const
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::int64_t CQTraceEnvironment::now() const { return static_cast<std::int64_t>(std::time(nullptr)); }

std::uint32_t CQTraceEnvironment::processId() const { return osProcessId(); }

std::uint32_t CQTraceEnvironment::threadId() const { return osThreadId(); }

void CQTraceEnvironment::reportError(const CQString& reason)
{
    std::fprintf(stderr, "trace: %s\n", reason.c_str());
    std::fflush(stderr);
}

// The old environment is returned, not deleted, so ownership stays with the caller; the new one
// must live as long as it is installed.
CQTraceEnvironment* setTraceEnvironment(CQTraceEnvironment* environment)
{
    return installedEnvironment.exchange(environment);
}

CQTraceEnvironment& traceEnvironment()
{
    static BuiltInEnvironment builtIn;
    CQTraceEnvironment* environment = installedEnvironment.load();
    return environment != nullptr ? *environment : builtIn;
}

void CQTraceChannel::output(std::int32_t level, const char* file, std::int32_t line, const char* source,
                            const char* text)
{
    CQString record;
    formatRecord(level, file, line, source, text != nullptr ? text : "", record);
    writeRecord(record);
}

void CQTraceChannel::formatRecord(std::int32_t level, const char* file, std::int32_t line, const char* source,
                                  const char* text, CQString& out)
{
    const CQString body = text != nullptr ? text : "";
    CQTraceEnvironment& environment = traceEnvironment();
    if ((info & DetailTime) != 0 && atLineStart) {
        const std::tm t = environment.localTime();
        appendFormatted(out, "%04d-%02d-%02d %02d:%02d:%02d ",
                        {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
        out += ": ";
    }
    const bool nesting = (info & DetailNesting) != 0;
    // Depth rises before the indent is written, and for a finished line it falls only after the
    // detail line. From depth 0, a level 2 record and its closing level 4 record are thus both
    // indented by four blanks.
    if (nesting && opensLevel(level))
        ++depth;
    appendIndent(out, depth);
    out += body;

    if (body.find('\n') == CQString::npos) {
        if ((flags & FlagEndLine) == 0) {
            // The line stays open: the next record continues it.
            atLineStart = false;
            return;
        }
        out += "\r\n";
    }
    atLineStart = true;
    // End the line with CR LF without touching the text: a bare final line
    // feed becomes CR LF, any other last character is kept and CR LF follows.
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) {
    } else if (!out.empty() && out.back() == '\n') {
        // Only the last line feed is changed: "a\nb\n" becomes "a\nb\r\n", with the inner one kept
        // as it is.
        out.insert(out.size() - 1, "\r");
    } else {
        out += "\r\n";
    }

    // Time and nesting alone give no detail line: info 0x81 masks to 0, while 0x83 leaves 0x02 and
    // gets one.
    if ((info & ~static_cast<std::int32_t>(DetailTime | DetailNesting)) != 0) {
        // The blanks match the width of the timestamp, 20 characters including its blank plus 2
        // for ": ", so the details start below the text.
        if ((info & DetailTime) != 0)
            out.append(22, ' ');
        appendIndent(out, depth);
        if ((info & DetailProcessId) != 0)
            appendFormatted(out, "ProcessId: %05d ", {environment.processId()});
        if ((info & DetailThreadId) != 0)
            appendFormatted(out, "ThreadId: %05d ", {environment.threadId()});
        if ((info & DetailLevel) != 0) {
            appendFormatted(out, "TraceLevel: %04x ", {level});
            out += ' ';
        }
        if ((info & DetailSource) != 0) {
            if (source != nullptr)
                appendFormatted(out, "Source: %s ", {source});
            else
                out += "Source: ";
        }
        if ((info & DetailFile) != 0) {
            out += "File: ";
            out += baseName(file != nullptr ? CQString(file) + ' ' : CQString(" "));
        }
        if ((info & DetailLine) != 0)
            appendFormatted(out, "Line: %05d ", {line});
        out += "\r\n";
    }
    if (nesting && closesLevel(level))
        --depth;
}

CQString CQTraceChannel::baseName(const CQString& file)
{
    const std::size_t cut = file.find_last_of("\\/");
    return cut == CQString::npos ? file : file.substr(cut + 1);
}

// For "/var/log/app/t.log" the loop tries "/var", "/var/log" and "/var/log/app", parents first
// because a directory can only be made inside an existing one. The part after the last "/" is the
// file name and is never created.
void CQTraceChannel::makeDirectories(const CQString& path)
{
    const std::size_t last = path.rfind('/');
    if (last == CQString::npos || last == 0)
        return;
    if (osFileExists(path.substr(0, last).c_str()))
        return;
    // Every prefix that ends before a "/" is a directory of the path; the
    // empty prefix of an absolute path is the root.
    for (std::size_t at = path.find('/'); at != CQString::npos && at <= last; at = path.find('/', at + 1)) {
        if (at == 0)
            continue;
        const CQString prefix = path.substr(0, at);
        if (!osFileExists(prefix.c_str()))
            osMakeDirectory(prefix.c_str());
    }
}

// A file of exactly size bytes stays. The file channels ask after writing, so a file may pass the
// limit before it is moved.
bool CQTraceChannel::needsBackup() const
{
    return dim == 2 && !fileName.empty() && osFileSize(fileName.c_str()) > size;
}

void CQTraceChannel::moveToBackup() const
{
    const CQString backup = fileName + ".bak";
    osDeleteFile(backup.c_str());
    // A failed rename goes straight to the environment, without the repeat check of reportFailure,
    // so each failed attempt is reported.
    if (osRenameFile(fileName.c_str(), backup.c_str()) != 0)
        traceEnvironment().reportError("cannot move " + fileName + " to " + backup);
}

// Only the latest reason is remembered, so two different failures that alternate are reported each
// time.
void CQTraceChannel::reportFailure(const CQString& reason)
{
    if (reason == lastFailure)
        return;
    lastFailure = reason;
    traceEnvironment().reportError(reason);
}
