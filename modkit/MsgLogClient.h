#pragma once
// How a module writes its messages into the message log (IMsgLog of Ledra60)
// by string id of its own string table (ModuleResources: the language library
// once the language support is active, else the module's own texts). Each
// function takes the log as the IDispatch the caller holds and does nothing
// when that is null. Texts are formatted printf-style with the arguments
// given, checked against them (modkit/LogFormat.h).
//
//   kit::LogText(log, 2, IDS_LAYER_MISSING, layerName);        // AddT
//   kit::LogMarked(log, 3, IDS_CRITERION, 1, pos, h, l, text);   // AddTMS with mark and source
//   kit::LogSource(log, 1, IDS_NOTE, h, l);                     // AddTS, the text as it stands
//   kit::LogResource(log, 1, IDS_LOADED);                       // AddR: the log loads the text
//   kit::LogError(log, IDS_READ_ERROR, path);                   // AddT at level 3
//
// A missing string is reported at level -1 ("Error loading Stringresource
// #<id>", AddTM at line 0, character 30) and an empty text is logged at the
// requested level instead, so the message still counts. Levels, lines and
// characters beyond 16 bits are clamped.

#include "base/SafeFormat.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <span>
#include <string>

namespace mox::kit {

using LogArgs = std::span<const CSafeFormat::Arg>;

void LogTextArgs(com::IDispatch* log, int level, std::uint32_t id, LogArgs args);
// The formatted text alone, for a message put together from several strings
// (a missing string reported as above, and empty).
std::string FormatTextArgs(com::IDispatch* log, std::uint32_t id, LogArgs args);
// A text as it stands (IMsgLog::AddT).
void LogPlain(com::IDispatch* log, int level, const std::string& text);
void LogMarkedArgs(com::IDispatch* log, int level, std::uint32_t id, int line, int character, std::int32_t source1,
                   std::int32_t source2, LogArgs args);
void LogSource(com::IDispatch* log, int level, std::uint32_t id, std::int32_t source1, std::int32_t source2);
// IMsgLog::AddR (level, this module's own handle, id).
void LogResource(com::IDispatch* log, int level, std::uint32_t id);
// Level 3; the string is formatted only when it holds "%". A missing string logs nothing.
void LogErrorArgs(com::IDispatch* log, std::uint32_t id, LogArgs args);

template <class... A>
void LogText(com::IDispatch* log, int level, std::uint32_t id, const A&... args)
{
    const CSafeFormat::Arg a[] = {CSafeFormat::Arg(args)..., CSafeFormat::Arg(0)};
    LogTextArgs(log, level, id, LogArgs(a, sizeof...(A)));
}

template <class... A>
std::string FormatText(com::IDispatch* log, std::uint32_t id, const A&... args)
{
    const CSafeFormat::Arg a[] = {CSafeFormat::Arg(args)..., CSafeFormat::Arg(0)};
    return FormatTextArgs(log, id, LogArgs(a, sizeof...(A)));
}

template <class... A>
void LogMarked(com::IDispatch* log, int level, std::uint32_t id, int line, int character, std::int32_t source1,
               std::int32_t source2, const A&... args)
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

} // namespace mox::kit
