#pragma once
// The program's heap policy. It lives in libMoxThreads.so beside the pool, so
// that one setting holds for the whole process: the reader in the drawing
// module and the conversion in the program follow the heap alike once the
// program's start has set it.

#include "platform/threads/ThreadsApi.h"

namespace mox::sys {

// The program's heap policy, set by one call at its start: the heap grows
// 16 MiB at a time instead of a few pages, and each stretch it grows by while
// a CHeapLargePages follows it is advised to be backed by huge pages. A
// process that has not called it (tests, tools) keeps the system's heap as it
// is, and its followers do nothing. With the mechanism heap-large-pages off
// it does nothing.
MOX_THREADS_API void UseLargePagesForHeap() noexcept;

// While it lives, and when the program's start has asked for it
// (UseLargePagesForHeap), the heap's unused top when it starts and each
// stretch the heap has grown by are advised to be backed by huge pages, the
// stretches when Follow sees them: for a phase that fills much of the heap
// and then walks it at random, where the small pages' faults and address
// look-ups cost most. The heap cannot be advised once for all: each stretch
// it grows by is a mapping of its own that the system gives small pages
// unless advised, so the phase that grows it follows it. A huge page is only
// made present where the memory is touched, and only where the heap's
// mapping holds its 2 MiB whole, which the policy's large growth steps give.
// What was advised stays so.
class MOX_THREADS_API CHeapLargePages {
public:
    CHeapLargePages() noexcept;
    CHeapLargePages(const CHeapLargePages&) = delete;
    CHeapLargePages& operator=(const CHeapLargePages&) = delete;

    // Cheap when the heap has not grown: call it after each step of the phase.
    void Follow() noexcept
    {
        if (advised_ && HeapEnd() != advised_)
            Advise();
    }

private:
    static char* HeapEnd() noexcept;
    void Advise() noexcept;
    char* advised_; // null when the program's policy leaves the heap alone
};

} // namespace mox::sys
