#pragma once
// The module's current resource module: the resources built into Figura60.so
// until the language support is activated, then the language library that the
// language manager loaded (Figura60<code>.res). Every text the module logs is
// read from here.

#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <string>

namespace mox::caddoc {

using ResourceModule = const mox::res::ResourceFile*;

// The resources built into this module (loaded once; null when it has none).
ResourceModule ownResources();
// The current resource module; the module's own when none was set.
ResourceModule currentResources();
// Null goes back to the module's own resources.
void setCurrentResources(ResourceModule module);

// String `id` of the current resource module (German block first); false when missing.
bool loadModuleString(std::uint32_t id, std::string& out);

// The 32-bit handle under which a resource module is named outside the module
// (INlsSupport::GetLanguageModuleHandle); 0 for null.
std::uint32_t resourceModuleHandle(ResourceModule module);

} // namespace mox::caddoc
