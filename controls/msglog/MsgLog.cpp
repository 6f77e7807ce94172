/*
 * Takes messages from clients, counts them by level and passes them on to standard error, the log
 * file and the attached list. The Add members end in Log(), which does this in a fixed order.
 * Trouble with the file comes back the same way: after a write, flush, open or close,
 * TellWriteFailure() asks the file for a failure, and WarnOfFile() logs it as a warning, so Log()
 * can be entered a second time from within. Reading a message back goes from a handle through the
 * module's record table and needs no attached list.
 */
#include "controls/msglog/MsgLog.h"

#include "controls/msglog/DLedra60List.h"
#include "controls/msglog/Ledra60ListProxy.h"
#include "controls/msglog/MsgListModel.h"
#include "modkit/LogFormat.h"
#include "modkit/ModuleTexts.h"
#include "modkit/MsgLogProxy.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/OutParam.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/system/OwnModule.h"

#include <cstdio>

namespace mox::msglog {

// Clients call through MsgLogProxy: its members travel as this class's do.
static_assert(com::proxyMatches<IMsgLog, CMsgLog, MsgLogProxy>);

namespace {

constexpr std::uint32_t kCannotOpenLogfile = 201; // "Logfile [%s] kann nicht geöffnet werden."
constexpr std::uint32_t kNotALogfile = 202; // "Logfile [%s] wird nicht geschrieben: ... kein Protokoll ..."
constexpr std::uint32_t kCannotWriteLogfile = 203; // "Logfile [%s] kann nicht geschrieben werden; ..."

// The fallback stands in when the module has no such string, so both need the same one placeholder
// for the path.
std::string ownText(std::uint32_t id, const char* fallback, const std::string& path)
{
    const std::string format = kit::loadModuleString(sys::OwnModulePath(), id).value_or(fallback);
    return formatLogText(format, {CSafeFormat::Arg(path)});
}

} // namespace

// Counting comes first, so a message counts even with file and list switched off. The call can
// nest: a failed write makes TellWriteFailure() log a warning through here, which then reaches the
// list before the message that is being logged. It nests once at most, since the file reports a
// failure a single time after each opening.
void CMsgLog::Log(short level, const std::string& text, short markLine, short markChar, std::int32_t hSource,
                  std::int32_t lSource)
{
    // Both maxima start at 0, so a trace message (-1) does not change them.
    if (level > m_highest)
        m_highest = level;
    if (level > m_runHighest)
        m_runHighest = level;
    if (level == kLevelWarning) {
        ++m_warnings;
        ++m_runWarnings;
    } else if (level >= kLevelError) {
        ++m_errors;
        ++m_runErrors;
    }
    Echo(level, text);
    if (m_file.isOpen() && m_fileOn) {
        m_file.write(text);
        TellWriteFailure();
    }
    if (level != kLevelTrace && m_list && m_listOn) {
        std::int32_t added = 0;
        Ledra60ListProxy(m_list).AddMessage(level, text, markLine, markChar, hSource, lSource, &added);
    }
}

// A null pointer or an object without the list interface leaves the list attached before in place,
// and the result is S_OK all the same. DetachList() is what lets go of a list.
com::HRESULT CMsgLog::AttachList(com::IUnknown* lpunkLD60List)
{
    if (!lpunkLD60List)
        return com::S_OK;
    com::ComPtr<com::IDispatch> list;
    if (com::succeeded(lpunkLD60List->QueryInterface(DLedra60List::iid, list.putVoid())) && list)
        m_list = list;
    return com::S_OK;
}

com::HRESULT CMsgLog::DetachList()
{
    m_list.reset();
    return com::S_OK;
}

std::string CMsgLog::OneLine(const std::string& text)
{
    // A line break and the blanks around it become one blank.
    std::string line;
    // Set by a break and kept until the next character that is no blank, which then gets one blank
    // before it. "a  \r\n  b" becomes "a b"; a break at the start or the end of the text leaves
    // nothing.
    bool broken = false;
    for (const char c : text) {
        // Where char is signed, a byte above 0x7f would be negative and be escaped below; as
        // unsigned it passes, and UTF-8 letters stay whole.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            broken = true;
            continue;
        }
        if (broken && c == ' ')
            continue;
        if (broken && !line.empty())
            line += ' ';
        broken = false;
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(u));
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

void CMsgLog::Echo(short level, const std::string& text, const std::string& reason) const
{
    if (level < m_echoFrom || level == kLevelTrace)
        return;
    std::string line = m_echoPrefix + OneLine(text);
    if (!reason.empty())
        line += " (" + OneLine(reason) + ")";
    line += '\n';
    // The line is built whole and handed over in one call, so that output of another thread cannot
    // come between its parts.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Raising the level to kLevelText keeps trace messages out. A level above kLevelFatal turns the
// echo off, which is also the initial state.
com::HRESULT CMsgLog::StandardError(short nFromLevel, const std::string& bstrPrefix)
{
    m_echoFrom = nFromLevel < kLevelText ? kLevelText : nFromLevel;
    m_echoPrefix = bstrPrefix;
    return com::S_OK;
}

// A failure in the file's own thread cannot be reported from there; it waits in m_file until the
// next call of this method.
void CMsgLog::TellWriteFailure()
{
    if (!m_file.takeWriteFailure())
        return;
    const std::string text =
        ownText(kCannotWriteLogfile, "Logfile [%s] kann nicht geschrieben werden; die Meldungen ab hier fehlen darin.",
                m_file.path());
    // The level makes a run that logged it end as a warning.
    WarnOfFile(text, m_file.errorText());
}

void CMsgLog::WarnOfFile(const std::string& text, const std::string& reason)
{
    // Where the log file cannot take a message, an unattended run has no
    // other place to show why: standard error gets it with the file's reason
    // (once), and the list gets it as a warning.
    const short echoFrom = m_echoFrom;
    // When the echo is off or starts above warnings, the text is printed all the same, without
    // prefix.
    if (echoFrom <= kLevelWarning)
        Echo(kLevelWarning, text, reason);
    else if (reason.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s (%s)\n", text.c_str(), reason.c_str());
    // Log() would echo the warning a second time, so the threshold is put out of reach for that
    // one call and restored after it. The text logged there is without the reason.
    m_echoFrom = kLevelFatal + 1;
    Log(kLevelWarning, text, -1, -1, 0, 0);
    m_echoFrom = echoFrom;
}

// With reopen the file uses the path it has kept, and the path argument is not read.
void CMsgLog::openFile(const std::string& path, bool reopen)
{
    const bool opened = reopen ? m_file.reset() : m_file.open(path);
    if (opened) {
        // The first lines are written at once: a file system that is full says so here.
        TellWriteFailure();
        return;
    }
    // Later messages reach the list only.
    const std::string text =
        m_file.notALog()
            ? ownText(kNotALogfile,
                      "Logfile [%s] wird nicht geschrieben: die Datei ist kein Protokoll dieses Programms.",
                      m_file.path())
            : ownText(kCannotOpenLogfile, "Logfile [%s] kann nicht geöffnet werden.", m_file.path());
    // Reported once, as a warning to the list and on standard error; a file
    // that is no log says so in its text already.
    WarnOfFile(text, m_file.notALog() ? std::string() : m_file.errorText());
}

com::HRESULT CMsgLog::File(const std::optional<std::string>& bstrLogfile, const std::optional<std::string>& bstrLogwhat)
{
    // The order matters: opening a file clears the failure state, so what went wrong in closing
    // the former one has to be told before openFile(). Without a new name the call just closes the
    // log.
    m_file.close(true);
    // The closing lines are the last the file takes: a failure there is told too.
    TellWriteFailure();
    m_logWhat = bstrLogwhat;
    if (bstrLogfile)
        openFile(*bstrLogfile, false);
    return com::S_OK;
}

com::HRESULT CMsgLog::ListReset()
{
    if (m_list)
        Ledra60ListProxy(m_list).DelContent();
    return com::S_OK;
}

com::HRESULT CMsgLog::ListEnable(long bEnable)
{
    m_listOn = bEnable != 0;
    return com::S_OK;
}

// The file stays open while this is off; messages logged meanwhile are not written later.
com::HRESULT CMsgLog::FileEnable(long bEnable)
{
    m_fileOn = bEnable != 0;
    return com::S_OK;
}

com::HRESULT CMsgLog::AddR(short nType, long hInstance, long lResId)
{
    const short level = clampLevel(nType);
    const std::string module = modules::modulePathOfHandle(static_cast<std::int32_t>(hInstance));
    std::optional<std::string> text;
    if (lResId >= 0)
        text = kit::loadModuleString(module, static_cast<std::uint32_t>(lResId));
    if (!text) {
        // A string that cannot be loaded leaves a trace note for the file. The message itself is
        // still logged with an empty text, so its level enters the statistics.
        const std::string note = formatLogText("Error loading Stringresource #%d", {lResId});
        Log(kLevelTrace, note, -1, -1, 0, 0);
    }
    Log(level, text.value_or(""), -1, -1, 0, 0);
    return com::S_OK;
}

com::HRESULT CMsgLog::AddT(short nType, const std::string& bstrText)
{
    // The values -1 and 0 are what makeMsg60() takes for no mark and no source.
    Log(clampLevel(nType), bstrText, -1, -1, 0, 0);
    return com::S_OK;
}

com::HRESULT CMsgLog::AddTM(short nType, const std::string& bstrText, short nLine, short nChar)
{
    Log(clampLevel(nType), bstrText, nLine, nChar, 0, 0);
    return com::S_OK;
}

com::HRESULT CMsgLog::AddTMS(short nType, const std::string& bstrText, short nLine, short nChar, long hSource,
                             long lSource)
{
    Log(clampLevel(nType), bstrText, nLine, nChar, static_cast<std::int32_t>(hSource),
        static_cast<std::int32_t>(lSource));
    return com::S_OK;
}

com::HRESULT CMsgLog::AddTS(short nType, const std::string& bstrText, long hSource, long lSource)
{
    Log(clampLevel(nType), bstrText, -1, -1, static_cast<std::int32_t>(hSource), static_cast<std::int32_t>(lSource));
    return com::S_OK;
}

// StatisticReset starts a step (a drawing's load, a conversion) and the
// statistics end one: whatever the file has not taken yet is written then.
com::HRESULT CMsgLog::StatisticReset()
{
    // Flushing first lets a late write failure count for the step that ends here. The lines below
    // then clear it from the step's numbers, while the run's numbers keep it.
    m_file.flush();
    TellWriteFailure();
    m_highest = 0;
    m_warnings = 0;
    m_errors = 0;
    return com::S_OK;
}

com::HRESULT CMsgLog::Statistics(short* lpnErrorLevel, long* lplErrors, long* lplWarnings)
{
    // Done before the numbers are read: if this flush fails, the warning about it is already in
    // the result.
    m_file.flush();
    TellWriteFailure();
    com::setOut(lpnErrorLevel, m_highest);
    com::setOut(lplErrors, m_errors);
    com::setOut(lplWarnings, m_warnings);
    return com::S_OK;
}

// Two warnings, a StatisticReset() and one more warning give 3 here and 1 in Statistics().
com::HRESULT CMsgLog::RunStatistics(short* lpnErrorLevel, long* lplErrors, long* lplWarnings)
{
    m_file.flush();
    TellWriteFailure();
    com::setOut(lpnErrorLevel, m_runHighest);
    com::setOut(lplErrors, m_runErrors);
    com::setOut(lplWarnings, m_runWarnings);
    return com::S_OK;
}

namespace {
com::HRESULT level(short* pVal, short value)
{
    com::setOut(pVal, value);
    return com::S_OK;
}
} // namespace

com::HRESULT CMsgLog::GetLevelTrace(short* pVal) { return level(pVal, kLevelTrace); }
com::HRESULT CMsgLog::GetLevelText(short* pVal) { return level(pVal, kLevelText); }
com::HRESULT CMsgLog::GetLevelInfo(short* pVal) { return level(pVal, kLevelInfo); }
com::HRESULT CMsgLog::GetLevelWarning(short* pVal) { return level(pVal, kLevelWarning); }
com::HRESULT CMsgLog::GetLevelError(short* pVal) { return level(pVal, kLevelError); }
com::HRESULT CMsgLog::GetLevelFatal(short* pVal) { return level(pVal, kLevelFatal); }

com::HRESULT CMsgLog::GetModuleHandles(com::Variant* varHandles)
{
    com::setOut(varHandles, com::Variant(static_cast<int>(modules::ownModuleHandle())));
    return com::S_OK;
}

com::HRESULT CMsgLog::GetLogging(const std::optional<std::string>& bstrWhat, long* pVal)
{
    // A plain search for part of the text, with case respected: for "load,draw" both "draw" and
    // "raw" give 1, "Draw" gives 0. It is 0 too when either text is missing.
    com::setOut(pVal, m_logWhat && bstrWhat && m_logWhat->find(*bstrWhat) != std::string::npos ? 1 : 0);
    return com::S_OK;
}

com::HRESULT CMsgLog::GetMsg60(long lIndex, long* lphMsg60)
{
    if (!m_list || !lphMsg60)
        return com::S_OK;
    // The list fills in 32 bits and a long can be wider, hence the local. A negative index asks
    // for the selected entry.
    std::int32_t handle = 0;
    if (lIndex < 0)
        Ledra60ListProxy(m_list).GetSelectedMessage(&handle);
    else
        Ledra60ListProxy(m_list).GetMessage(static_cast<std::int32_t>(lIndex), &handle);
    *lphMsg60 = handle;
    return com::S_OK;
}

com::HRESULT CMsgLog::GetSplitted(long hMsg60, short* lpnType, std::string* lpbstrMsg, std::string* lpbstrErr,
                                  short* lpnChar)
{
    // A handle that names no record (0, or one whose entry is gone) reads as "no record".
    const Msg60* record = recordOfHandle(static_cast<std::int32_t>(hMsg60));
    if (!record) {
        // No level has this value; -1 would read as a trace message.
        com::setOut(lpnType, -9999);
        com::setOut(lpnChar, -1);
        if (lpbstrMsg)
            lpbstrMsg->clear();
        if (lpbstrErr)
            lpbstrErr->clear();
        return com::S_OK;
    }
    com::setOut(lpnType, record->level());
    com::setOut(lpnChar, record->MarkChar());
    if (!lpbstrMsg && !lpbstrErr)
        return com::S_OK;
    std::string message;
    std::string error;
    const std::string& text = record->text();
    const int markLine = record->MarkLine();
    std::size_t start = 0;
    // Lines count from 0 and the one numbered markLine goes to the error text, the others to the
    // message. "Bad value\nx = 5\nin block" with markLine 1 gives the error "x = 5" and the
    // message "Bad value\nin block".
    for (int k = 0;; ++k) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (k == markLine) {
            error += line;
        } else {
            // Testing for an empty message rather than for the first line drops empty lines at the
            // start: "\nabc" without a mark gives "abc".
            if (!message.empty())
                message += '\n';
            message += line;
        }
        if (last)
            break;
        start = end + 1;
    }
    com::setOut(lpbstrMsg, std::move(message));
    com::setOut(lpbstrErr, std::move(error));
    return com::S_OK;
}

// A handle whose entry was deleted gives 0 for both numbers.
com::HRESULT CMsgLog::GetSource(long hMsg60, long* lphSource, long* lplSource)
{
    const Msg60* record = recordOfHandle(static_cast<std::int32_t>(hMsg60));
    com::setOut(lphSource, record ? record->SourceH() : 0);
    com::setOut(lplSource, record ? record->SourceL() : 0);
    return com::S_OK;
}

com::HRESULT CMsgLog::FileReset()
{
    // Without an open file nothing happens, even if File() named one that could not be opened. An
    // open one is emptied and begins again with its head line and a "reopened:" stamp.
    if (m_file.isOpen())
        openFile(m_file.path(), true);
    return com::S_OK;
}

} // namespace mox::msglog
