/*
 * Writes messages from string resources into a message log reached through IDispatch.
 * loadModuleText turns an id into text, from the module given to setResourceModule or else from
 * the built-in strings; the text is then formatted and sent with com::invoke. LogResource sends
 * only a module handle and the id and leaves the text to the log.
 */
#include "caddoc/msglogclient/MsgLogClient.h"

#include "base/NlsResourceAccess.h"
#include "controls/msglog/IMsgLog.h"
#include "controls/msglog/LogFormat.h"
#include "controls/msglog/LogModuleHandle.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/resources/EmbeddedResources.h"

namespace mox::caddoc {

using msglog::IMsgLog;

namespace {

Quorin::HINSTANCE g_resourceModule = nullptr;   // module-wide, on the UI thread only

// Loads the text; when it is missing, tells the log so at level -1.
std::string loadOrReport(com::IDispatch* log, std::uint32_t id)
{
    if (std::optional<std::string> text = loadModuleText(id))
        return *text;
    const std::string note = msglog::formatLogText("Error loading Stringresource #%d", {id});
    com::invoke(log, IMsgLog::AddTM, msglog::kLevelTrace, note, short(0), short(30));
    return {};
}

} // namespace

void setResourceModule(Quorin::HINSTANCE module) { g_resourceModule = module; }
Quorin::HINSTANCE resourceModule() { return g_resourceModule; }

std::optional<std::string> loadModuleText(std::uint32_t id)
{
    std::string text;
    if (g_resourceModule) {
        std::int32_t error = 0;
        // A module that is set but lacks the text does not fall back to the built-in strings.
        if (Quorin::nls::readText(*g_resourceModule, id, text, error))
            return text;
        return std::nullopt;
    }
    if (res::loadOwnModuleString(id, text) && !text.empty())
        return text;
    return std::nullopt;
}

void LogResource(com::IDispatch* log, short level, std::uint32_t id)
{
    if (!log)
        return;
    // Passes the module's own handle even while another resource module is set, so this path does
    // not follow setResourceModule.
    com::invoke(log, IMsgLog::AddR, level, static_cast<long>(msglog::ownModuleHandle()), static_cast<long>(id));
}

void LogTextArgs(com::IDispatch* log, short level, std::uint32_t id, LogArgs args)
{
    if (!log)
        return;
    const std::string format = loadOrReport(log, id);
    com::invoke(log, IMsgLog::AddT, level, msglog::formatLogText(format, args));
}

void LogMarkedArgs(com::IDispatch* log, short level, std::uint32_t id, short line, short character,
                   long source1, long source2, LogArgs args)
{
    if (!log)
        return;
    const std::string format = loadOrReport(log, id);
    com::invoke(log, IMsgLog::AddTMS, level, msglog::formatLogText(format, args), line, character, source1,
                source2);
}

void LogErrorArgs(com::IDispatch* log, std::uint32_t id, LogArgs args)
{
    if (!log)
        return;
    const std::optional<std::string> format = loadModuleText(id);
    if (!format)
        return;
    // A text without a percent sign goes out as stored and its arguments stay unused; one that
    // holds "%%" still passes through the formatter.
    const std::string text = format->find('%') != std::string::npos ? msglog::formatLogText(*format, args) : *format;
    com::invoke(log, IMsgLog::AddT, msglog::kLevelError, text);
}

} // namespace mox::caddoc
