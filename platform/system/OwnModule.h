#pragma once
// Which file this code was loaded from. The system library is linked into
// the program and into every module on its own, so the answer is the module
// (or program) that holds the caller.

#include <string>

namespace mox::sys {

// The absolute path of the shared object or program that holds this copy of
// the system library, links resolved, as the loader and the kernel know it
// (never a name taken from the command line or the working folder); empty
// when they cannot tell.
std::string OwnModulePath();

} // namespace mox::sys
