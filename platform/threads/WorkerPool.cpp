#include "platform/threads/WorkerPool.h"

#include <QThreadPool>

#include <sched.h>

#include <mutex>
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

QThreadPool& Pool()
{
    // Qt's global pool lies in its core library, once per process; each
    // module that links this library sizes it the same way.
    static QThreadPool* pool = [] {
        QThreadPool* global = QThreadPool::globalInstance();
        global->setMaxThreadCount(int(UsableCpus()));
        return global;
    }();
    return *pool;
}

} // namespace

unsigned PoolThreads() noexcept
{
    const int count = Pool().maxThreadCount();
    return count > 0 ? unsigned(count) : 1;
}

bool TryStartDetached(std::function<void()> task)
{
    try {
        return Pool().tryStart(std::move(task));
    } catch (...) {
        return false;
    }
}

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
        started = Pool().tryStart([this, task = std::move(task)] {
            std::exception_ptr failure;
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
            End(failure);
        });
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
