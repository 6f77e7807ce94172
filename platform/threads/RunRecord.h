#pragma once
// The run's record: how far the program's run has come and the shortages of
// memory met in the process so far. The stall watch, the run guard, the
// conversion and every module read and note it; it lives in the shared
// library libMoxThreads.so, so that there is one record per process, the same
// for the program and every module it loads. Noting and reading need no
// memory and no lock.

#include <cstdint>

#include "platform/threads/ThreadsApi.h"

namespace mox::sys {

// A shortage of memory that was met and turned into an answer (a module's
// E_OUTOFMEMORY, a worker's failure carried to its caller) is counted in one
// record for the whole process: a caller that went on with an answer it did
// not check (a call made by another module for it) still learns that memory
// ran short meanwhile.
MOX_THREADS_API void NoteShortOfMemory() noexcept;
// The shortages noted in the process so far.
MOX_THREADS_API std::uint64_t ShortagesOfMemory() noexcept;
// Makes every operator new that finds no memory (in any module or library,
// nothrow forms included) note the shortage before it fails, so that an
// answer some code gave without it (a catch that goes on, a null that means
// "none") still ends the run with the shortage. A program calls it once at
// its start; it costs nothing until memory runs short.
MOX_THREADS_API void NoteEveryFailedNew() noexcept;

// How far the program's run has come: what a shortage or a stall may still
// leave on disk depends on it.
enum class RunStage : int {
    starting, // the toolkit, the window and the modules start: nothing is converted
    running, // the program stands (a conversion may be under way)
    programWritten // the conversion put its new MPR file in place
};
MOX_THREADS_API void NoteRunStage(RunStage stage) noexcept;
MOX_THREADS_API RunStage CurrentRunStage() noexcept;

} // namespace mox::sys
