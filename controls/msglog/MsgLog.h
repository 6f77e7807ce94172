#pragma once
// The message log MsgLog ("Ledra60.MsgLog"): one object serves the whole
// system. Every message updates the statistics (highest level, warnings,
// errors) and the run's statistics that no reset touches, goes to the log file and to the attached message list; level -1
// (trace) goes to the file only.

#include "modkit/IMsgLog.h"
#include "controls/msglog/MsgLogFile.h"
#include "platform/automation/Object.h"

#include <optional>
#include <string>

namespace mox::msglog {

class CMsgLog : public com::Object<CMsgLog, com::Dispatch<CMsgLog, IMsgLog>> {
public:
    CMsgLog() = default;

    com::HRESULT AttachList(com::IUnknown* lpunkLD60List);
    com::HRESULT DetachList();
    com::HRESULT File(const std::optional<std::string>& bstrLogfile, const std::optional<std::string>& bstrLogwhat);
    com::HRESULT ListReset();
    com::HRESULT ListEnable(long bEnable);
    com::HRESULT FileEnable(long bEnable);
    com::HRESULT AddR(short nType, long hInstance, long lResId);
    com::HRESULT AddT(short nType, const std::string& bstrText);
    com::HRESULT AddTM(short nType, const std::string& bstrText, short nLine, short nChar);
    com::HRESULT StatisticReset();
    com::HRESULT Statistics(short* lpnErrorLevel, long* lplErrors, long* lplWarnings);
    com::HRESULT GetLevelTrace(short* pVal);
    com::HRESULT GetLevelText(short* pVal);
    com::HRESULT GetLevelInfo(short* pVal);
    com::HRESULT GetLevelWarning(short* pVal);
    com::HRESULT GetLevelError(short* pVal);
    com::HRESULT GetLevelFatal(short* pVal);
    com::HRESULT GetModuleHandles(com::Variant* varHandles);
    com::HRESULT GetLogging(const std::optional<std::string>& bstrWhat, long* pVal);
    com::HRESULT AddTMS(short nType, const std::string& bstrText, short nLine, short nChar, long hSource, long lSource);
    com::HRESULT AddTS(short nType, const std::string& bstrText, long hSource, long lSource);
    com::HRESULT GetMsg60(long lIndex, long* lphMsg60);
    com::HRESULT GetSplitted(long hMsg60, short* lpnType, std::string* lpbstrMsg, std::string* lpbstrErr,
                             short* lpnChar);
    com::HRESULT GetSource(long hMsg60, long* lphSource, long* lplSource);
    com::HRESULT FileReset();
    com::HRESULT RunStatistics(short* lpnErrorLevel, long* lplErrors, long* lplWarnings);
    com::HRESULT StandardError(short nFromLevel, const std::string& bstrPrefix);

    // The core of every logging member; the level is clamped already.
    void Log(short level, const std::string& text, short markLine, short markChar, std::int32_t hSource,
             std::int32_t lSource);
    // A message as one line of standard error: its line breaks become
    // blanks, other control characters are shown escaped ("\x1b").
    static std::string OneLine(const std::string& text);
    // For tests: the clock of the log file's stamps.
    void setClock(CMsgLogFile::Clock clock) { m_file.setClock(std::move(clock)); }

private:
    void openFile(const std::string& path, bool reopen);
    // A failed write of the log file is told once: a warning with its reason.
    void TellWriteFailure();
    // A warning about the log file, with the reason where there is one.
    void WarnOfFile(const std::string& text, const std::string& reason);
    // The message on standard error when asked for (StandardError).
    void Echo(short level, const std::string& text, const std::string& reason = {}) const;

    std::optional<std::string> m_logWhat;
    short m_highest = 0;
    std::int32_t m_warnings = 0;
    std::int32_t m_errors = 0;
    // The same over the log's whole life: StatisticReset leaves them alone.
    short m_runHighest = 0;
    std::int32_t m_runWarnings = 0;
    std::int32_t m_runErrors = 0;
    bool m_fileOn = true;
    short m_echoFrom = kLevelFatal + 1;
    std::string m_echoPrefix;
    bool m_listOn = true;
    com::ComPtr<com::IDispatch> m_list; // the attached list's _DLedra60List, with a reference of its own
    CMsgLogFile m_file;
};

} // namespace mox::msglog
