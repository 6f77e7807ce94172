#pragma once
// Whether a file is in use by the running process: a module (program or
// shared object) loaded from it, or the language library that a loaded
// module's language support reads for the current language
// (<module path without extension><language>.res beside it).

#include <string>

namespace mox::translate {

bool IsLoadedInProcess(const std::string& path);

} // namespace mox::translate
