#pragma once
// What a process that ends at once (_exit, std::_Exit, a fatal signal) still
// writes: a writer that gathers lines in memory (the message log's file)
// names a function here while it holds some, and an end that skips the exit
// handlers calls FlushBeforeEnd first. It lives in libMoxThreads.so, one copy
// for the process, so that the program's ends reach what a module gathers.

#include "platform/threads/ThreadsApi.h"

namespace mox::sys {

// Writes what one writer gathered. It is called from any thread and from a
// signal handler, maybe while another thread of the writer is stopped
// anywhere: it takes no lock and asks for no memory.
using EndFlush = void (*)() noexcept;

// Adds a writer's function (once, however often it is added); false when
// the few places are all taken. The writer removes it before its code may go
// (a module that is unloaded).
MOX_THREADS_API bool AddEndFlush(EndFlush flush) noexcept;
MOX_THREADS_API void RemoveEndFlush(EndFlush flush) noexcept;

// Calls every writer's function: for an end of the process that runs no exit
// handlers. Takes no lock and asks for no memory; from any thread, also from
// a signal handler.
MOX_THREADS_API void FlushBeforeEnd() noexcept;

} // namespace mox::sys
