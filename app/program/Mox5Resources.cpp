#include "app/program/Mox5Resources.h"

namespace mox::app {

std::string LoadText(std::uint32_t id) { return ModuleResources::Instance().LoadString(id).value_or(""); }

std::string FormatText(std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args)
{
    const auto format = ModuleResources::Instance().LoadString(id);
    if (!format)
        return "Error loading Stringresource #" + std::to_string(id);
    return CSafeFormat::format(*format, args).value_or(*format);
}

} // namespace mox::app
