#pragma once
// The drawing module's four functions for writing messages into the message
// log (IMsgLog of Ledra60) by string id of the module's own string table.
// Each takes the log as the IDispatch the caller holds and does nothing when
// that is null. Texts are formatted printf-style with the arguments given,
// checked against them (controls/msglog/LogFormat.h).
//
//   com::IDispatch* log = m_msgLog;                      // given by ICadDoc60::SetLedra60
//   LogText(log, 2, IDS_LAYER_MISSING, layerName);         // "Layer [%s] fehlt"
//   LogMarked(log, 3, IDS_CRITERION_ERROR, 1, pos, 0, 0, criterion);
//   LogResource(log, 1, IDS_LOADED);                       // the log loads the text itself
//   LogError(log, IDS_READ_ERROR, path);
//
// Texts come from the module's current resource module: the language
// library once the module's language support is active
// (setResourceModule), else the resources built into the module.

#include "base/NlsResource.h"
#include "base/SafeFormat.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace mox::caddoc {

using LogArgs = std::span<const CSafeFormat::Arg>;

// The module's current resource module (not owned; null: the module's own resources).
void setResourceModule(Quorin::HINSTANCE module);
Quorin::HINSTANCE resourceModule();
// String id from the current resource module; nullopt when it is missing or empty.
std::optional<std::string> loadModuleText(std::uint32_t id);

// IMsgLog::AddR (level, this module's handle, id).
void LogResource(com::IDispatch* log, short level, std::uint32_t id);
// IMsgLog::AddT (level, text). A missing string first logs "Error loading
// Stringresource #<id>" at level -1 (AddTM, line 0, character 30), then an
// empty text at the level.
void LogTextArgs(com::IDispatch* log, short level, std::uint32_t id, LogArgs args);
// The same through IMsgLog::AddTMS with mark and source.
void LogMarkedArgs(com::IDispatch* log, short level, std::uint32_t id, short line, short character,
                   long source1, long source2, LogArgs args);
// IMsgLog::AddT at level 3; the string is formatted only when it holds "%".
// A missing string logs nothing.
void LogErrorArgs(com::IDispatch* log, std::uint32_t id, LogArgs args);

template <class... A>
void LogText(com::IDispatch* log, short level, std::uint32_t id, const A&... args)
{
    const CSafeFormat::Arg a[] = {CSafeFormat::Arg(args)..., CSafeFormat::Arg(0)};
    LogTextArgs(log, level, id, LogArgs(a, sizeof...(A)));
}

template <class... A>
void LogMarked(com::IDispatch* log, short level, std::uint32_t id, short line, short character, long source1,
               long source2, const A&... args)
{
    const CSafeFormat::Arg a[] = {CSafeFormat::Arg(args)..., CSafeFormat::Arg(0)};
    LogMarkedArgs(log, level, id, line, character, source1, source2, LogArgs(a, sizeof...(A)));
}

template <class... A>
void LogError(com::IDispatch* log, std::uint32_t id, const A&... args)
{
    const CSafeFormat::Arg a[] = {CSafeFormat::Arg(args)..., CSafeFormat::Arg(0)};
    LogErrorArgs(log, id, LogArgs(a, sizeof...(A)));
}

} // namespace mox::caddoc
