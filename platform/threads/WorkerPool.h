#pragma once
// The process's one pool of worker threads: everything that runs in parallel
// (sampling a load's curves, formatting the contour section, syncing a large
// file aside) takes its threads from here, so that the threads never add up
// to more than the CPUs the process may run on. There is one pool per process
// for every module, with at most UsableCpus() threads; an idle thread ends
// after a while.
//
// This code is the shared library libMoxThreads.so, linked by the programs
// and by every module, so that the pool is an ordinary global, one per
// process (as is the run's record beside it, RunRecord.h). Every program and module
// finds the library beside its own file (run path $ORIGIN); a module loaded
// later finds it already loaded by the program (same soname).
//
// Work is started in a TaskGroup: a task runs only on a thread that is free
// now (TryStart), so that a caller that cannot get one does the work itself
// and never waits for a thread that others hold. A thread that cannot be
// created (memory or a thread limit running short) is the same answer: the
// caller does the work, nothing is lost and nobody waits for ever.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

#include "platform/threads/ThreadsApi.h"

namespace mox::sys {

// The CPUs the calling thread may run on (its affinity mask, as taskset or a
// container's cpuset leave it), at least 1.
MOX_THREADS_API unsigned UsableCpus() noexcept;

// The most threads the pool runs at once: UsableCpus() of the thread that
// first asked.
MOX_THREADS_API unsigned PoolThreads() noexcept;

// Runs task on a thread of the pool that is free now, for work nobody waits
// for; false (task not run) when none is free. The task must not throw. A
// task still running at exit is cut short with the process.
MOX_THREADS_API bool TryStartDetached(std::function<void()> task);

// Tasks started on the pool that are waited for together.
class MOX_THREADS_API TaskGroup {
public:
    TaskGroup() = default;
    // Waits for the tasks still running.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Runs task on a thread of the pool that is free now; false (task not
    // run) when none is free or nothing could be started.
    bool TryStart(std::function<void()> task);
    // Waits until every task started has ended, then throws what the first
    // task that failed threw.
    void Wait();
    // Tasks started and not yet ended.
    unsigned Running();

private:
    void End(std::exception_ptr failure) noexcept;

    std::mutex lock_;
    std::condition_variable ended_;
    unsigned running_ = 0;
    std::exception_ptr failure_;
};

// Calls share(i) once for every i below count: on the calling thread and on
// the threads of the pool that are free now (at most PoolThreads() and at
// most `most` threads in all), each taking the next share that nobody has
// taken. Returns when every share is done; then throws what the first share
// that failed threw. Once a share failed, no thread takes another.
template <class Share>
void ForEachShare(std::size_t count, Share&& share, std::size_t most = SIZE_MAX)
{
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                share(i);
            } catch (...) {
                next.store(count, std::memory_order_relaxed);
                throw;
            }
        }
    };
    TaskGroup helpers;
    const std::size_t wanted = std::min<std::size_t>(std::min<std::size_t>(PoolThreads(), most), count);
    for (std::size_t h = 1; h < wanted; ++h)
        if (!helpers.TryStart(work))
            break;
    work();
    helpers.Wait();
}

} // namespace mox::sys
