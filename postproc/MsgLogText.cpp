#include "postproc/MsgLogText.h"

#include "base/SafeFormat.h"
#include "controls/msglog/IMsgLog.h"
#include "platform/automation/DispatchDriver.h"
#include "postproc/ModuleResources.h"

#include <algorithm>
#include <optional>
#include <string>

namespace mox::postproc {
namespace {

short levelArg(int level)
{
    // The log clamps levels itself; only the 16-bit range is ours to keep.
    return static_cast<short>(std::clamp(level, -32768, 32767));
}

// The string, or the fallback message and an empty text.
std::optional<std::string> loadOrReport(com::IDispatch* log, std::uint32_t id)
{
    if (auto text = ModuleResources::Instance().LoadString(id))
        return text;
    const std::string missing = "Error loading Stringresource #" + std::to_string(id);
    com::invoke(log, msglog::IMsgLog::AddTM, msglog::kLevelTrace, missing, short(0), short(30));
    return std::nullopt;
}

std::string format(const std::string& text, const CMsgLogText::Args& args)
{
    std::vector<CSafeFormat::Arg> list;
    list.reserve(args.size());
    for (const MessageArg& a : args) {
        if (const auto* s = std::get_if<std::string>(&a))
            list.emplace_back(std::string_view(*s));
        else
            list.emplace_back(std::get<long>(a));
    }
    // A text that is no valid format is logged as it stands.
    return CSafeFormat::format(text, std::span<const CSafeFormat::Arg>(list)).value_or(text);
}

} // namespace

void CMsgLogText::LogId(com::IDispatch* log, int level, std::uint32_t id, const Args& args)
{
    if (!log)
        return;
    const auto text = loadOrReport(log, id);
    com::invoke(log, msglog::IMsgLog::AddT, levelArg(level), text ? format(*text, args) : std::string());
}

void CMsgLogText::LogIdAt(com::IDispatch* log, int level, std::uint32_t id, int nLine, int nChar,
                          std::int32_t hSource, std::int32_t lSource, const Args& args)
{
    if (!log)
        return;
    const auto text = loadOrReport(log, id);
    com::invoke(log, msglog::IMsgLog::AddTMS, levelArg(level), text ? format(*text, args) : std::string(),
                levelArg(nLine), levelArg(nChar), hSource, lSource);
}

void CMsgLogText::LogIdSource(com::IDispatch* log, int level, std::uint32_t id, std::int32_t hSource,
                              std::int32_t lSource)
{
    if (!log)
        return;
    const auto text = loadOrReport(log, id);
    com::invoke(log, msglog::IMsgLog::AddTS, levelArg(level), text.value_or(std::string()), hSource, lSource);
}

void CMsgLogText::LogResource(com::IDispatch* log, int level, std::uint32_t id)
{
    if (!log)
        return;
    // The log resolves a handle to a loaded module and takes the text from that
    // module's language library itself, so it gets the module's own handle.
    com::invoke(log, msglog::IMsgLog::AddR, levelArg(level), ModuleResources::Instance().OwnHandle(),
                static_cast<std::int32_t>(id));
}

void CMsgLogMessages::Log(int level, int stringId, const std::vector<MessageArg>& args)
{
    CMsgLogText::LogId(m_log, level, static_cast<std::uint32_t>(stringId), args);
}

} // namespace mox::postproc
