#pragma once
// Module handles as IMsgLog::AddR and GetModuleHandles pass them: a 32-bit
// number that names a module (program or shared object) loaded in this
// process. Modules share no state, so the number is derived from the module's
// absolute path (a 32-bit hash, never 0) and the log finds the module again
// among the loaded ones; a number that names no loaded module names nothing.
//
// The texts of a module come from its language library, the file
// <module path without extension><language code>.res beside it (language
// code from the registry), else from the resources built into the module.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mox::msglog {

// The handle of the module at this absolute path.
std::int32_t moduleHandleOfPath(const std::string& absolutePath);
// The handle of the calling module (the module this library is linked into).
std::int32_t ownModuleHandle();
// The path of the loaded module that the handle names, or "" when none does.
std::string modulePathOfHandle(std::int32_t handle);

// String `id` of the module at `modulePath`: from its language library when
// that holds it, else from the module's own resources; nullopt when neither
// has it (a missing or empty string).
std::optional<std::string> loadModuleString(const std::string& modulePath, std::uint32_t id);

// The data of resource (type, id) of the module, from its language library
// when that holds it, else from the module's own resources.
std::optional<std::vector<std::uint8_t>> loadModuleResource(const std::string& modulePath, std::uint16_t type,
                                                            std::uint16_t id);

} // namespace mox::msglog
