#include "platform/threads/WorkerPool.h"
#include "platform/threads/RunRecord.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using mox::sys::TaskGroup;

// A thread pinned to one CPU may run on one CPU, however many the machine has.
TEST(WorkerPool, UsableCpusFollowTheAffinityMask)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(mox::sys::UsableCpus(), unsigned(CPU_COUNT(&all)));
    unsigned pinned = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof(one), &one) == 0)
            pinned = mox::sys::UsableCpus();
    }).join();
    EXPECT_EQ(pinned, 1u);
}

// While every thread of the pool is busy no further task starts (the caller
// does that work itself); once they end, Wait returns and threads are free.
TEST(WorkerPool, AGroupRunsNoMoreTasksThanThePoolHasThreads)
{
    const unsigned threads = mox::sys::PoolThreads();
    ASSERT_GE(threads, 1u);
    std::mutex lock;
    std::condition_variable change;
    unsigned inside = 0;
    bool release = false;
    TaskGroup group;
    unsigned started = 0;
    for (unsigned i = 0; i < threads + 3; ++i)
        started += group.TryStart([&] {
            std::unique_lock<std::mutex> guard(lock);
            ++inside;
            change.notify_all();
            change.wait(guard, [&] { return release; });
        });
    EXPECT_EQ(started, threads);
    {
        std::unique_lock<std::mutex> guard(lock);
        change.wait(guard, [&] { return inside == threads; });
        release = true;
    }
    change.notify_all();
    group.Wait();
    EXPECT_EQ(group.Running(), 0u);
    // A thread whose task ended goes back to the pool a moment later.
    std::atomic<bool> ran{false};
    bool again = false;
    for (int i = 0; i < 1000000 && !again; ++i) {
        again = group.TryStart([&] { ran = true; });
        if (!again)
            std::this_thread::yield();
    }
    ASSERT_TRUE(again);
    group.Wait();
    EXPECT_TRUE(ran);
}

TEST(WorkerPool, WaitThrowsWhatAFailedTaskThrewOnce)
{
    TaskGroup group;
    ASSERT_TRUE(group.TryStart([] { throw std::runtime_error("kaputt"); }));
    EXPECT_THROW(group.Wait(), std::runtime_error);
    EXPECT_NO_THROW(group.Wait());
}

// Exits with 0 when the group's tasks all ran once although no thread could
// be made.
void RunTasksWithoutRoomForAThread()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (4u << 20);
    const rlimit limit{room, room};
    if (pages <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    std::atomic<int> ran{0};
    unsigned started = 0;
    {
        TaskGroup group;
        for (int i = 0; i < 8; ++i) {
            if (group.TryStart([&] { ++ran; }))
                ++started;
            else
                ++ran;
        }
        group.Wait();
    }
    std::_Exit(started == 0 && ran == 8 ? 0 : 1);
}

// With too little address space left for a thread's stack, no thread can be
// made: TryStart says so, the caller does every task itself, and Wait
// returns. (A pool that takes the task and then fails to start its thread
// leaves Wait waiting for ever.)
TEST(WorkerPool, WithoutRoomForAThreadTheCallerDoesEveryTask)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTasksWithoutRoomForAThread(), ::testing::ExitedWithCode(0), "");
}

// A module's code and the program's share one pool and one record of
// memory shortages: what the module notes, the program sees, and while the
// program's tasks hold every thread of the pool the module finds none free.
TEST(WorkerPool, AModuleSharesTheProgramsPoolAndShortageRecord)
{
    void* module = dlopen(MOX_TEST_BIN_DIR "/PoolProbe.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << dlerror();
    auto note = reinterpret_cast<void (*)()>(dlsym(module, "probeNoteShortOfMemory"));
    auto seen = reinterpret_cast<unsigned long long (*)()>(dlsym(module, "probeShortagesOfMemory"));
    auto limit = reinterpret_cast<unsigned (*)()>(dlsym(module, "probePoolThreads"));
    auto runOnPool = reinterpret_cast<int (*)()>(dlsym(module, "probeRunOnPool"));
    ASSERT_TRUE(note && seen && limit && runOnPool);

    const std::uint64_t before = mox::sys::ShortagesOfMemory();
    note();
    mox::sys::NoteShortOfMemory();
    EXPECT_EQ(mox::sys::ShortagesOfMemory(), before + 2);
    EXPECT_EQ(seen(), before + 2);
    EXPECT_EQ(limit(), mox::sys::PoolThreads());

    std::mutex lock;
    std::condition_variable change;
    unsigned inside = 0;
    bool release = false;
    {
        TaskGroup group;
        unsigned started = 0;
        for (unsigned i = 0; i < mox::sys::PoolThreads(); ++i)
            started += group.TryStart([&] {
                std::unique_lock<std::mutex> guard(lock);
                ++inside;
                change.notify_all();
                change.wait(guard, [&] { return release; });
            });
        ASSERT_EQ(started, mox::sys::PoolThreads());
        {
            std::unique_lock<std::mutex> guard(lock);
            change.wait(guard, [&] { return inside == started; });
        }
        EXPECT_EQ(runOnPool(), 0); // every thread of the one pool is busy
        {
            std::lock_guard<std::mutex> guard(lock);
            release = true;
        }
        change.notify_all();
        group.Wait();
    }
    // A thread goes back to the pool a moment after its task ended.
    int ran = 0;
    for (int i = 0; i < 100000 && !ran; ++i)
        if (!(ran = runOnPool()))
            std::this_thread::yield();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(dlclose(module), 0);
}

} // namespace
