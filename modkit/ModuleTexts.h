#pragma once
// Texts and resources of any module by its path, as a module without
// language support of its own reads them (the tree and message-log controls,
// and the message log for IMsgLog::AddR): from the module's language library
// <path without extension><language>.res for the language in the registry
// when that holds them, else from the resources built into the module.
// Read afresh on every call, so a language change shows at the next use.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mox::kit {

// String `id`; nullopt when neither has it (missing, empty or damaged).
std::optional<std::string> loadModuleString(const std::string& modulePath, std::uint32_t id);

// The data of resource (type, id).
std::optional<std::vector<std::uint8_t>> loadModuleResource(const std::string& modulePath, std::uint16_t type,
                                                            std::uint16_t id);

} // namespace mox::kit
