#pragma once
// Module handles: the 32-bit numbers by which modules name a loaded module
// (program or shared object) or a module's language library to each other
// (string look-ups of another module, the module array of the translation
// tool, the about box, IMsgLog::AddR and GetModuleHandles).
//
// One process-wide table, the same in every module: a module's number is a
// function of its absolute path (a 32-bit hash, never 0), so each module,
// which links its own copy of this library, hands out and resolves the same
// numbers without any shared state. The path of a number is found again among
// the objects loaded in the process and, for a language library (a file of
// resources read into memory, not loaded as an object), among the files
// <module path without extension><language>.res beside a loaded module. A
// number that names none of these (a module unloaded since, or a number made
// up) names nothing.

#include <cstdint>
#include <string>

namespace mox::modules {

// The handle of the file at this absolute path.
std::int32_t moduleHandleOfPath(const std::string& absolutePath);
// The handle of the calling module (the module this library is linked into).
std::int32_t ownModuleHandle();
// The absolute path of the loaded module or of the language library beside one
// that the handle names, or "" when none does.
std::string modulePathOfHandle(std::int32_t handle);

} // namespace mox::modules
