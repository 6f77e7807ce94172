#pragma once
// CMsgLogText: how every class of the module writes its messages into the
// message log (an IMsgLog dispatch interface that the caller keeps alive):
// the module kit's log client (modkit/MsgLogClient.h, its missing-string
// fallback included) with the profile messages' argument lists.

#include "platform/automation/Dispatch.h"
#include "postproc/ProfileMessages.h"

#include <cstdint>
#include <vector>

namespace mox::postproc {

class CMsgLogText {
public:
    using Args = std::vector<MessageArg>;

    // IMsgLog::AddT with the formatted string.
    static void LogId(com::IDispatch* log, int level, std::uint32_t id, const Args& args = {});
    // IMsgLog::AddTMS with the formatted string, a mark and a source.
    static void LogIdAt(com::IDispatch* log, int level, std::uint32_t id, int nLine, int nChar, std::int32_t hSource,
                        std::int32_t lSource, const Args& args = {});
    // IMsgLog::AddTS with the string as it stands and a source.
    static void LogIdSource(com::IDispatch* log, int level, std::uint32_t id, std::int32_t hSource,
                            std::int32_t lSource);
    // IMsgLog::AddR: the log loads string `id` of this module itself.
    static void LogResource(com::IDispatch* log, int level, std::uint32_t id);
};

// The profile file's messages, into a message log.
class CMsgLogMessages : public IProfileMessages {
public:
    // The log is kept without a reference of its own; null logs nothing.
    explicit CMsgLogMessages(com::IDispatch* log = nullptr) : m_log(log) {}
    void SetLog(com::IDispatch* log) { m_log = log; }
    void Log(int level, int stringId, const std::vector<MessageArg>& args) override;
    std::string SystemReason(int code) override;

private:
    com::IDispatch* m_log;
};

} // namespace mox::postproc
