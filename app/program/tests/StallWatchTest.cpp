// The stall watch's judgement: which threads count as working, whose CPU
// counts, and when a run without progress is stalled.
#include "app/program/StallWatch.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

using mox::app::ThreadActivity;

// Builds the text that Linux shows in /proc/<pid>/task/<tid>/syscall for a blocked thread: call
// number, six arguments, stack pointer, program counter. The first argument defaults to 3, which
// is a descriptor for calls such as read or fsync.
std::string Blocked(long call, unsigned long first = 3)
{
    char line[128];
    std::snprintf(line, sizeof line, "%ld 0x%lx 0x7ffd1234 0x0 0x0 0x0 0x0 0x7ffd0000 0x7f0012345678", call, first);
    return line;
}

// State, call and descriptor target decide together. The same SYS_read is onFile for
// "/tmp/slow.fifo" but waiting for "pipe:[7712]", and SYS_fsync in state 'T' is waiting although
// its target is a file. State 'D' gives onFile even with a futex call.
TEST(StallWatch, ThreadsOnFilesWorkThreadsWaitingOnThemselvesDoNot)
{
    const struct {
        const char* why;
        char state;
        std::string syscall;
        // Where the descriptor leads, written as a /proc fd link shows it. It is empty when the
        // descriptor is closed or the row has none to name.
        const char* target;
        ThreadActivity expected;
    } rows[] = {
        {"on a CPU", 'R', "", "", ThreadActivity::running},
        {"in the disk's uninterruptible sleep", 'D', Blocked(SYS_futex), "", ThreadActivity::onFile},
        {"a syncing disk that does not answer", 'S', Blocked(SYS_fsync), "/srv/mpr/.Werkstueck.mpr.tmp",
         ThreadActivity::onFile},
        {"a write to a network share", 'S', Blocked(SYS_write), "/mnt/share/run.log", ThreadActivity::onFile},
        {"a read of a named pipe on disk", 'S', Blocked(SYS_read), "/tmp/slow.fifo", ThreadActivity::onFile},
        {"a rename", 'S', Blocked(SYS_renameat2), "", ThreadActivity::onFile},
        {"an open", 'S', Blocked(SYS_openat), "", ThreadActivity::onFile},
        {"a descriptor closed meanwhile", 'S', Blocked(SYS_fdatasync), "", ThreadActivity::onFile},
        {"a lock nobody gives back", 'S', Blocked(SYS_futex), "", ThreadActivity::waiting},
        {"a wait for a signal", 'S', Blocked(SYS_pause), "", ThreadActivity::waiting},
        {"a read of a socket", 'S', Blocked(SYS_read), "socket:[81234]", ThreadActivity::waiting},
        {"a read of a pipe", 'S', Blocked(SYS_read), "pipe:[7712]", ThreadActivity::waiting},
        {"a read of an event counter", 'S', Blocked(SYS_read), "anon_inode:[eventfd]", ThreadActivity::waiting},
        {"an event loop", 'S', Blocked(SYS_poll), "", ThreadActivity::waiting},
        {"a timed sleep", 'S', Blocked(SYS_clock_nanosleep), "", ThreadActivity::waiting},
        {"asleep outside a system call", 'S', "-1 0x7ffd1234 0x7f0012345678", "", ThreadActivity::waiting},
        {"about to run", 'S', "running", "", ThreadActivity::running},
        {"stopped", 'T', Blocked(SYS_fsync), "/srv/a.mpr", ThreadActivity::waiting},
    };
    for (const auto& row : rows)
        EXPECT_EQ(mox::app::ClassifyThread(row.state, row.syscall.c_str(), row.target), row.expected) << row.why;
}

// The kernel's thread number, as listed under /proc/<pid>/task, which is not the value
// pthread_self returns.
pid_t Tid() { return pid_t(::syscall(SYS_gettid)); }

// Real threads of this process, asleep in the kernel: one on a named pipe
// in a folder (as a file on a disk that does not answer), others on a lock
// and on an anonymous pipe.
TEST(StallWatch, SeesAThreadOfThisProcessAsleepOnAFile)
{
    mox::testing::ScopedTempDir dir("mox-stallwatch");
    const std::string fifo = dir.str() + "/slow.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for both ends, the pipe's read waits for data, not for a writer.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int pipeEnds[2];
    // The last ASSERT stands before the first thread starts: a failing ASSERT returns from the
    // test, and destroying a joinable std::thread ends the whole process.
    ASSERT_EQ(::pipe(pipeEnds), 0);

    std::mutex lock;
    std::condition_variable never;
    // Guarded by lock. The wait tests it as its predicate, so neither a spurious wake-up nor a
    // notify that comes before the wait can hang the thread.
    bool release = false;
    std::thread onLock([&] {
        std::unique_lock<std::mutex> held(lock);
        never.wait(held, [&] { return release; });
    });
    std::thread onPipe([&] {
        char c;
        (void)!::read(pipeEnds[0], &c, 1);
    });
    // Gives both threads time to fall asleep, so that the check meets a lock wait and a pipe read
    // rather than threads still starting. It has to come before onFile exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(mox::app::AThreadWaitsOnFiles(Tid()));

    // Makes the same one-byte read as onPipe; what differs is that this descriptor leads to a
    // path.
    std::thread onFile([&] {
        char c;
        (void)!::read(fd, &c, 1);
    });
    // Polls for up to 500 times 10 ms, about five seconds, because the new thread may reach its
    // read late.
    bool seen = false;
    for (int i = 0; i < 500 && !seen; ++i) {
        seen = mox::app::AThreadWaitsOnFiles(Tid());
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen);

    (void)!::write(fd, "x", 1);
    (void)!::write(pipeEnds[1], "x", 1);
    {
        // The inner block gives the lock back before the notify, so the woken thread can take it
        // at once.
        const std::lock_guard<std::mutex> held(lock);
        release = true;
    }
    never.notify_all();
    // All three joins come before the closes, so no thread is still reading a descriptor number
    // that could be reused.
    onFile.join();
    onPipe.join();
    onLock.join();
    ::close(fd);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// CPU time of the calling thread alone; time spent asleep or waiting for a processor does not
// count.
double ThreadCpu()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Burns CPU time, not wall time: on a loaded machine it takes longer but uses the same amount.
void Spin(double seconds)
{
    const double start = ThreadCpu();
    while (ThreadCpu() - start < seconds) {}
}

// The watching thread's own wake-ups are not the run's progress.
TEST(StallWatch, CountsTheCpuOfEveryThreadButTheCallingOne)
{
    // Both checks below measure from this one reading.
    const double before = mox::app::CpuSecondsOfOthers();
    Spin(0.2);
    EXPECT_LT(mox::app::CpuSecondsOfOthers() - before, 0.05);
    // The thread has ended by the time of the next reading, so its 0.2 seconds must still be
    // counted after its exit. A sum over living threads would miss them.
    std::thread([] { Spin(0.2); }).join();
    EXPECT_GE(mox::app::CpuSecondsOfOthers() - before, 0.19);
}

TEST(StallWatch, JudgesQuietTimeAndNotTheTimeTheProcessCouldNotRun)
{
    // One reading given to the judge and the verdict expected for it. Both now and cpu are running
    // totals in seconds, not steps since the last look.
    struct Look {
        double now;
        double cpu;
        bool onFiles;
        bool stalled;
    };
    // A gap between looks adds at most one second of quiet. Looks at 0, 2, 4, 6, 8 and 10 make
    // five gaps, so the stall comes at 10. In the second row CPU jumps from 1.001 to 1.5 at 4.5,
    // which restarts the count and moves the stall to 9.5. In the last row the total growth of
    // 0.019 stays below 0.02.
    const struct {
        const char* why;
        std::vector<Look> looks;
    } rows[] = {
        {"quiet for five seconds",
         {{0, 1, false, false},
          {1, 1, false, false},
          {2, 1, false, false},
          {3, 1, false, false},
          {4, 1.01, false, false},
          {5, 1.01, false, true}}},
        {"CPU used is progress",
         {{0, 1, false, false},
          {1, 1, false, false},
          {4, 1.001, false, false},
          {4.5, 1.5, false, false},
          {5.5, 1.5, false, false},
          {6.5, 1.5, false, false},
          {7.5, 1.5, false, false},
          {8.5, 1.5, false, false},
          {9.5, 1.5, false, true}}},
        {"a thread on the disk is progress however long",
         {{0, 1, false, false},
          {30, 1, true, false},
          {60, 1, true, false},
          {61, 1, false, false},
          {62, 1, false, false},
          {63, 1, false, false},
          {64, 1, false, false},
          {65, 1, false, true}}},
        {"a stopped process: a gap counts one second",
         {{0, 1, false, false},
          {120, 1, false, false},
          {121, 1, false, false},
          {122, 1, false, false},
          {123, 1, false, false},
          {124, 1, false, true}}},
        {"late looks on a loaded machine still come to an end",
         {{0, 1, false, false},
          {2, 1, false, false},
          {4, 1, false, false},
          {6, 1, false, false},
          {8, 1, false, false},
          {10, 1, false, true}}},
        {"small CPU does not add up to progress",
         {{0, 1, false, false},
          {1, 1.005, false, false},
          {2, 1.01, false, false},
          {3, 1.015, false, false},
          {4, 1.019, false, false},
          {5, 1.019, false, true}}},
    };
    for (const auto& row : rows) {
        // The judge remembers earlier looks, so each row gets a fresh one and feeds its looks in
        // time order. The arguments are the quiet seconds until a stall, the CPU seconds that
        // count as progress and the most that one gap may add.
        mox::app::StallJudge judge(5, 0.02, 1.0);
        for (const Look& look : row.looks)
            EXPECT_EQ(judge.Look(look.now, look.cpu, look.onFiles), look.stalled) << row.why << " at " << look.now;
    }
}

} // namespace
