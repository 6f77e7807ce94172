#pragma once
// The program's texts. Its resources are the module kit's (kit::ModuleResources):
// its own, embedded in the Mox5 file, until the language set-up attaches the
// language library (Mox5<language>.res beside the program), and its own again
// when the frame lets go. Every dialog, menu, string and bitmap of the program
// comes from there.

#include "base/SafeFormat.h"
#include "modkit/ModuleResources.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace mox::app {

using kit::ModuleResources;

// String `id` of the current resources, or "" when it is missing.
std::string LoadText(std::uint32_t id);
// String `id` formatted printf-style with the arguments; a missing string gives
// "Error loading Stringresource #<id>", as the log reports missing texts.
std::string FormatText(std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args);

} // namespace mox::app
