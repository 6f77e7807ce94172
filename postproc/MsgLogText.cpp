/*
 * Passes the module's messages on to the kit's log client. Calls that carry arguments first
 * convert them with formatArgs; the source-only and resource calls go straight through.
 * CMsgLogMessages adapts the same path to the profile message interface, using the log pointer it
 * was given.
 */
#include "postproc/MsgLogText.h"

#include "modkit/ModuleResources.h"
#include "modkit/MsgLogClient.h"
#include "modkit/SystemReason.h"

#include <string>

namespace mox::postproc {
namespace {

// The profile messages' arguments as the log client formats them; the
// strings stay owned by `args`.
std::vector<CSafeFormat::Arg> formatArgs(const CMsgLogText::Args& args)
{
    // The list holds views into the strings of args, so it must not outlive args. Here it is a
    // temporary that lasts until the log call returns.
    std::vector<CSafeFormat::Arg> list;
    list.reserve(args.size());
    for (const MessageArg& a : args) {
        if (const auto* s = std::get_if<std::string>(&a))
            list.emplace_back(std::string_view(*s));
        else
            list.emplace_back(std::get<long>(a));
    }
    return list;
}

} // namespace

void CMsgLogText::LogId(com::IDispatch* log, int level, std::uint32_t id, const Args& args)
{
    kit::LogTextArgs(log, level, id, formatArgs(args));
}

void CMsgLogText::LogIdAt(com::IDispatch* log, int level, std::uint32_t id, int nLine, int nChar, std::int32_t hSource,
                          std::int32_t lSource, const Args& args)
{
    kit::LogMarkedArgs(log, level, id, nLine, nChar, hSource, lSource, formatArgs(args));
}

void CMsgLogText::LogIdSource(com::IDispatch* log, int level, std::uint32_t id, std::int32_t hSource,
                              std::int32_t lSource)
{
    kit::LogSource(log, level, id, hSource, lSource);
}

void CMsgLogText::LogResource(com::IDispatch* log, int level, std::uint32_t id) { kit::LogResource(log, level, id); }

void CMsgLogMessages::Log(int level, int stringId, const std::vector<MessageArg>& args)
{
    CMsgLogText::LogId(m_log, level, static_cast<std::uint32_t>(stringId), args);
}

std::string CMsgLogMessages::SystemReason(int code)
{
    // The lambda lets the kit fetch wording from the current module resources, so an attached
    // library's strings apply here too.
    return kit::systemReason(code, [](std::uint32_t id) { return kit::ModuleResources::Instance().LoadString(id); });
}

} // namespace mox::postproc
