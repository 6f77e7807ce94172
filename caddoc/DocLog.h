#pragma once
// How the drawing document, the loaded drawing and the contour tracer write
// into the message log (IMsgLog, held as a borrowed IDispatch): texts of the
// module's string table by id, formatted printf-style with checked arguments.
// A null log logs nothing.

#include "base/SafeFormat.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <initializer_list>

namespace mox::caddoc {

// The text of string id, formatted; a missing string logs "Error loading
// Stringresource #%d" at level -1 first and then an empty text.
void logText(com::IDispatch* log, short level, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args = {});
// The same with a mark (line, character) and the source pair.
void logMarked(com::IDispatch* log, short level, std::uint32_t id, long line, long character, long source1,
               long source2, std::initializer_list<CSafeFormat::Arg> args = {});
void logStatisticReset(com::IDispatch* log);
// Highest level, errors and warnings since the last reset; false without a log.
bool logStatistics(com::IDispatch* log, short& level, long& errors, long& warnings);

} // namespace mox::caddoc
