// A module that reaches the process's pool, record of memory shortages and
// heap policy from its own code, as the program's modules do.
#include "platform/threads/HeapPolicy.h"
#include "platform/threads/RunRecord.h"
#include "platform/threads/WorkerPool.h"

#include <atomic>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// Notes one shortage of memory.
PROBE_EXPORT void probeNoteShortOfMemory() { mox::sys::NoteShortOfMemory(); }

// The shortages this module's code sees.
PROBE_EXPORT unsigned long long probeShortagesOfMemory() { return mox::sys::ShortagesOfMemory(); }

// The pool's thread limit as this module's code sees it.
PROBE_EXPORT unsigned probePoolThreads() { return mox::sys::PoolThreads(); }

// Starts one task on the pool and waits for it: 1 when it ran on a pool
// thread, 0 when no thread was free (the task not run).
PROBE_EXPORT int probeRunOnPool()
{
    std::atomic<bool> ran{false};
    mox::sys::TaskGroup group;
    const bool started = group.TryStart([&] { ran = true; });
    group.Wait();
    return started && ran ? 1 : 0;
}

// Follows the heap while grow grows it, as the drawing module's reader does.
PROBE_EXPORT void probeFollowHeap(void (*grow)(void*), void* argument)
{
    mox::sys::CHeapLargePages heap;
    grow(argument);
    heap.Follow();
}
