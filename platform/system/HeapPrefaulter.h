#pragma once
// Makes the heap's fresh pages present ahead of use, on a thread of its own,
// while one thread does long single-threaded work that allocates steadily (a
// conversion's passes). A page touched for the first time costs a page fault
// on the thread that touches it (under a hypervisor much more than the
// zeroing itself); the heap grows ahead of its use (the C library keeps a
// pad beyond what it hands out), and this thread faults the pad in while the
// other cores are idle. Nothing is written: the pages only become present.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace mox::sys {

class HeapPrefaulter {
public:
    // Starts watching the heap's end on a thread of its own (without watch,
    // or without a thread, only Step does the work).
    explicit HeapPrefaulter(bool watch = true);
    ~HeapPrefaulter();
    HeapPrefaulter(const HeapPrefaulter&) = delete;
    HeapPrefaulter& operator=(const HeapPrefaulter&) = delete;

    // One step of the watch, on the calling thread (of an object made without
    // watch): the heap's pages from where the last step ended up to its
    // current end are made present. False once the system cannot make pages
    // present (the watch ends).
    bool Step();

private:
    void Run();

    std::uintptr_t done_ = 0; // the heap below this end needs nothing
    bool working_ = true;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_; // last: started once the rest is set up
};

} // namespace mox::sys
