#pragma once
// The module's resource modules: the resources built into Figura60.so, and the
// current one (the language library once the language support is active, kept
// by the log client, which reads every logged text from it).

#include "base/NlsResource.h"

#include <cstdint>
#include <string>

namespace mox::caddoc {

using ResourceModule = Quorin::HINSTANCE;

// The resources built into this module (loaded once; null when it has none).
ResourceModule ownResources();
// The current resource module; the module's own when no language library is set.
ResourceModule currentResources();
// A language library and the path it was read from; null goes back to the
// module's own resources.
void setCurrentResources(ResourceModule module, const std::string& libraryPath = {});

// The 32-bit module handle of the current resource module, as the message log
// resolves it (IMsgLog::AddR): of the language library's file once one is
// set, else of the module's own file.
std::int32_t currentResourceHandle();

} // namespace mox::caddoc
