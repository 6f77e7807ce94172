#pragma once
// The module's resource modules: the resources built into Figura60.so, and the
// current one (the language library once the language support is active, kept
// by the log client, which reads every logged text from it).

#include "base/NlsResource.h"

#include <cstdint>

namespace mox::caddoc {

using ResourceModule = Quorin::HINSTANCE;

// The resources built into this module (loaded once; null when it has none).
ResourceModule ownResources();
// The current resource module; the module's own when no language library is set.
ResourceModule currentResources();
// Null goes back to the module's own resources.
void setCurrentResources(ResourceModule module);

// The 32-bit handle under which a resource module is named outside the module
// (INlsSupport::GetLanguageModuleHandle); 0 for null.
std::uint32_t resourceModuleHandle(ResourceModule module);

} // namespace mox::caddoc
