/*
 * Each logging function passes its text through loadFormatted and sends it to the log by DISPID.
 * The log is borrowed and checked for null before use.
 */
#include "caddoc/DocLog.h"

#include "caddoc/ModuleResources.h"
#include "platform/automation/DispatchDriver.h"

#include <string>

namespace mox::caddoc {

namespace {

// DISPIDs of IMsgLog (the message log's interface).
enum : com::DispId { kAddT = 8, kAddTM = 9, kStatisticReset = 10, kStatistics = 11, kAddTMS = 20 };

std::string loadFormatted(com::IDispatch* log, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args)
{
    std::string text;
    // The missing id is reported first, since this runs while the caller's arguments are built;
    // the caller then still adds its own entry, with an empty text.
    if (!loadModuleString(id, text)) {
        auto missing = CSafeFormat::format("Error loading Stringresource #%d", {static_cast<long>(id)});
        com::invoke(log, kAddTM, short(-1), missing.value_or(""), short(0), short(30));
        return {};
    }
    // If the arguments don't fit the text, the unformatted text is logged, placeholders included.
    return CSafeFormat::format(text, args).value_or(text);
}

} // namespace

void logText(com::IDispatch* log, short level, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args)
{
    if (!log)
        return;
    com::invoke(log, kAddT, level, loadFormatted(log, id, args));
}

void logMarked(com::IDispatch* log, short level, std::uint32_t id, long line, long character, long source1,
               long source2, std::initializer_list<CSafeFormat::Arg> args)
{
    if (!log)
        return;
    com::invoke(log, kAddTMS, level, loadFormatted(log, id, args), short(line), short(character), source1, source2);
}

void logStatisticReset(com::IDispatch* log)
{
    if (log)
        com::invoke(log, kStatisticReset);
}

bool logStatistics(com::IDispatch* log, short& level, long& errors, long& warnings)
{
    // Cleared before the call, so a null log yields false and three zeros.
    level = 0;
    errors = warnings = 0;
    return log && com::succeeded(com::invoke(log, kStatistics, &level, &errors, &warnings));
}

} // namespace mox::caddoc
