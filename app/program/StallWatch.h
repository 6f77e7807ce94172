#pragma once
// Whether an unattended run still makes progress. A run is stalled only
// when it waits on itself: a lock that a failed allocation left held in a
// library, a deadlock. A run that waits on the disk is working, however long
// the disk takes (a network share, a USB disk spinning up): a thread that
// sleeps in the kernel on file I/O (state D, or blocked in a system call on
// a file: read, write, fsync, rename, open, ...) is progress, and so is CPU
// time that the run's own threads use. The watching thread leaves itself out
// of both. Nothing here asks for memory: the watch also runs when memory is
// short, and allocations of its own would shift the allocations that a fault
// injector counts.
#include <sys/types.h>

namespace mox::app {

// What one thread of the process is doing at a look.
enum class ThreadActivity {
    running, // on a CPU or ready for one
    onFile, // asleep in the kernel on file I/O
    waiting // asleep on anything else: a lock, a signal, a socket, a timer
};

// The activity from what the kernel shows of the thread: the state letter of
// its stat line, its syscall line ("running", or the number and arguments of
// the system call it is blocked in) and, for a call on a descriptor, where
// that descriptor leads ("/srv/mpr/x.mpr", "socket:[123]", "pipe:[7]"; empty
// when unknown).
ThreadActivity ClassifyThread(char state, const char* syscallLine, const char* descriptorTarget) noexcept;

// Whether a thread of this process other than exceptTid sleeps on file I/O
// now. Reads /proc/self/task without asking for memory; false where it cannot
// be read.
bool AThreadWaitsOnFiles(pid_t exceptTid) noexcept;

// The CPU seconds this process has used, less those of the calling thread.
double CpuSecondsOfOthers() noexcept;

// Judges a run from looks taken one after another: it is stalled once it has
// used (almost) no CPU and had no thread on file I/O for stallSeconds. The
// time between two looks counts at most maxGap seconds, so that a process
// that was stopped (SIGSTOP, a suspended machine) is not judged on the time
// it could not run, while a watch that a loaded machine wakes late still
// comes to its end.
class StallJudge {
public:
    StallJudge(double stallSeconds, double cpuMark, double maxGap) noexcept;
    // One look: the monotonic time, the CPU seconds of the run's threads,
    // whether one of them waits on files. True once the run counts as stalled.
    bool Look(double now, double cpu, bool onFiles) noexcept;
    // Seconds counted since the run last made progress.
    double Quiet() const noexcept { return quiet_; }

private:
    double stallSeconds_;
    double cpuMark_;
    double maxGap_;
    bool started_ = false;
    double last_ = 0;
    double cpuSince_ = 0; // the run's CPU when it last made progress
    double quiet_ = 0;
};

} // namespace mox::app
