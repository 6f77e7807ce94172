#include "app/program/Mox5Resources.h"

#include "modkit/LogFormat.h"

namespace mox::app {

std::string LoadText(std::uint32_t id) { return ModuleResources::Instance().LoadString(id).value_or(""); }

std::string FormatText(std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args)
{
    const auto format = ModuleResources::Instance().LoadString(id);
    if (!format)
        return "Error loading Stringresource #" + std::to_string(id);
    // Checked as the log's texts are; names with control characters are shown escaped.
    return msglog::formatLogText(*format, args);
}

} // namespace mox::app
