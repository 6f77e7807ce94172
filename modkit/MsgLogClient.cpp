/*
 * Turns string ids and arguments into calls on the message log. Most functions load the string
 * from ModuleResources, format it with formatLogText and send it through a temporary MsgLogProxy.
 * Numbers that the log takes as 16-bit are clamped on the way, and the HRESULT of each log call is
 * ignored.
 */
#include "modkit/MsgLogClient.h"

#include "modkit/LogFormat.h"
#include "modkit/ModuleResources.h"
#include "modkit/MsgLogProxy.h"

#include <algorithm>
#include <optional>
#include <string>

namespace mox::kit {

using msglog::MsgLogProxy;

namespace {

// 40000 becomes 32767; a bare cast to short would turn it into -25536.
short clamp16(int value)
{
    // The log clamps levels itself; only the 16-bit range is ours to keep.
    return static_cast<short>(std::clamp(value, -32768, 32767));
}

// The string, or the note at the trace level and an empty text.
std::string loadOrReport(com::IDispatch* log, std::uint32_t id)
{
    if (std::optional<std::string> text = ModuleResources::Instance().LoadString(id))
        return *text;
    // The note goes out before the caller's own entry, so a missing string leaves two entries in
    // that order.
    const std::string note = "Error loading Stringresource #" + std::to_string(id);
    MsgLogProxy(log).AddTM(msglog::kLevelTrace, note, short(0), short(30));
    return {};
}

} // namespace

std::string FormatTextArgs(com::IDispatch* log, std::uint32_t id, LogArgs args)
{
    return msglog::formatLogText(loadOrReport(log, id), args);
}

void LogPlain(com::IDispatch* log, int level, const std::string& text)
{
    if (log)
        MsgLogProxy(log).AddT(clamp16(level), text);
}

void LogTextArgs(com::IDispatch* log, int level, std::uint32_t id, LogArgs args)
{
    // Returns before the string is loaded, so without a log there is no formatting work either.
    if (!log)
        return;
    LogPlain(log, level, FormatTextArgs(log, id, args));
}

void LogMarkedArgs(com::IDispatch* log, int level, std::uint32_t id, int line, int character, std::int32_t source1,
                   std::int32_t source2, LogArgs args)
{
    if (!log)
        return;
    // The same format and clamping as LogTextArgs, but the two source values pass through
    // unclamped as 32-bit numbers.
    const std::string format = loadOrReport(log, id);
    MsgLogProxy(log).AddTMS(clamp16(level), msglog::formatLogText(format, args), clamp16(line), clamp16(character),
                            source1, source2);
}

void LogSource(com::IDispatch* log, int level, std::uint32_t id, std::int32_t source1, std::int32_t source2)
{
    if (!log)
        return;
    // The text skips formatLogText, so a "%" in it is logged literally.
    MsgLogProxy(log).AddTS(clamp16(level), loadOrReport(log, id), source1, source2);
}

void LogResource(com::IDispatch* log, int level, std::uint32_t id)
{
    if (!log)
        return;
    // The log resolves the handle to this loaded module and reads the text
    // from the module's language library itself.
    MsgLogProxy(log).AddR(clamp16(level), ModuleResources::Instance().OwnHandle(), static_cast<std::int32_t>(id));
}

void LogErrorArgs(com::IDispatch* log, std::uint32_t id, LogArgs args)
{
    if (!log)
        return;
    // Loads directly rather than through loadOrReport, which would add a trace note for a missing
    // string.
    const std::optional<std::string> format = ModuleResources::Instance().LoadString(id);
    if (!format)
        return;
    // Without a "%" the arguments are ignored.
    const std::string text = format->find('%') != std::string::npos ? msglog::formatLogText(*format, args) : *format;
    MsgLogProxy(log).AddT(msglog::kLevelError, text);
}

} // namespace mox::kit
