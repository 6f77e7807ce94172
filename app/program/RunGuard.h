#pragma once
// The ends of a run that cannot go on, whichever thread meets them:
//  - a failed operator new while the program is still starting (the
//    toolkit's fonts, its widgets, the modules loading): the toolkit does not
//    survive one (a lock left held, a half-built font database), so the run
//    ends at once, status 4, rather than waiting on it;
//  - a std::bad_alloc that no code catches (it reaches std::terminate):
//    status 4 and the shortage, not the C++ library's abort;
//  - an unattended run without a window that makes no progress for a while
//    (a lock that a failed allocation left held in a library, a deadlock):
//    status 4 when memory ran short, else 3, and the reason.
// Each says on standard error, one German line behind "Mox5: ", whether the
// run's new MPR file was already complete (it then stays) or not (the former
// file stays). The texts are taken once at the start, so that telling the
// end needs no memory.
#include <cstdint>

namespace mox::app {

// Installs the new-handler and the terminate handler; callable before main
// (the texts are then the built-in ones).
void InstallRunGuard() noexcept;

// Takes the program's texts for the ends (once its own resources can be
// read), the stall's with the seconds of WatchForStall.
void LoadRunGuardTexts(int stallSeconds) noexcept;

// Watches an unattended run without a window: one that makes no progress
// for stallSeconds while it is not stopped ends with the reason. Progress is
// CPU used by the run's other threads or a thread asleep on file I/O (see
// StallWatch.h): a slow disk is no stall. A thread that cannot be had leaves
// the run unwatched.
void WatchForStall(int stallSeconds) noexcept;

// Ends the process at once because memory ran short: the line for the stage
// the run has reached, status 4. Needs no memory.
[[noreturn]] void EndShortOfMemoryNow() noexcept;

} // namespace mox::app
