#include "platform/threads/WorkerPool.h"

#include <new>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>

namespace mox::sys {

unsigned UsableCpus() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return unsigned(count);
    }
    // More CPUs than the set holds, or no answer: what the machine has.
    const unsigned machine = std::thread::hardware_concurrency();
    return machine ? machine : 1;
}

namespace {

using Task = std::function<void()>;

// The pool's threads are plain POSIX threads: a thread that cannot be
// created (no memory for its stack, a thread limit) is an error code here, so
// that the caller does the work itself. (A QThread that fails to start only
// prints a warning, and a pool built on it loses the task it was given; a
// QThread that does start also makes an event loop context for itself, whose
// allocator aborts the process when memory runs short.)
//
// The pool lives as long as the process: a detached thread may still wait
// for work while the process ends.
struct Pool {
    explicit Pool(unsigned limit) : limit(limit) {}

    // How long a thread without work waits for more before it ends.
    static constexpr std::chrono::seconds kIdle{30};

    const unsigned limit;
    std::mutex lock;
    std::condition_variable wake;
    unsigned threads = 0; // threads alive
    unsigned idle = 0; // threads waiting for work
    std::deque<Task> handed; // tasks for waiting threads, never more than idle
};

struct Start {
    Pool* pool;
    Task first;
};

void* Loop(void* arg)
{
    std::unique_ptr<Start> start(static_cast<Start*>(arg));
    Pool& pool = *start->pool;
    Task task = std::move(start->first);
    start.reset();
    for (;;) {
        task();
        task = nullptr;
        std::unique_lock<std::mutex> guard(pool.lock);
        ++pool.idle;
        pool.wake.wait_for(guard, Pool::kIdle, [&] { return !pool.handed.empty(); });
        --pool.idle;
        if (pool.handed.empty()) {
            --pool.threads;
            return nullptr;
        }
        task = std::move(pool.handed.front());
        pool.handed.pop_front();
    }
}

Pool& Shared()
{
    // Made by the first caller; a caller that meets no memory for it throws,
    // and the next one tries again. Never freed (see Pool).
    static Pool* const pool = new Pool(UsableCpus());
    return *pool;
}

// Hands task to a waiting thread or starts a new one; false (task dropped)
// when all threads are busy or none could be made.
bool Run(Task& task) noexcept
{
    Pool* found = nullptr;
    try {
        found = &Shared();
    } catch (...) {
        return false; // no memory to find the pool
    }
    Pool& pool = *found;
    std::unique_lock<std::mutex> guard(pool.lock);
    try {
        if (pool.idle > pool.handed.size()) {
            pool.handed.push_back(std::move(task));
            pool.wake.notify_one();
            return true;
        }
        if (pool.threads >= pool.limit)
            return false;
        auto start = std::make_unique<Start>(Start{&pool, std::move(task)});
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &Loop, start.get()) != 0)
            return false;
        start.release();
        pthread_detach(thread);
        ++pool.threads;
        return true;
    } catch (...) {
        // No memory for the task: not started.
        return false;
    }
}

} // namespace

unsigned PoolThreads() noexcept
{
    try {
        return Shared().limit;
    } catch (...) {
        return 1; // no memory to find the pool: the caller works alone
    }
}

bool TryStartDetached(std::function<void()> task) { return Run(task); }

TaskGroup::~TaskGroup()
{
    std::unique_lock<std::mutex> guard(lock_);
    ended_.wait(guard, [this] { return running_ == 0; });
}

bool TaskGroup::TryStart(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++running_;
    }
    bool started = false;
    try {
        Task counted = [this, task = std::move(task)]() mutable {
            std::exception_ptr failure;
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
            // The task goes before the group learns of its end: its code may
            // belong to a module that is unloaded as soon as the group ended.
            task = nullptr;
            End(failure);
        };
        started = Run(counted);
    } catch (...) {
        // No memory for the task: not started.
    }
    if (!started) {
        std::lock_guard<std::mutex> guard(lock_);
        --running_;
    }
    return started;
}

void TaskGroup::End(std::exception_ptr failure) noexcept
{
    // Notified under the lock: the group may be destroyed as soon as the
    // waiter sees the count reach zero.
    std::lock_guard<std::mutex> guard(lock_);
    if (failure && !failure_)
        failure_ = failure;
    --running_;
    ended_.notify_all();
}

void TaskGroup::Wait()
{
    std::unique_lock<std::mutex> guard(lock_);
    ended_.wait(guard, [this] { return running_ == 0; });
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

unsigned TaskGroup::Running()
{
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

} // namespace mox::sys
